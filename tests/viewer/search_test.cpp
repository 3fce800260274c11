// Searching without regard to case: a to z only, over the shown text of each
// line (markers and carriage returns left out), forward from a line.
#include <gtest/gtest.h>

#include "viewer_fixture.h"

namespace {

TEST_F(ViewerTest, SearchFindsTheFirstLineFromWhereItStarts) {
  const std::string text =
      "Vendor Statement\r\n"                        // 1
      "ACME SUPPLY        TOTAL   12.00\r\n"        // 2
      "Best Parts         Total    3.50\r\n"        // 3
      "M\x84ller GmbH  \x8E\r\n"                    // 4: ä and Ä in code page 437
      "to\rtal with a carriage return\r\n"          // 5
      "sub" + mk(6) + "total in bold\r\n" +         // 6
      "  leading blanks\r\n"                        // 7
      "tot\r\nal across lines\r\n";                 // 8, 9
  view(text);
  struct Case {
    std::string text;
    int64_t from, want;
  } cases[] = {
      {"total", 1, 2},
      {"total", 3, 3},
      {"TOTAL", 4, 5},              // across a carriage return inside the line
      {"subtotal", 1, 6},           // across a marker
      {"total   ", 1, 2},           // trailing blanks of the text do not count
      {"  leading", 1, 7},          // leading ones do
      {" leading", 8, 0},
      {"\x84", 1, 4},               // ä finds ä...
      {"\x8E", 1, 4},               // ...and Ä finds Ä, on its own line...
      {"M\x8E", 1, 0},              // ...but ä is not Ä
      {"total", 0, 2},              // a start before the first line is the first line
      {"total", 100, 0},
      {"total\r\nal", 1, 0},        // no line holds a line end
      {"totalal", 1, 0},
      {"", 1, 0},                   // nothing to look for
      {"    ", 1, 0},
  };
  for (const Case& c : cases) {
    linesKnown = 0;
    endKnown = 0;
    rt::setError(rt::FileNotFound);
    EXPECT_EQ(VIEWSEARCH__(c.text, c.from, linesKnown, endKnown), c.want) << "'" << c.text << "' from " << c.from;
    EXPECT_EQ(rt::errorCode(), 0);
    if (c.want > 0) {
      EXPECT_EQ(linesKnown, c.want) << c.text;
    }
  }
}

TEST_F(ViewerTest, ASearchThatFindsNothingKnowsTheEnd) {
  view("one\ntwo\nthree\n");
  EXPECT_EQ(VIEWSEARCH__("four", 1, linesKnown, endKnown), 0);
  EXPECT_EQ(endKnown, 1);
  EXPECT_EQ(linesKnown, 3);
  EXPECT_EQ(VIEWSEARCH__("three", 1, linesKnown, endKnown), 3);
}

TEST_F(ViewerTest, SearchSeesAWholeLongLineButNotAcrossItsCut) {
  // 1023 bytes make a line; the text that spans the cut is in no line.
  view(std::string(1020, '.') + "needle" + std::string(10, '.') + "\n" + std::string(5, '.') + "pin\n");
  EXPECT_EQ(VIEWSEARCH__("needle", 1, linesKnown, endKnown), 0);
  view(std::string(1020, '.') + "needle\n");
  EXPECT_EQ(VIEWSEARCH__("dle", 1, linesKnown, endKnown), 2);
  EXPECT_EQ(VIEWSEARCH__("...nee", 1, linesKnown, endKnown), 1);
}

}  // namespace
