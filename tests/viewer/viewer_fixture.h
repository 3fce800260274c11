// Test helpers for the viewer's file routines: a fresh current directory (from
// FrameTest), files written there byte for byte, and the lines of the open file
// read back through VIEWREAD__.
#pragma once
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "support/frame_fixture.h"
#include "viewer/markers.h"
#include "viewer/view_routines.h"

class ViewerTest : public FrameTest {
 protected:
  void TearDown() override {
    VIEWCLOSE__();
    FrameTest::TearDown();
  }

  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::string mk(int k) { return viewer::marker(k); }

  // Opens `bytes` as REPORT.TXT and resets the caller's two variables.
  void view(const std::string& bytes) {
    write("REPORT.TXT", bytes);
    ASSERT_TRUE(VIEWOPEN__("REPORT.TXT")) << rt::errorText();
    linesKnown = 0;
    endKnown = 0;
  }

  // Every line's window from column 1, `width` wide, trailing blanks removed,
  // read in order until VIEWREAD__ says the end.
  std::vector<std::string> lines(int16_t width = 1023) {
    std::vector<std::string> out;
    std::string buffer;
    for (int64_t n = 1;; ++n) {
      int16_t r = VIEWREAD__(n, buffer, 1, width, linesKnown, endKnown);
      if (r != 1) {
        EXPECT_EQ(r, 0) << rt::errorText();
        break;
      }
      size_t end = buffer.find_last_not_of(' ');
      out.push_back(end == std::string::npos ? "" : buffer.substr(0, end + 1));
    }
    return out;
  }

  int64_t linesKnown = 0;
  int16_t endKnown = 0;
};
