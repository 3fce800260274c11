// What the lines of a report file are and what of them is shown: line ends, the
// 1,023-byte read limit, printer-code markers, and the two variables the caller
// keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "viewer/line_pieces.h"
#include "viewer_fixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST_F(ViewerTest, LinesOfATextFile) {
  const std::string a1500(1500, 'a');
  const std::string x5000 = [] {
    std::string s;
    for (int i = 0; i < 5000; ++i) s += static_cast<char>('0' + i % 10);
    return s;
  }();
  struct Case {
    const char* what;
    std::string bytes;
    Lines want;
  } cases[] = {
      {"bare line feeds", "one\ntwo\n", {"one", "two"}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF CR", "one\n\rtwo\n\r", {"one", "two"}},
      {"no final line feed", "one\ntwo", {"one", "two"}},
      {"empty file", "", {}},
      {"one line feed", "\n", {""}},
      {"blank lines kept", "a\n\n\nb\n", {"a", "", "", "b"}},
      {"CR LF blank lines", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
      {"a carriage return inside is dropped", "to\rtal\n", {"total"}},
      {"NULs are characters", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"a line that is a marker", mk(6) + "\n", {""}},
      {"markers take no column", mk(6) + "TITLE" + mk(7) + " x\n", {"TITLE x"}},
      {"a marker of code 10 is no line feed", "a" + mk(10) + "b\n", {"ab"}},
      {"a marker of code 13 after a line feed is no line end", "a\n" + mk(13) + "b\n", {"a", "b"}},
      {"code 0 and 20 make no marker", std::string(1, '\0') + std::string(29, '\xFF') + "\n",
       {std::string(1, '\0') + std::string(29, '\xFF')}},
      {"a marker cut short by the end of the file is text", "a\n" + mk(6).substr(0, 10),
       {"a", mk(6).substr(0, 10)}},
      {"1500 bytes without a line feed are two lines", a1500 + "\n", {std::string(1023, 'a'), std::string(477, 'a')}},
      {"5000 bytes are five lines", x5000 + "\n",
       {x5000.substr(0, 1023), x5000.substr(1023, 1023), x5000.substr(2046, 1023), x5000.substr(3069, 1023),
        x5000.substr(4092)}},
      {"a line feed after 1023 bytes is a line of its own", std::string(1023, 'c') + "\nd\n",
       {std::string(1023, 'c'), "", "d"}},
      {"a marker across the limit starts the next line", std::string(1000, 'e') + mk(6) + "f\n",
       {std::string(1000, 'e'), "f"}},
      {"a code-10 marker across the limit too", std::string(1000, 'e') + mk(10) + "f\n",
       {std::string(1000, 'e'), "f"}},
      {"markers count towards the limit", [] {
         std::string s;
         for (int i = 0; i < 34; ++i) s += viewer::marker(1 + i % 19);  // 1020 bytes
         return s + "abcdef\n";
       }(),
       {"abc", "def"}},
  };
  for (const Case& c : cases) {
    view(c.bytes);
    EXPECT_EQ(lines(), c.want) << c.what;
    EXPECT_EQ(linesKnown, static_cast<int64_t>(c.want.size())) << c.what;
    EXPECT_EQ(endKnown, 1) << c.what;
    VIEWCLOSE__();
  }
}

TEST_F(ViewerTest, WindowsSkipByCharactersAndPadWithBlanks) {
  view("ab\rcd\n" + mk(6) + "xyz" + mk(7) + "w\nshort\n");
  struct Case {
    int64_t line, start;
    int16_t width;
    std::string want;
  } cases[] = {
      {1, 1, 4, "abcd"},
      {1, 3, 3, "cd "},    // skipping counts a and b; the carriage return is passed over when copying
      {1, 4, 3, "cd "},    // ...and counts when skipping: a, b, CR
      {1, 5, 3, "d  "},
      {2, 1, 10, "xyzw      "},
      {2, 2, 2, "yz"},     // the marker takes no column
      {2, 4, 2, "w "},
      {3, 1, 3, "sho"},
      {3, 40, 5, "     "},  // past the end of the line: blank
      {3, 1, 0, ""},
  };
  std::string buffer;
  for (const Case& c : cases) {
    EXPECT_EQ(VIEWREAD__(c.line, buffer, c.start, c.width, linesKnown, endKnown), 1);
    EXPECT_EQ(buffer, c.want) << "line " << c.line << " from " << c.start;
  }
  EXPECT_EQ(VIEWREAD__(4, buffer, 1, 5, linesKnown, endKnown), 0);
  EXPECT_EQ(buffer, "     ");
  EXPECT_EQ(VIEWREAD__(0, buffer, 1, 5, linesKnown, endKnown), 0);
}

TEST_F(ViewerTest, TheCallersVariablesTellOnlyWhatTheReadsHaveShown) {
  std::string text;
  for (int i = 1; i <= 23; ++i) text += "line " + std::to_string(i) + "\r\n";
  view(text);
  std::string buffer;
  EXPECT_EQ(VIEWREAD__(5, buffer, 1, 10, linesKnown, endKnown), 1);
  EXPECT_EQ(buffer, "line 5    ");
  EXPECT_EQ(linesKnown, 5);
  EXPECT_EQ(VIEWREAD__(2, buffer, 1, 10, linesKnown, endKnown), 1);
  EXPECT_EQ(linesKnown, 5);  // an earlier line changes nothing
  EXPECT_EQ(VIEWREAD__(23, buffer, 1, 10, linesKnown, endKnown), 1);
  EXPECT_EQ(linesKnown, 23);
  EXPECT_EQ(endKnown, 0);    // the last line read is not yet the end
  EXPECT_EQ(VIEWREAD__(24, buffer, 1, 10, linesKnown, endKnown), 0);
  EXPECT_EQ(linesKnown, 23);
  EXPECT_EQ(endKnown, 1);
  EXPECT_EQ(VIEWREAD__(1000000000000LL, buffer, 1, 10, linesKnown, endKnown), 0);
  EXPECT_EQ(linesKnown, 23);

  view(text);
  EXPECT_EQ(VIEWREAD__(100, buffer, 1, 10, linesKnown, endKnown), 0);  // straight past the end
  EXPECT_EQ(linesKnown, 23);
  EXPECT_EQ(endKnown, 1);

  // The index is the run's own: viewing leaves no file beside the report that
  // another viewer of the same report could share or cut short.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"REPORT.TXT"});
}

TEST_F(ViewerTest, LongestLengthFromTheSecondColumn) {
  view("  abc  \n" + mk(6) + "abcdef" + mk(7) + "   \n\nx\n");
  // Lines 1..2: " abc" is 4, "bcdef" is 5.
  EXPECT_EQ(VIEWLEN__(0, 1, linesKnown, endKnown), 5);
  EXPECT_EQ(linesKnown, 2);
  EXPECT_EQ(VIEWLEN__(0, 0, linesKnown, endKnown), 4);
  EXPECT_EQ(VIEWLEN__(2, 3, linesKnown, endKnown), 0);  // an empty line and "x" from its second column
  EXPECT_EQ(endKnown, 0);
  EXPECT_EQ(VIEWLEN__(1, 40, linesKnown, endKnown), 5);  // reading stops at the end
  EXPECT_EQ(endKnown, 1);
  EXPECT_EQ(linesKnown, 4);

  view(std::string(3000, 'q') + "\n");
  EXPECT_EQ(VIEWLEN__(0, 2, linesKnown, endKnown), 1022);
}

TEST_F(ViewerTest, AMissingFileOrADeviceIsNotOpened) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"NOSUCH.TXT", rt::FileNotFound}, {"NODIR\\X.TXT", rt::FileNotFound},
               {"LPT1", rt::AccessDenied},       {".", rt::AccessDenied}};
  for (const Case& c : cases) {
    rt::clearError();
    EXPECT_FALSE(VIEWOPEN__(c.name)) << c.name;
    EXPECT_EQ(rt::errorCode(), c.code) << c.name << ": " << rt::errorText();
    std::string buffer;
    int64_t known = 0;
    int16_t end = 0;
    EXPECT_EQ(VIEWREAD__(1, buffer, 1, 5, known, end), kViewError);
    EXPECT_EQ(rt::errorCode(), rt::FileNotOpen);
    EXPECT_EQ(end, 0) << "no file is no end of file";
  }
}

TEST_F(ViewerTest, AReadErrorIsAnErrorNotTheEnd) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
  view(text);
  EXPECT_EQ(lines().size(), 100u);
  // Another program cuts the report short while it is viewed.
  write("REPORT.TXT", "line 0\n");
  std::string buffer;
  rt::clearError();
  EXPECT_EQ(VIEWREAD__(50, buffer, 1, 10, linesKnown, endKnown), kViewError);
  EXPECT_EQ(rt::errorCode(), rt::StorageError);
  EXPECT_EQ(rt::errorText(), "FILE SYSTEM ERROR: the file changed while it was being read");
  EXPECT_EQ(VIEWSEARCH__("line", 20, linesKnown, endKnown), kViewError);
  EXPECT_EQ(VIEWREAD__(1, buffer, 1, 10, linesKnown, endKnown), 1);
  EXPECT_EQ(rt::errorCode(), 0);
}

TEST_F(ViewerTest, LongOperationsStopWhenAsked) {
  std::string text;
  while (text.size() < 3u << 20) text += "a statement line of some length\r\n";
  view(text);
  int asked = 0;
  auto stopAtSecond = [&] { return ++asked >= 2; };
  std::string buffer;
  EXPECT_EQ(VIEWREAD__(1LL << 40, buffer, 1, 10, linesKnown, endKnown, stopAtSecond), kViewStopped);
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(endKnown, 0);
  asked = 0;
  EXPECT_EQ(VIEWSEARCH__("no such text", 1, linesKnown, endKnown, stopAtSecond), kViewStopped);
  // What was read stays read: going on without a stop finds the end.
  EXPECT_EQ(VIEWREAD__(1LL << 40, buffer, 1, 10, linesKnown, endKnown), 0);
  EXPECT_EQ(endKnown, 1);
  EXPECT_EQ(linesKnown, static_cast<int64_t>(text.size() / 33));
}

// A file of several blocks with every kind of line, read through the routines
// and compared with the lines cut from the whole file at once.
TEST_F(ViewerTest, ABigFileReadsAsTheSameLinesAcrossItsBlocks) {
  std::mt19937 rng(7);
  std::string text;
  const char* pieces[] = {"VENDOR", "total", " ", "\r", "\r\n", "\n", "\n\r", "1234.56", "Ä", "ä"};
  while (text.size() < (5u << 20) / 2) {
    int r = static_cast<int>(rng() % 100);
    if (r < 3) text += std::string(900 + rng() % 300, 'L');  // lines near the limit
    else if (r < 8) text += mk(1 + static_cast<int>(rng() % 19));
    else text += pieces[rng() % std::size(pieces)];
  }
  std::vector<std::string> want;
  {
    const auto* b = reinterpret_cast<const uint8_t*>(text.data());
    std::string shown;
    for (size_t at = 0; at < text.size();) {
      viewer::Piece p = viewer::nextPiece(b + at, text.size() - at, true);
      ASSERT_GT(p.length, 0u);
      viewer::shownText(std::string_view(text).substr(at, p.content), shown);
      want.push_back(shown);
      at += p.length;
    }
  }
  view(text);
  std::vector<std::string> got;
  std::string buffer;
  for (int64_t n = 1; VIEWREAD__(n, buffer, 1, 1023, linesKnown, endKnown) == 1; ++n) {
    got.push_back(buffer);
    const std::string& w = want[static_cast<size_t>(n - 1)];
    ASSERT_EQ(buffer, w + std::string(1023 - w.size(), ' ')) << "line " << n;
  }
  EXPECT_EQ(got.size(), want.size());

  // Searching finds what a line-by-line comparison finds, from several starts.
  for (std::string needle : {"TOTAL", "vendor 12", "l\r\nv", "Ä", "TAL1", "DORTO", "LV", "RT", "r v"}) {
    for (int64_t from : {int64_t{1}, int64_t{777}, static_cast<int64_t>(want.size() / 2)}) {
      int64_t expect = 0;
      std::string folded(needle);
      viewer::upperAscii(folded.data(), folded.size());
      for (size_t i = static_cast<size_t>(from - 1); i < want.size() && !expect; ++i) {
        std::string line = want[i];
        viewer::upperAscii(line.data(), line.size());
        if (line.find(folded) != std::string::npos) expect = static_cast<int64_t>(i + 1);
      }
      view(text);
      EXPECT_EQ(VIEWSEARCH__(needle, from, linesKnown, endKnown), expect) << needle << " from " << from;
    }
  }
}

}  // namespace
