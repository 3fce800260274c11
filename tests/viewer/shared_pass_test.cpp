// Passes shared among threads: small files cut into many small chunks give the
// same lines and the same first match as one reader, wherever a chunk's end
// falls (inside a line, at a line feed, inside a long split line, between a
// carriage return and its line feed, inside a match), stop when asked, and
// say so when the file shrinks under them.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "viewer/line_pieces.h"
#include "viewer_fixture.h"

namespace {

using viewer::ViewFile;

class SharedPassTest : public ViewerTest {
 protected:
  void TearDown() override {
    viewer::viewedFile().setParallel(ViewFile::defaultParallel());
    ViewerTest::TearDown();
  }
  // Opens `bytes` with passes of `threads` threads over chunks of `chunk` bytes.
  void viewShared(const std::string& bytes, unsigned threads, uint64_t chunk) {
    view(bytes);
    viewer::viewedFile().setParallel({threads, chunk, 0});
  }
  // The file's passes were shared, and none left its rest to this thread.
  static void expectShared(const std::string& what) {
    const ViewFile::PassCounts& counts = viewer::viewedFile().passCounts();
    EXPECT_GE(counts.passes, 1) << what;
    EXPECT_GE(counts.threads, 2u) << what;
    EXPECT_EQ(counts.fallbacks, 0) << what;
  }
};

// Where each line starts, as one reader cuts the whole text.
std::vector<uint64_t> lineStarts(const std::string& text) {
  std::vector<uint64_t> starts;
  const auto* b = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t at = 0; at < text.size();) {
    viewer::Piece p = viewer::nextPiece(b + at, text.size() - at, true);
    starts.push_back(at);
    at += p.length;
  }
  return starts;
}

// The first line from `from` whose shown text holds `needle` (a to z folded), 0 if none.
int64_t firstMatch(const std::string& text, const std::string& needle, int64_t from) {
  std::string want(needle), shown;
  viewer::upperAscii(want.data(), want.size());
  const auto* b = reinterpret_cast<const uint8_t*>(text.data());
  int64_t line = 0;
  for (size_t at = 0; at < text.size(); ++line) {
    viewer::Piece p = viewer::nextPiece(b + at, text.size() - at, true);
    viewer::shownText(std::string_view(text).substr(at, p.content), shown);
    viewer::upperAscii(shown.data(), shown.size());
    if (line + 1 >= from && shown.find(want) != std::string::npos) return line + 1;
    at += p.length;
  }
  return 0;
}

std::string randomReport(std::mt19937& rng, size_t size) {
  const std::string pieces[] = {"VENDOR", "total", " ", "\r", "\r\n", "\n", "\n\r", "1234.56", "\xFF"};
  std::string text;
  while (text.size() < size) {
    const unsigned r = rng() % 100;
    if (r < 3) text += std::string(900 + rng() % 1500, 'L');  // near and past the read limit
    else if (r < 5) text += "\n" + std::string(1 + rng() % 24, '\r');  // runs of carriage returns
    else if (r < 9) text += viewer::marker(1 + static_cast<int>(rng() % 19));
    else if (r < 11) text += "\n" + viewer::marker(rng() % 2 ? 10 : 13);
    else text += pieces[rng() % std::size(pieces)];
  }
  return text;
}

TEST_F(SharedPassTest, LinesAreOneReadersWhereverTheChunksEnd) {
  std::mt19937 rng(5);
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"bare line feeds", "one\ntwo\n\nthree\n"},
      {"CR LF", "ab\r\ncd\r\n\r\nef\r\n"},
      {"LF CR and a long run of carriage returns", "a\n\rb\n\r\r\rc\n" + std::string(40, '\r') + "d\n"},
      {"long split lines", std::string(3000, 'x') + "\ny\n" + std::string(1023, 'z') + "\n" + std::string(2046, 'w')},
      {"markers, code 10 and 13 after a line feed", "a\n" + mk(10) + "b\n" + mk(13) + "c" + mk(6) + "\n" + mk(10)},
      {"a marker across the read limit", std::string(1000, 'e') + mk(6) + "f\n" + std::string(1010, 'g') + mk(10) + "\n"},
      {"no final line feed", "a\nbc"},
      {"one line", "only"},
      {"random report text", randomReport(rng, 12000)},
  };
  for (const Case& c : cases) {
    const std::vector<uint64_t> want = lineStarts(c.text);
    // Chunks of one byte put a chunk's end at every byte; larger ones leave
    // chunks with no sure line start, whose lines are the chunk's before.
    for (uint64_t chunk : {1, 2, 3, 7, 64, 500, 1023, 4096}) {
      for (unsigned threads : {2u, 5u}) {
        viewShared(c.text, threads, chunk);
        std::string buffer;
        ASSERT_EQ(VIEWREAD__(INT64_MAX, buffer, 1, 1, linesKnown, endKnown), 0) << rt::errorText();
        ViewFile& file = viewer::viewedFile();
        ASSERT_EQ(linesKnown, static_cast<int64_t>(want.size())) << c.what << ", chunk " << chunk;
        EXPECT_EQ(file.indexedEnd(), c.text.size()) << c.what << ", chunk " << chunk;
        for (size_t i = 0; i < want.size(); ++i)
          ASSERT_EQ(file.lineStart(static_cast<int64_t>(i + 1)), want[i]) << c.what << ", chunk " << chunk << ", line " << i + 1;
        if (c.text.size() > chunk) expectShared(std::string(c.what) + ", chunk " + std::to_string(chunk));
      }
    }
  }
}

TEST_F(SharedPassTest, ASearchFindsTheFirstMatchAcrossChunkEnds) {
  std::mt19937 rng(9);
  // A text on many lines, so that many chunks hold a match and the first wins.
  std::string text = randomReport(rng, 6000);
  for (int i = 0; i < 40; ++i) text += "filler line " + std::to_string(i) + (i % 7 == 3 ? " Needle\r\n" : "\r\n");
  text += randomReport(rng, 6000) + "end with a needle";
  struct Case {
    const char* needle;
    int64_t from;
  } cases[] = {{"needle", 1}, {"NEEDLE", 60}, {"needle", 100000}, {"tal\r\n", 1}, {"tal1234", 1},
               {"vendor", 1}, {"L VEN", 1},   {"5", 2},            {"no such", 1}};
  for (const Case& c : cases) {
    const int64_t want = firstMatch(text, c.needle, c.from);
    // Chunks of 3 bytes cut through every match; larger ones hold several.
    for (uint64_t chunk : {3, 13, 256, 5000}) {
      // From a file not read at all, one whose first lines are indexed (the
      // pass walks those again, then new ones), and one wholly indexed.
      for (int64_t indexedFirst : {int64_t{0}, int64_t{90}, INT64_MAX}) {
        viewShared(text, 4, chunk);
        std::string buffer;
        if (indexedFirst == INT64_MAX) {
          ASSERT_EQ(VIEWREAD__(INT64_MAX, buffer, 1, 1, linesKnown, endKnown), 0);
        } else if (indexedFirst > 0) {
          ASSERT_EQ(VIEWREAD__(indexedFirst, buffer, 1, 1, linesKnown, endKnown), 1);
          ASSERT_EQ(linesKnown, indexedFirst);
          ASSERT_EQ(endKnown, 0);
        }
        const int64_t found = VIEWSEARCH__(c.needle, c.from, linesKnown, endKnown);
        EXPECT_EQ(found, want) << c.needle << " from " << c.from << ", chunk " << chunk << ", indexed " << indexedFirst;
        EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
        expectShared(std::string(c.needle) + ", chunk " + std::to_string(chunk));
        if (want == 0) {
          EXPECT_EQ(endKnown, 1);
          EXPECT_EQ(linesKnown, static_cast<int64_t>(lineStarts(text).size()));
        } else {
          EXPECT_EQ(VIEWREAD__(found, buffer, 1, 1, linesKnown, endKnown), 1);  // the line found is indexed
        }
      }
    }
  }
}

TEST_F(SharedPassTest, APassStopsWhenAskedAndWhatItIndexedStays) {
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "statement line " + std::to_string(i) + "\r\n";
  // The stop is asked before this thread's first chunk, but the helpers start
  // at once and may finish a small file first: then the pass is simply done.
  // Each outcome is checked; a stop must be seen in a few fresh passes.
  auto stopAtOnce = [] { return true; };
  std::string buffer;
  bool readStopped = false, searchStopped = false;
  for (int attempt = 0; attempt < 20 && !(readStopped && searchStopped); ++attempt) {
    viewShared(text, 3, 512);
    const int16_t r = VIEWREAD__(INT64_MAX, buffer, 1, 1, linesKnown, endKnown, stopAtOnce);
    ASSERT_EQ(rt::errorCode(), 0);
    if (r == kViewStopped) {
      readStopped = true;
      EXPECT_EQ(endKnown, 0);
    } else {
      ASSERT_EQ(r, 0);
      EXPECT_EQ(endKnown, 1);
      continue;
    }
    const int64_t s = VIEWSEARCH__("no such text", 1, linesKnown, endKnown, stopAtOnce);
    if (s == kViewStopped) {
      searchStopped = true;
      EXPECT_EQ(endKnown, 0);
    } else {
      EXPECT_EQ(s, 0);  // not found, the whole file walked
    }
    // Going on without a stop finds the same lines as one reader.
    EXPECT_EQ(VIEWREAD__(INT64_MAX, buffer, 1, 1, linesKnown, endKnown), 0);
    EXPECT_EQ(linesKnown, 4000);
    expectShared("after stops");
    const std::vector<uint64_t> want = lineStarts(text);
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(viewer::viewedFile().lineStart(static_cast<int64_t>(i + 1)), want[i]) << i;
  }
  EXPECT_TRUE(readStopped);
  EXPECT_TRUE(searchStopped);
}

TEST_F(SharedPassTest, AFileThatShrinksUnderAPassIsAnErrorOrAShorterFileNeverWrongLines) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(100000 + i) + "\n";  // 12 bytes a line
  const std::string shorter = text.substr(0, 12 * 700);

  // Lines the index knows, cut short before a search walks them again.
  viewShared(text, 4, 300);
  std::string buffer;
  ASSERT_EQ(VIEWREAD__(INT64_MAX, buffer, 1, 1, linesKnown, endKnown), 0);
  std::filesystem::resize_file("REPORT.TXT", shorter.size());
  EXPECT_EQ(VIEWSEARCH__("no such text", 10, linesKnown, endKnown), kViewError);
  EXPECT_EQ(rt::errorText(), "FILE SYSTEM ERROR: the file changed while it was being read");

  // Cut short while a pass indexes it: each line read back afterwards is
  // either the line that was there or an error, and the end then known is not
  // before the shorter file's end.
  for (int cutAt : {1, 2, 4, 8}) {
    viewShared(text, 4, 300);
    int asked = 0;
    bool shrunk = false;
    auto cut = [&] {
      if (++asked == cutAt) {
        std::filesystem::resize_file("REPORT.TXT", shorter.size());
        shrunk = true;
      }
      return false;
    };
    ASSERT_EQ(VIEWREAD__(INT64_MAX, buffer, 1, 1, linesKnown, endKnown, cut), 0) << rt::errorText();
    // The helpers may finish before this thread asks that often: then the
    // file shrinks after the pass, which the reads below must see just the same.
    if (!shrunk) std::filesystem::resize_file("REPORT.TXT", shorter.size());
    EXPECT_EQ(endKnown, 1);
    if (cutAt == 1) {
      EXPECT_EQ(linesKnown, 700);  // cut before the pass began
    }
    EXPECT_GE(linesKnown, 700) << "cut at " << cutAt;
    EXPECT_LE(linesKnown, 3000) << "cut at " << cutAt;
    for (int64_t n = 1; n <= linesKnown; ++n) {
      const int16_t got = VIEWREAD__(n, buffer, 1, 11, linesKnown, endKnown);
      if (n <= 700) {
        ASSERT_EQ(got, 1) << n;
        EXPECT_EQ(buffer, "line " + std::to_string(100000 + n - 1)) << n;
      } else {
        ASSERT_EQ(got, kViewError) << "line " << n << " is no longer there";
      }
    }
    write("REPORT.TXT", text);
  }
}

}  // namespace
