// CLEANRPT_: a disk report made clean text, a screen report removed only when
// this station reserved it, a printer pass left alone.
#include "program/clean_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "printing/random_file.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "services/globals.h"
#include "support/frame_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

using CleanReport = FrameTest;

TEST_F(CleanReport, DiskIsCleanedScreenRemovedWhenOwnPrinterLeftAlone) {
  write("OUT.TXT", std::string("A\0\0\r\nB\n", 7));
  Mem.Device = "OUT.TXT";
  zeph::CLEANRPT_(3);
  EXPECT_EQ(slurp("OUT.TXT"), "A\r\nB\r\n");

  // Screen: the report shown in the viewer until it is left, then removed.
  Mem.Device = RANDOMFILE_();
  ASSERT_FALSE(Mem.Device.empty());
  write(Mem.Device, "VENDOR STATEMENT\nAcme\n");
  std::string shown;
  auto source = std::make_unique<rt::ScriptedKeys>();
  source->onExhausted = [&shown] {
    shown = rt::screen().rowText(2);
    return static_cast<int>(RejectKey);
  };
  rt::keyboard().setSource(std::move(source));
  zeph::CLEANRPT_(2);
  // The source above refers to `shown`: a plain one for the rest.
  rt::keyboard().setSource(std::make_unique<rt::ScriptedKeys>(std::deque<int>{RejectKey}));
  EXPECT_EQ(shown.substr(0, 16), "VENDOR STATEMENT");
  EXPECT_FALSE(fs::exists(Mem.Device));

  write("$TR12345.TMP", "another station's");
  Mem.Device = "$TR12345.TMP";
  zeph::CLEANRPT_(2);
  EXPECT_EQ(slurp("$TR12345.TMP"), "another station's");

  Mem.Device = "OUT.TXT";
  write("OUT.TXT", "x\r");
  zeph::CLEANRPT_(1);
  EXPECT_EQ(slurp("OUT.TXT"), "x\r");
  EXPECT_EQ(rt::errorCode(), 0);
}

}  // namespace
