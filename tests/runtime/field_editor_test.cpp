// The field editor on its own: what editing keys do to the text of each kind of
// picture, and what completing or leaving a field makes of the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/accept.h"
#include "runtime/field_editor.h"
#include "runtime/keys.h"
#include "support/key_script.h"

namespace rt {
namespace {


// One row of the table: the text at entry, the keys, and the state expected after the last key.
// shownAfter is padded to the picture's full width, and cursorAfter counts from 0 and includes the
// pattern's own characters.
struct EditCase {
  const char* name;
  const char* picture;
  unsigned options;
  bool insert;
  const char* shownAtEntry;
  K keys;
  const char* shownAfter;
  int cursorAfter;
  bool changedAfter;
  int beeps;
};

class EditorKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditorKeys, EditTheTextAsTheKeysSay) {
  const EditCase& c = GetParam();
  Picture pic(c.picture);
  FieldEditor ed(pic, c.options);
  ed.start(c.shownAtEntry);
  // key() takes the mode by reference and the Ins key flips it, so each row works on its own copy.
  bool insert = c.insert;
  int beeps = 0;
  for (int k : c.keys) {
    FieldEditor::Outcome o = ed.key(k, insert);
    // A refused key still counts as handled: it beeps, but it is not passed back to the caller.
    EXPECT_TRUE(o.handled) << "key " << k;
    beeps += o.beep;
  }
  EXPECT_EQ(ed.shown(), c.shownAfter);
  EXPECT_EQ(ed.cursorOffset(), c.cursorAfter);
  EXPECT_EQ(ed.changed(), c.changedAfter);
  EXPECT_EQ(beeps, c.beeps);
}

// In "@s3" the cursor stays at offset 2 once "abc" is typed, yet "d" beeps instead of replacing
// the "c". Deleting at the start of "12345-6789" draws digits across the hyphen and gives
// "23456-789 ". In "12/25/2026" the groups start at 0, 3 and 6, so two CtrlRight and one CtrlLeft
// end at 3. In the Upper row, \x82 and \x90 are the small and capital e-acute of code page 437;
// the literal is split after \x90 because the "C" would otherwise be read as another hex digit.
const EditCase kEditCases[] = {
    {"TypeOverBlank", "@s8", 0, false, "", text("abc"), "abc     ", 3, true, 0},
    {"OverwriteReplacesUnderCursor", "@s6", 0, false, "abcdef", K{key::Right} + text("XY"), "aXYdef", 3, true, 0},
    {"InsertMovesTheRestRight", "@s8", 0, true, "abcd", K{key::Right, key::Right} + text("X"), "abXcd   ", 3, true, 0},
    {"InsertRefusedWhenLastPositionUsed", "@s4", 0, true, "abcd", text("X"), "abcd", 0, false, 1},
    {"FullFieldRefusesFurtherKeys", "@s3", 0, false, "", text("abcd"), "abc", 2, true, 1},
    {"BackspaceDeletesBeforeCursor", "@s6", 0, false, "abcd", K{key::End, key::Backspace, key::Backspace}, "ab    ", 2, true, 0},
    {"BackspaceAtStartDoesNothing", "@s6", 0, false, "abcd", K{key::Backspace}, "abcd  ", 0, false, 0},
    {"DelDeletesAtCursor", "@s6", 0, false, "abcd", K{key::Right, key::Del}, "acd   ", 1, true, 0},
    {"CtrlEndClearsToTheEnd", "@s6", 0, false, "abcdef", K{key::Right, key::Right, key::CtrlEnd}, "ab    ", 2, true, 0},
    {"CtrlHomeClearsUpToTheCursor", "@s6", 0, false, "abcdef", K{key::Right, key::Right, key::CtrlHome}, "cdef  ", 0, true, 0},
    {"EndGoesAfterLastCharacter", "@s10", 0, false, "ab cd", K{key::End}, "ab cd     ", 5, false, 0},
    {"LeftRightHomeStayInside", "@s4", 0, false, "ab", K{key::Left, key::Right, key::Right, key::Right, key::Right}, "ab  ", 3, false, 0},
    {"CtrlRightAndLeftByWord", "@s14", 0, false, "one two three", K{key::CtrlRight, key::CtrlRight, key::CtrlLeft}, "one two three ", 4, false, 0},
    {"UpperCapitalisesOnEntryAndTyping", "@s6", opt::Upper, false, "ab\x82", K{key::End} + text("c"), "AB\x90" "C  ", 4, true, 0},
    {"InsKeyTogglesInsertMode", "@s6", 0, false, "abc", K{key::Ins} + text("X"), "Xabc  ", 1, true, 0},
    // Numbers: the first key typed replaces the value; after a move, it edits.
    {"NumberFirstKeyReplaces", "@n$,10.2", 0, false, " $1,234.56", text("75"), "75        ", 2, true, 0},
    {"NumberEndThenAppends", "@n$,10.2", 0, false, "     $1.50", K{key::End} + text("0"), "$1.500    ", 6, true, 0},
    {"NumberRefusesLetters", "@n9", 0, false, "", text("1x2"), "12       ", 2, true, 1},
    {"NumberReplaceAlsoInInsertMode", "@n$,10.2", 0, true, "     $9.99", text("3"), "3         ", 1, true, 0},
    // Templates: the cursor steps over the pattern's own characters.
    {"PhoneTypedDigitByDigit", "@p(###) ###-####", 0, false, "", text("5551234"), "(555) 123-4   ", 11, true, 0},
    {"PhoneRefusesNonDigits", "@p(###) ###-####", 0, false, "", text("5a"), "(5  )    -    ", 2, true, 1},
    {"ZipDeleteMovesDigitsNotTheHyphen", "@p#####-####", 0, false, "12345-6789", K{key::Del}, "23456-789 ", 0, true, 0},
    {"DateInsertShiftsDigits", "@d10", 0, true, "", text("1225"), "12/25/    ", 6, true, 0},
    {"DateInsertRefusedWhenFull", "@d10", 0, true, "12/25/2026", text("1"), "12/25/2026", 0, false, 1},
    {"DateCtrlRightToNextGroup", "@d10", 0, false, "12/25/2026", K{key::CtrlRight, key::CtrlRight, key::CtrlLeft}, "12/25/2026", 3, false, 0},
    {"TimeTemplate", "@t5", 0, false, "", text("0930"), "09:30", 4, true, 0},
};

// The row's name becomes the end of the test's name, so names must be unique within the table and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EditorKeys, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldEditor, AutoExitOnlyWhenTheLastPositionIsTyped) {
  Picture pic("@s3");
  bool insert = false;
  FieldEditor with(pic, opt::AutoExit);
  with.start("");
  EXPECT_FALSE(with.key('a', insert).autoExit);
  EXPECT_FALSE(with.key('b', insert).autoExit);
  EXPECT_TRUE(with.key('c', insert).autoExit);

  // Without the option, filling the last position does not ask to leave the field.
  FieldEditor without(pic, 0);
  without.start("");
  for (int k : text("abc")) EXPECT_FALSE(without.key(k, insert).autoExit);

  Picture date("@d10");
  FieldEditor dateEd(date, opt::AutoExit);
  dateEd.start("");
  int exits = 0;
  // Adding up the flags catches a missing exit as well as an extra one, such as at the end of the
  // month or day group.
  for (int k : text("12252026")) exits += dateEd.key(k, insert).autoExit;
  EXPECT_EQ(exits, 1);  // the eighth digit, in the last position of "##/##/####"
}

TEST(FieldEditor, NonEditingKeysAreLeftToTheCaller) {
  Picture pic("@s4");
  FieldEditor ed(pic, 0);
  ed.start("ab");
  bool insert = false;
  // handled is false for these, which is how the caller knows that it must act on the key itself.
  // The text must stay untouched as well.
  for (int k : {key::Enter, key::Esc, key::Up, key::Down, key::Tab, key::PgUp, key::F(2)})
    EXPECT_FALSE(ed.key(k, insert).handled) << k;
  EXPECT_FALSE(ed.changed());
}

TEST(FieldEditor, RestorePutsBackTheTextAtEntry) {
  Picture pic("@s6");
  FieldEditor ed(pic, 0);
  ed.start("abc");
  bool insert = false;
  for (int k : text("XYZW")) ed.key(k, insert);
  // Makes sure there is an edit to undo; otherwise the checks after restore() would pass without
  // showing anything.
  ASSERT_TRUE(ed.changed());
  ed.restore();
  // The four keys had made the text "XYZW  ". restore() brings back the entry text padded to the
  // picture's width, clears the changed mark and returns the cursor to the start.
  EXPECT_EQ(ed.shown(), "abc   ");
  EXPECT_FALSE(ed.changed());
  EXPECT_EQ(ed.cursorOffset(), 0);
}

// One row: the keys typed into a field and what finish() must then report. canonical is compared
// only when check is Ok, so the other rows leave it empty.
struct FinishCase {
  const char* name;
  const char* picture;
  unsigned options;
  const char* shownAtEntry;
  K keys;
  FieldEditor::Check check;
  const char* canonical;  // when Ok
};

class EditorFinish : public ::testing::TestWithParam<FinishCase> {};

TEST_P(EditorFinish, CompletionReadsTheTextBack) {
  const FinishCase& c = GetParam();
  Picture pic(c.picture);
  FieldEditor ed(pic, c.options);
  ed.start(c.shownAtEntry);
  bool insert = false;
  // The outcomes of single keys are ignored here, since only the result of finish() is under test.
  for (int k : c.keys) ed.key(k, insert);
  std::string canonical;
  EXPECT_EQ(ed.finish(canonical), c.check);
  if (c.check == FieldEditor::Check::Ok) {
    EXPECT_EQ(canonical, c.canonical);
  }
}

// Typing "1234.5" into "@n$,10.2" reads back as " $1,234.50", right-aligned in ten positions. For
// a required number, zero counts as blank, whether it was shown at entry or typed. Five digits in
// the nine-digit pattern are filled up with zeros to "12345-0000", while a cleared pattern stays
// ten blanks, which only Required rejects. A date typed in part is Unreadable, but a required one
// left wholly empty is RequiredBlank. Stars that no key has touched come back as they were,
// although they are not digits.
const FinishCase kFinishCases[] = {
    {"LeftJustifyStripsLeadingBlanks", "@s6", opt::LeftJustify, "  ab", {}, FieldEditor::Check::Ok, "ab    "},
    {"TextKeepsLeadingBlanksWithoutOption", "@s6", 0, "  ab", {}, FieldEditor::Check::Ok, "  ab  "},
    {"RequiredTextBlank", "@s6", opt::Required, "", {}, FieldEditor::Check::RequiredBlank, ""},
    {"RequiredTextBlankAfterLeftJustify", "@s6", opt::Required | opt::LeftJustify, "   ", {}, FieldEditor::Check::RequiredBlank, ""},
    {"RequiredNumberZero", "@n9", opt::Required, "        0", {}, FieldEditor::Check::RequiredBlank, ""},
    {"RequiredNumberTypedZero", "@n6.4", opt::Required, "", text("0"), FieldEditor::Check::RequiredBlank, ""},
    {"MoneyTypedShowsFormatted", "@n$,10.2", 0, "", text("1234.5"), FieldEditor::Check::Ok, " $1,234.50"},
    {"MoneyTypedWithDollarAndCommas", "@n$,10.2", 0, "", text("$2,000"), FieldEditor::Check::Ok, " $2,000.00"},
    {"SignedMoneyTypedNegative", "@n$,-11.2", 0, "", text("-42"), FieldEditor::Check::Ok, "    -$42.00"},
    {"UnsignedRefusesMinus", "@n$,10.2", 0, "", text("-42"), FieldEditor::Check::Unreadable, ""},
    {"NumberWithTwoPointsUnreadable", "@n9", 0, "", text("1.2.3"), FieldEditor::Check::Unreadable, ""},
    {"PhoneTyped", "@p(###) ###-####", 0, "", text("5551234567"), FieldEditor::Check::Ok, "(555) 123-4567"},
    {"ZipFiveDigits", "@p#####-####", 0, "", text("12345"), FieldEditor::Check::Ok, "12345-0000"},
    {"ZipNine", "@p#####-####", 0, "", text("123456789"), FieldEditor::Check::Ok, "12345-6789"},
    {"PatternClearedIsNoValue", "@p#####-####", 0, "12345-6789", K{key::CtrlEnd}, FieldEditor::Check::Ok, "          "},
    {"RequiredPatternCleared", "@p#####-####", opt::Required, "12345-6789", K{key::CtrlEnd}, FieldEditor::Check::RequiredBlank, ""},
    {"DateTyped", "@d10", 0, "", text("12252026"), FieldEditor::Check::Ok, "12/25/2026"},
    {"ShortDateTyped", "@d8", 0, "", text("010527"), FieldEditor::Check::Ok, "01/05/27"},
    {"DateNotARealDate", "@d10", 0, "", text("13452026"), FieldEditor::Check::Unreadable, ""},
    {"DatePartlyTyped", "@d10", 0, "", text("1225"), FieldEditor::Check::Unreadable, ""},
    {"RequiredDateBlank", "@d10", opt::Required, "", {}, FieldEditor::Check::RequiredBlank, ""},
    {"UntouchedStarsAreKept", "@p#####-####", 0, "*****-****", {}, FieldEditor::Check::Ok, "*****-****"},
};

// Names follow the same rule as for EditorKeys: unique in the table, and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EditorFinish, ::testing::ValuesIn(kFinishCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldEditor, LeavingKeepsEditsAsReadBackOrElseAsTyped) {
  Picture date("@d10");
  // The three editors share this flag. No key below toggles it, so all typing overwrites.
  bool insert = false;
  FieldEditor good(date, 0);
  good.start("01/01/2026");
  // The cursor steps over the slash, so "0202" replaces month and day and leaves the year.
  for (int k : text("0202")) good.key(k, insert);
  EXPECT_EQ(good.leaveText(), "02/02/2026");

  FieldEditor bad(date, 0);
  bad.start("01/01/2026");
  // There is no month 99, so the text can't be read back as a date and leaveText() returns it as
  // it stands.
  for (int k : text("99")) bad.key(k, insert);
  EXPECT_EQ(bad.leaveText(), "99/01/2026");  // kept for the user to correct

  Picture txt("@s4");
  FieldEditor t(txt, opt::LeftJustify);
  t.start("ab");
  t.key(key::Home, insert);
  // The blank overwrites the "a". With the same option, finish() would strip it, as the
  // LeftJustifyStripsLeadingBlanks row shows.
  t.key(' ', insert);
  EXPECT_EQ(t.leaveText(), " b  ");  // no left-justify unless completed
}

}  // namespace
}  // namespace rt
