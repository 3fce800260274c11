/*
 * Checks small service routines against fixed results: capitalising names, clearing the error and
 * key codes, reading the command tail, ending the program, and saving and restoring part of the
 * screen. The plain tests work on process-wide state, so those that set a command tail or an exit
 * hook put it back before they end. The saved-text tests draw on the headless screen of FrameTest
 * and follow handles from GETTEXT__ to PUTTEXT__, where a handle is good for one use.
 */
#include "services/native.h"

#include <gtest/gtest.h>

#include "runtime/accept.h"
#include "runtime/errors.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "support/frame_fixture.h"
#include "support/program_end.h"

namespace {

TEST(Proper, CapitalisesWordsByTheRules) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"mcdonald", "McDonald"},
      {"MACDONALD", "Macdonald"},
      {"mary-ann smith", "Mary-Ann Smith"},
      {"JOHN o'brien", "John O'brien"},
      {"mc donald", "Mc Donald"},
      {"O'NEIL", "O'neil"},
      {"4th street", "4Th Street"},
      {"a", "A"},
      {"     ", ""},
      {"", ""},
      {"smith   ", "Smith"},
      {"  leading blanks", "  Leading Blanks"},
      {"MCMAHON", "McMahon"},
      {"mcc", "McC"},            // any small letter after "Mc" is raised, another c too
      {"mc3", "Mc3"},            // a digit after "Mc" ends the word and stays as it is
      {"mc-donald", "Mc-Donald"},  // the dash ends the word; the next one starts afresh
      {"p.o. box 12", "P.O. Box 12"},
      {"123 main st.", "123 Main St."},
      {"emma mcgee", "Emma McGee"},
      {"am", "Am"},
      // Accented letters of the code page are letters: é (0x82) / É (0x90), è (0x8A).
      {"caf\x82 cr\x8Ame", "Caf\x82 Cr\x8Ame"},
      {"\x82ric", "\x90ric"},
      {"\x90MILE Z\x99LLER", "\x90mile Z\x94ller"},
      // ß (0xE1) is a small letter without a capital: inside a word it stays small.
      {"stra\xE1" "e", "Stra\xE1" "e"},
      {"GRO\xE1" "E STRA\xE1" "E 5", "Gro\xE1" "e Stra\xE1" "e 5"},
  };
  for (const Case& c : cases) EXPECT_EQ(PROPER(c.in), c.out) << "input \"" << c.in << "\"";
}

TEST(ClearRoutines, ClrerrClearsCodeAndText) {
  rt::setError(rt::RecordNotFound);
  CLRERR();
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(rt::errorText(), "");
}

TEST(ClearRoutines, ClrkcdClearsTheKeyCode) {
  rt::setKeycode(rt::key::Enter);
  CLRKCD();
  EXPECT_EQ(rt::keycode(), 0);
}

TEST(CommandLine, TailIsCutTo128AndRightTrimmed) {
  setCommandTail("");
  EXPECT_EQ(COMMAND_LINE(), "");
  setCommandTail("#P12345678   ");
  EXPECT_EQ(COMMAND_LINE(), "#P12345678");
  // Two characters over the limit: 130 go in and the first 128 come back.
  setCommandTail(std::string(130, 'x'));
  EXPECT_EQ(COMMAND_LINE(), std::string(128, 'x'));
  setCommandTail("");
}

TEST(Godos, RunsEndProcessingThenExitsWithTheLowByte) {
  int processed = 0;
  int exitedWith = -1;
  setEndProcessing([&] { ++processed; });
  // The hook throws instead of returning, which carries control out of GODOS and keeps the test
  // process alive. 0x1FF is 511, and only its low byte, 0xFF, reaches the hook.
  setProgramExit([&](int code) {
    exitedWith = code;
    throw ProgramEnd{code};
  });
  EXPECT_THROW(GODOS(0x1FF), ProgramEnd);
  EXPECT_EQ(processed, 1);
  EXPECT_EQ(exitedWith, 0xFF);
  setEndProcessing(nullptr);
  setProgramExit(nullptr);
}

TEST(Godos, ReallyEndsTheProcessWithTheCode) {
  // EXPECT_EXIT runs the call in a child process, so the real exit can happen there. 256 is 0x100,
  // whose low byte is 0, hence the exit code 0 in the second check.
  EXPECT_EXIT(GODOS(1), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(GODOS(256), ::testing::ExitedWithCode(0), "");
}

TEST(Godos, TestHelperCatchesTheEnd) {
  EXPECT_EQ(runExpectingEnd([] { GODOS(1); }), 1);
  EXPECT_EQ(runExpectingEnd([] {}), std::nullopt);
}

class SavedText : public FrameTest {};

TEST_F(SavedText, PuttextGivesBackExactlyWhatWasSavedAndFreesIt) {
  rt::Screen& s = rt::screen();
  s.show(5, 10, "Hello", rt::attr(14, 1));
  s.show(6, 10, "World", rt::attr(15, 4, true));
  // A larger area around the two words. After the restore it must differ from this copy, because
  // the '#' fill stays outside the saved rectangle.
  const auto before = s.save(4, 8, 4, 10);

  int32_t handle = 0;
  GETTEXT__(handle, 5, 10, 2, 5);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(savedRectangleCount(), 1);
  s.fill(1, 1, 25, 80, '#', rt::attr(2, 0));
  PUTTEXT__(handle, 5, 10, 2, 5);
  EXPECT_EQ(savedRectangleCount(), 0);
  EXPECT_EQ(textAt(5, 10, 5), "Hello");
  EXPECT_EQ(s.cell(5, 10).attr, rt::attr(14, 1));
  // Row 6, column 14 is the bottom right corner of the 2 by 5 rectangle, so this also proves its
  // far edge was saved with its attribute.
  EXPECT_EQ(s.cell(6, 14).attr, rt::attr(15, 4, true));
  // Only the saved rectangle was written back.
  EXPECT_EQ(textAt(5, 9, 1), "#");
  EXPECT_EQ(textAt(7, 10, 1), "#");
  EXPECT_NE(s.save(4, 8, 4, 10), before);
}

TEST_F(SavedText, HandlesAreDistinctAndAGivenBackHandleIsRefused) {
  int32_t a = 0, b = 0;
  GETTEXT__(a, 1, 1, 1, 5);
  GETTEXT__(b, 1, 1, 1, 5);
  EXPECT_NE(a, b);
  PUTTEXT__(a, 1, 1, 1, 5);
  EXPECT_EQ(rt::errorCode(), 0);
  // Marks the cells, so that anything drawn through the used handle would show in the check below.
  rt::screen().show(1, 1, "XXXXX");
  PUTTEXT__(a, 1, 1, 1, 5);  // already given back: nothing is drawn
  EXPECT_EQ(rt::errorCode(), rt::EntryNotFound);
  EXPECT_EQ(textAt(1, 1, 5), "XXXXX");
  CLRERR();
  PUTTEXT__(b, 1, 1, 1, 5);
  EXPECT_EQ(savedRectangleCount(), 0);
}

}  // namespace
