// The viewer's screen and keys on the headless screen, keys scripted: moving,
// the messages, the status line, columns, search, frozen rows and columns, marks.
#include <gtest/gtest.h>

#include "view_screen_fixture.h"
#include "viewer/range_text.h"

namespace {

namespace key = rt::key;

TEST_F(ViewScreenTest, MovesByLineScreenAndToEitherEnd) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    const char* row2;     // the first text row
    const char* row24;    // the last
    const char* rows;     // the Rows value
    const char* message;  // row 1
  };
  // A page is all 23 rows with no line repeated: 1 + 23 = 24. Five pages go 1, 24, 47, 70 and then
  // stop at 78 instead of 93. The messages go with the position and not with the key, so they come
  // back on a return to either end, and row 1 is blank in between.
  const Case cases[] = {
      {"opened", {}, "L001 text", "L023 text", "1-23", "*** Start of Report ***"},
      {"down", {key::Down}, "L002 text", "L024 text", "2-24", ""},
      {"down up", {key::Down, key::Up}, "L001 text", "L023 text", "1-23", "*** Start of Report ***"},
      {"up at the top", {key::Up}, "L001 text", "L023 text", "1-23", "*** Start of Report ***"},
      {"page down", {key::PgDn}, "L024 text", "L046 text", "24-46", ""},
      {"page down and up", {key::PgDn, key::PgUp}, "L001 text", "L023 text", "1-23", "*** Start of Report ***"},
      {"pages past the end", {key::PgDn, key::PgDn, key::PgDn, key::PgDn, key::PgDn}, "L078 text", "L100 text",
       "78-100", "*** End of Report ***"},
      {"to the end", {key::CtrlPgDn}, "L078 text", "L100 text", "78-100", "*** End of Report ***"},
      {"down at the end", {key::CtrlPgDn, key::Down}, "L078 text", "L100 text", "78-100", "*** End of Report ***"},
      {"page down at the end", {key::CtrlPgDn, key::PgDn}, "L078 text", "L100 text", "78-100",
       "*** End of Report ***"},
      {"end and top", {key::CtrlPgDn, key::CtrlPgUp}, "L001 text", "L023 text", "1-23", "*** Start of Report ***"},
      {"up from the end", {key::CtrlPgDn, key::Up}, "L077 text", "L099 text", "77-99", ""},
      {"letters are ignored", {'Q', key::F(5)}, "L001 text", "L023 text", "1-23", "*** Start of Report ***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runView(numbered(100), c.keys);
    const auto& screen = last();
    EXPECT_EQ(rowOf(screen, 2), c.row2);
    EXPECT_EQ(rowOf(screen, 24), c.row24);
    EXPECT_EQ(status(screen, "Rows:"), c.rows);
    EXPECT_EQ(message(screen), c.message);
    // ALL is the value while no mark is set; moving must not set one.
    EXPECT_EQ(status(screen, "Marked:"), "ALL");
    // Closed here so that the next case does not start with this file still open.
    VIEWCLOSE__();
  }
}

// With five lines both ends of the file are on the screen together, and the end message is the one
// that must win.
TEST_F(ViewScreenTest, ShortAndEmptyFilesShowTheEndAtOnce) {
  runView(numbered(5), {key::Down, key::PgDn, key::CtrlPgDn});
  // Shot i is the screen after i keys. Shot 0 comes before any key, so the loop also proves that
  // the message is there on opening and that none of the three keys moves the text.
  for (size_t i = 0; i < shotCount(); ++i) {
    EXPECT_EQ(message(shot(i)), "*** End of Report ***") << i;
    EXPECT_EQ(rowOf(shot(i), 2), "L001 text") << i;
    EXPECT_EQ(rowOf(shot(i), 6), "L005 text") << i;
    EXPECT_EQ(rowOf(shot(i), 7), "") << i;
    EXPECT_EQ(status(shot(i), "Rows:"), "1-5") << i;
  }
  runView("", {key::Down});
  EXPECT_EQ(message(last()), "*** End of Report ***");
  // An empty file has no first line, so the range is 0-0 and not 1-0.
  EXPECT_EQ(status(last(), "Rows:"), "0-0");
}

TEST_F(ViewScreenTest, ColumnsMoveByTenAndRightStopsWhereTheTextEnds) {
  // One line of 95 characters: End puts its end in view (columns 21-100).
  std::string wide = std::string(90, 'w') + "ABCDE";
  const std::string text = "short\n" + wide + "\nshort\n";
  struct Case {
    std::vector<int> keys;
    const char* columns;
    char firstShown;  // the wide line's first character on screen
  };
  // The left edge moves in steps of ten. At 11-90 the last five of the 95 characters are still
  // hidden; at 21-100 they all show, so two steps are the most that Right takes and End lands on
  // the same place. Left stops at column 1 in the same way.
  const Case cases[] = {
      {{}, "1-80", 'w'},
      {{key::Right}, "11-90", 'w'},
      {{key::Right, key::Right}, "21-100", 'w'},
      {{key::Right, key::Right, key::Right, key::Right}, "21-100", 'w'},  // no further: no text there
      {{key::End}, "21-100", 'w'},
      {{key::End, key::Left}, "11-90", 'w'},
      {{key::End, key::Home}, "1-80", 'w'},
      {{key::Left}, "1-80", 'w'},
  };
  for (const Case& c : cases) {
    runView(text, c.keys);
    SCOPED_TRACE(c.columns);
    EXPECT_EQ(status(last(), "Columns:"), c.columns);
    // Indexing a screen counts rows from 0 while rowOf counts from 1, so [2] is row 3, where the
    // wide second line stands.
    EXPECT_EQ(last()[2][0], c.firstShown);
    VIEWCLOSE__();
  }
  runView(text, {key::End});
  // Twenty of the 90 w's are off to the left, which leaves 70 in front of the closing letters.
  EXPECT_EQ(rowOf(last(), 3), std::string(70, 'w') + "ABCDE");
  // Nothing wider than the screen: Right does nothing.
  runView(numbered(30), {key::Right, key::End});
  // Shot 1 follows Right and the last shot follows End, so each key is tested by itself.
  EXPECT_EQ(status(shot(1), "Columns:"), "1-80");
  EXPECT_EQ(status(last(), "Columns:"), "1-80");
}

TEST_F(ViewScreenTest, SearchIgnoresCaseGoesOnWithAAndSaysWhatItFound) {
  std::string text = numbered(60);
  text += "Grand TOTAL due\n";
  text += numbered(10, " more");
  text += "total of totals\n";
  // A pause (0) after each search, so that the keys after it are not typed
  // while it runs.
  struct Case {
    const char* name;
    std::vector<int> keys;
    const char* row2;
    const char* message;
  };
  const Case cases[] = {
      {"found", K{'S'} + "total" + key::Enter + 0, "Grand TOTAL due", "*** Found ***"},
      {"lower case s, then Ctrl-S from the top",
       K{'s'} + "Total" + key::Enter + 0 + key::CtrlPgUp + key::Ctrl('S') + "tOtAl" + key::Enter + 0,
       "Grand TOTAL due", "*** Found ***"},
      {"from the line after the first shown", K{'S'} + "total" + key::Enter + 0 + 'S' + "total" + key::Enter + 0,
       "total of totals", "*** Found ***"},
      {"again", K{'S'} + "total" + key::Enter + 0 + 'a' + 0, "total of totals", "*** Found ***"},
      {"again past the last", K{'S'} + "total" + key::Enter + 0 + 'A' + 0 + 'A' + 0, "total of totals",
       "*** Not Found ***"},
      {"not there", K{'S'} + "nowhere" + key::Enter + 0, "L001 text", "*** Not Found ***"},
      {"blank", K{'S'} + key::Enter + 0, "L001 text", "*** Not Found ***"},
      {"left with Esc", K{'S'} + "total" + key::Esc + 0, "L001 text", "*** Not Found ***"},
      {"again without a text", K{'A'}, "L001 text", "*** No Search Specified ***"},
      {"stopped with Esc", K{'S'} + "total" + key::Enter + key::Esc + 0, "L001 text", "*** Search Stopped ***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runView(text, c.keys);
    EXPECT_EQ(rowOf(last(), 2), c.row2);
    EXPECT_EQ(message(last()), c.message);
    VIEWCLOSE__();
  }
  // The window: its title and the text being typed.
  runView(text, K{'S'} + "tot" + key::Esc);
  // The last shot is the screen after Esc, so the one before it still has the window open with the
  // three letters typed.
  const auto& window = shot(shotCount() - 2);
  EXPECT_NE(window[8].find(" Search "), std::string::npos);
  EXPECT_NE(window[10].find("tot"), std::string::npos);
}

TEST_F(ViewScreenTest, FrozenRowsStayAndTheRowsValueNamesTheScrollingLines) {
  // R, two rows down, Enter: three rows frozen.
  const K freeze3 = K{'R', key::Down, key::Down, key::Enter};
  runView(numbered(100), freeze3 + key::PgDn + key::Down);
  // Shot 0 is the opening screen and the freeze takes four keys, so its result is shot 4, and the
  // screen after PgDn is shot 5.
  const size_t afterFreeze = 1 + 3, afterPgDn = afterFreeze + 1;
  for (int r = 2; r <= 4; ++r) {
    EXPECT_EQ(colourAt(afterFreeze, r), viewer::kFrozenColour) << r;
    EXPECT_EQ(rowOf(shot(afterPgDn), r), "L00" + std::to_string(r - 1) + " text") << r;
  }
  EXPECT_EQ(colourAt(afterFreeze, 5), viewer::kTextColour);
  // PgDn moves by the 20 scrolling rows; they show lines 24..43.
  EXPECT_EQ(rowOf(shot(afterPgDn), 5), "L024 text");
  EXPECT_EQ(rowOf(shot(afterPgDn), 24), "L043 text");
  EXPECT_EQ(status(shot(afterPgDn), "Rows:"), "24-43");
  EXPECT_EQ(rowOf(last(), 5), "L025 text");
  EXPECT_EQ(rowOf(last(), 24), "L044 text");
  EXPECT_EQ(rowOf(last(), 2), "L001 text");

  // At the end the last line is on row 24; Up shows the line above the scrolling rows.
  runView(numbered(100), freeze3 + key::CtrlPgDn + key::Up);
  EXPECT_EQ(rowOf(shot(shotCount() - 2), 24), "L100 text");
  // The last 20 lines are 81 to 100. The shot before the last is the one taken before Up.
  EXPECT_EQ(status(shot(shotCount() - 2), "Rows:"), "81-100");
  EXPECT_EQ(message(shot(shotCount() - 2)), "*** End of Report ***");
  EXPECT_EQ(rowOf(last(), 5), "L080 text");
  EXPECT_EQ(rowOf(last(), 2), "L001 text");

  // Freezing again says so (a key ends the message) and changes nothing; U unfreezes.
  runView(numbered(100), freeze3 + 'R' + 'x' + key::PgDn + 'U');
  bool saidSo = false;
  // The message is gone again by the last screen, so every shot is searched for it.
  for (size_t i = 0; i < shotCount(); ++i)
    saidSo = saidSo || rowOf(shot(i), 25).find("Already locked!  Press \"U\" to unlock rows and columns.") !=
                           std::string::npos;
  EXPECT_TRUE(saidSo);
  EXPECT_EQ(status(shot(shotCount() - 2), "Rows:"), "24-43");
  EXPECT_EQ(rowOf(last(), 2), "L021 text");
  EXPECT_EQ(colourAt(shotCount() - 1, 2), viewer::kTextColour);
  EXPECT_EQ(status(last(), "Rows:"), "21-43");
}

TEST_F(ViewScreenTest, FrozenColumnsStayWhileTheRestScrolls) {
  std::string text;
  // Each line is a three-character label, 100 equal letters and END, 106 characters in all, so
  // there is text to scroll to beyond column 80.
  for (int i = 1; i <= 30; ++i) text += "K" + std::to_string(i % 10) + "|" + std::string(100, 'a' + i % 26) + "END\n";
  // C, two columns right, Enter: three columns frozen; then Right.
  runView(text, {'C', key::Right, key::Right, key::Enter, key::Right});
  const auto& screen = last();
  EXPECT_EQ(screen[1].substr(0, 3), "K1|");
  // Three frozen columns leave 77 to scroll, at first columns 4 to 80. Right adds ten to both
  // ends: 14 to 90.
  EXPECT_EQ(status(screen, "Columns:"), "14-90");
  EXPECT_EQ(screen[1].substr(3, 5), std::string(5, 'b'));
  // No row is frozen in this test, so the colour on row 2 can come only from the frozen columns.
  EXPECT_EQ(colourAt(shotCount() - 1, 2), viewer::kFrozenColour);
}

TEST_F(ViewScreenTest, MarksNameLinesAndNeverPassTheLastLine) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    const char* marked;
    const char* message;
  };
  const Case cases[] = {
      {"top", {key::PgDn, 'T', key::Down, key::Down, key::Enter}, "26-END", "*** Top Line Marked ***"},
      {"bottom", {'B', key::Up, key::Enter}, "TOP-22", "*** Bottom Line Marked ***"},
      {"both", {'T', key::Down, key::Enter, 'B', key::Enter}, "2-23", "*** Bottom Line Marked ***"},
      {"pointing left with Esc", {'T', key::Down, key::Esc}, "ALL", "*** Start of Report ***"},
      {"bottom of the last screen", {key::CtrlPgDn, 'B', key::Enter}, "TOP-100", "*** Bottom Line Marked ***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runView(numbered(100), c.keys);
    EXPECT_EQ(status(last(), "Marked:"), c.marked);
    EXPECT_EQ(message(last()), c.message);
    VIEWCLOSE__();
  }
  // A short file: the bar on row 24 still marks the last line.
  runView(numbered(5), {'B', key::Enter});
  EXPECT_EQ(status(last(), "Marked:"), "TOP-5");
  // While pointing, the status line asks what to mark and dots show the bar's way.
  runView(numbered(5), {'T', key::Esc});
  EXPECT_NE(rowOf(shot(1), 25).find("Mark Top Line"), std::string::npos);
  // Index 10 is row 11, below the five lines of text, so the dot is not covered. It takes two
  // bytes in UTF-8, hence the length of 2.
  EXPECT_EQ(shot(1)[10].substr(0, 2), "\u00B7");
}

TEST_F(ViewScreenTest, HelpWindowListsTheKeysAndAnyKeyClosesIt) {
  runView(numbered(5), {key::F(1), 'x'});
  // Shot 1 follows F1 and has the window open; the 'x' after it only closes the window.
  const auto& help = shot(1);
  EXPECT_NE(help[4].find("View Help"), std::string::npos);
  EXPECT_NE(help[6].find("Up (\u2191)"), std::string::npos);
  EXPECT_NE(help[6].find("Move up one Line"), std::string::npos);
  EXPECT_NE(help[6].find("Search"), std::string::npos);
  EXPECT_NE(help[16].find("Esc         Exit"), std::string::npos);
  EXPECT_NE(help[18].find("^ means press with Ctrl key"), std::string::npos);
  EXPECT_EQ(rowOf(last(), 2), "L001 text");  // closed again
}

TEST_F(ViewScreenTest, MessagesOutsideOneToThirteenAreBlank) {
  // 0 and 14 are the nearest numbers on either side of the valid ones; -1 and 32767 stand for
  // values far from any message.
  const std::pair<int, const char*> cases[] = {
      {1, "*** Start of Report ***"}, {6, "*** Searching ***"},
      {8, "Already locked!  Press \"U\" to unlock rows and columns."}, {13, "Printing"},
      {0, ""}, {14, ""}, {-1, ""}, {32767, ""},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(VIEWMSG_(n), text) << n;
}

// A status field has a fixed width, and a number with its end cut off would read as another
// number. So rangeText must change the form until the text fits, and must never shorten the digits
// silently.
TEST(RangeText, TakesACompactFormWhenThePlainOneDoesNotFitNeverACutOne) {
  using viewer::RangePart;
  struct Case {
    RangePart a, b;
    size_t width;
    const char* text;
  };
  // The forms go from exact to rounded. 12345-12367 is just 11 wide and stays whole. 123456-123478
  // would be 13, so the second number drops the digits it shares with the first. Where that is
  // still too long, or the lengths differ, the distance is given: 1070 - 991 = 79. Rounded values
  // with a unit letter come last, and where even "9.22E-END" is too wide for 7, a plus sign
  // replaces END.
  const Case cases[] = {
      {{1}, {23}, 11, "1-23"},
      {{12345}, {12367}, 11, "12345-12367"},
      {{123456}, {123478}, 11, "123456-78"},
      {{14421505}, {14421527}, 11, "14421505-27"},
      {{99999991}, {100000013}, 11, "99999991+22"},   // lengths differ
      {{14421499}, {14421521}, 11, "14421499+22"},   // "14421499-521" is one too long
      {{1442150}, {14421527}, 11, "1.44M-14.4M"},
      {{123456789012}, {123456789034}, 11, "123G-123G"},
      {{14421505}, {0, "END"}, 11, "14.4M-END"},
      {{0, "TOP"}, {14421527}, 11, "TOP-14.4M"},
      {{1011}, {1090}, 7, "1011-90"},
      {{991}, {1070}, 7, "991+79"},
      {{int64_t{9223372036854775807}}, {int64_t{9223372036854775807}}, 11, "9.22E-9.22E"},
      {{int64_t{9223372036854775000}}, {0, "END"}, 7, "9.22E+"},
  };
  for (const Case& c : cases) {
    const std::string text = viewer::rangeText(c.a, c.b, c.width);
    EXPECT_EQ(text, c.text);
    // Tested apart from the text, so that a wrong expectation in the table cannot hide a result
    // that is too wide.
    EXPECT_LE(text.size(), c.width) << text;
  }
}

}  // namespace

#include "support/program_end.h"

namespace {

TEST_F(ViewScreenTest, AFileThatCannotBeOpenedIsSaidAndTheViewerReturns) {
  auto source = std::make_unique<RecordingKeys>(std::deque<int>{'x'});
  // The raw pointer has to be taken before the move, which leaves `source` null; the keyboard owns
  // the object from here on.
  recorder_ = source.get();
  rt::keyboard().setSource(std::move(source));
  Mem.Device = "KEPT";
  VIEW_("NOSUCH.TXT");
  // Exactly one screen means that the message took the one key and no text screen followed. Shot 0
  // is read below, so the test must stop here if there is none.
  ASSERT_EQ(shotCount(), 1u);
  EXPECT_NE(rowOf(shot(0), 25).find("Cannot open NOSUCH.TXT, Error: "), std::string::npos) << rowOf(shot(0), 25);
  // A failed open must leave the caller's device setting alone.
  EXPECT_EQ(Mem.Device, "KEPT");
}

TEST_F(ViewScreenTest, TheIdleDisplaysAreOffWhileViewingAndComeBackAfterwards) {
  Clock.MemoryOn = 1;
  Clock.TimeOn = 1;
  // Neither 0 nor 1, so the test fails if the callback never runs.
  uint8_t during = 9;
  auto source = std::make_unique<rt::ScriptedKeys>();
  // No keys are scripted, so the first read calls this while the viewer is on the screen. The sum
  // is 0 only when all four displays are off.
  source->onExhausted = [&during] {
    during = static_cast<uint8_t>(Clock.MemoryOn + Clock.TimeOn + Clock.DateOn + Clock.PathOn);
    return static_cast<int>(RejectKey);
  };
  rt::keyboard().setSource(std::move(source));
  write("REPORT.TXT", "x\n");
  VIEW_("REPORT.TXT");
  rt::keyboard().setSource(std::make_unique<rt::ScriptedKeys>());  // the one above refers to `during`
  EXPECT_EQ(during, 0);
  EXPECT_EQ(Clock.MemoryOn, 1);
  EXPECT_EQ(Clock.TimeOn, 1);
}

TEST_F(ViewScreenTest, PointingWithAnotherKindIsAProgrammingErrorThatEndsTheProgram) {
  auto source = std::make_unique<RecordingKeys>(std::deque<int>{'x'});
  recorder_ = source.get();
  rt::keyboard().setSource(std::move(source));
  int64_t n = 1;
  // 'Q' is none of the kinds VIEWPOINT_ takes. The message waits for the 'x' before the program
  // ends, which is why one shot is expected.
  EXPECT_EQ(runExpectingEnd([&] { VIEWPOINT_('Q', n); }), 1);
  ASSERT_EQ(shotCount(), 1u);
  EXPECT_NE(rowOf(shot(0), 25).find("Invalid call to ViewPoint_().  Must be R/C/L!"), std::string::npos);
}

}  // namespace
