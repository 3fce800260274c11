// ACCEPT on the headless screen with scripted keys: entry options, completion and
// moving back, alerted keys, invisible and pause fields, runs through the screen,
// pictures typed, choice fields, menus, the point field, help and placement.
#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "parts_def.h"
#include "runtime/accept.h"
#include "runtime/dates.h"
#include "runtime/headless_screen.h"
#include "runtime/help.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "support/key_script.h"
#include "runtime/screen.h"

namespace rt {
namespace {


class AcceptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hs = &installHeadlessScreen();
    resetInputState();
    keyboard().clearTypeAhead();
    keys({});
  }
  void TearDown() override { resetInputState(); }
  // The keys ACCEPT will read; asking for more fails the test (ScriptExhausted).
  void keys(const K& k) {
    keyboard().setSource(std::make_unique<ScriptedKeys>(std::deque<int>(k.begin(), k.end())));
  }
  // Code page 437 characters of the screen.
  static std::string at(int row, int col, int len) {
    std::string out;
    for (int c = col; c < col + len; ++c) out.push_back(static_cast<char>(screen().cell(row, c).ch));
    return out;
  }
  static uint8_t attrAt(int row, int col) { return screen().cell(row, col).attr; }
  int beeps() {
    screen().flush();
    return hs->beeps();
  }
  HeadlessScreen* hs = nullptr;
};

// ---- Entry fields -------------------------------------------------------------------

TEST_F(AcceptTest, TypedTextStaysOnTheScreenUntilUpdateMovesItIntoTheVariable) {
  std::string name = "old";
  std::string city;
  ScreenForm f;
  f.addEntry({.row = 3, .col = 5, .picture = "@s8", .value = name});
  f.addEntry({.row = 4, .col = 5, .picture = "@s8", .value = city});
  f.displayAll();
  EXPECT_EQ(at(3, 5, 8), "old     ");

  keys(text("new") + K{key::Enter});
  f.accept();
  EXPECT_EQ(f.field(), 1);
  EXPECT_EQ(keycode(), key::Enter);
  EXPECT_EQ(f.screenText(1), "new     ");
  EXPECT_EQ(at(3, 5, 8), "new     ");
  EXPECT_EQ(name, "old");
  f.update(1);
  EXPECT_EQ(name, "new     ");
  EXPECT_EQ(f.nextField(), 2);

  name = "shown";
  f.display(1);
  EXPECT_EQ(at(3, 5, 8), "shown   ");
}

TEST_F(AcceptTest, AcceptStartsOnTheSelectedFieldElseTheOneAfterAndWrapsToTheFirst) {
  ScreenForm f;
  for (int i = 1; i <= 3; ++i) f.addEntry({.row = i, .col = 1, .picture = "@s4"});
  EXPECT_EQ(f.nextField(), 1);
  keys(K(4, key::Enter));
  f.accept();
  EXPECT_EQ(f.field(), 1);
  f.select(3);
  EXPECT_EQ(f.nextField(), 3);
  f.accept();
  EXPECT_EQ(f.field(), 3);
  f.accept();
  EXPECT_EQ(f.field(), 1);  // after the last field, the first
  f.selectRelative(+1);
  f.accept();
  EXPECT_EQ(f.field(), 2);
  f.select(99);             // clamped
  EXPECT_EQ(f.nextField(), 3);
}

TEST_F(AcceptTest, EnterDownAndTabCompleteAFieldButNotABlankRequiredOne) {
  for (int completion : {key::Enter, key::Down, key::Tab}) {
    SCOPED_TRACE(completion);
    hs->resetBeeps();
    std::string code;
    ScreenForm f;
    f.addEntry({.row = 2, .col = 2, .picture = "@s6", .value = code, .options = opt::Required});
    keys({completion, ' ', completion, 'x', completion});
    f.accept();
    EXPECT_EQ(beeps(), 2);  // blank, then only a blank typed
    EXPECT_EQ(f.field(), 1);
    EXPECT_EQ(keycode(), completion);
    EXPECT_EQ(f.screenText(1), " x    ");  // not left-justified without the option
  }
}

TEST_F(AcceptTest, RequiredNumberRefusesZeroAndUpLeavesABlankRequiredFieldWithoutComplaint) {
  double qty = 0;
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@s4"});
  f.addEntry({.row = 2, .col = 1, .picture = "@n6", .value = qty, .options = opt::Required});
  f.select(2);
  keys({key::Enter, '0', key::Enter, key::Up});
  f.accept();
  EXPECT_EQ(beeps(), 2);
  EXPECT_EQ(f.field(), 1);  // moved back
  EXPECT_EQ(keycode(), key::Up);
  EXPECT_EQ(f.nextField(), 2);
}

TEST_F(AcceptTest, AlertedKeysEndTheFieldWithoutItsChecks) {
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@s4"});
  f.addEntry({.row = 2, .col = 1, .picture = "@s4", .options = opt::Required | opt::LeftJustify});
  alert(key::CtrlEnter);
  alert(key::Up);
  alert(key::F(2), key::F(10));
  for (int k : {key::CtrlEnter, key::Up, key::F(5)}) {
    SCOPED_TRACE(k);
    f.select(2);
    keys({' ', 'a', k});
    f.accept();
    EXPECT_EQ(f.field(), 2);  // Up too: alerted, it ends on the field itself
    EXPECT_EQ(keycode(), k);
    EXPECT_EQ(f.screenText(2), " a  ");  // not left-justified
  }
  EXPECT_EQ(beeps(), 0);
  clearAlerts();
  EXPECT_FALSE(isAlerted(key::CtrlEnter));
}

// A character code page 437 cannot hold (ł, €: the decoder's Untypable) is refused
// with a beep; what was typed around it stays, in a text field and a number field.
TEST_F(AcceptTest, ACharacterOutsideTheCodePageBeepsAndKeepsTheRest) {
  std::string city;
  double amount = 0;
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@s8", .value = city});
  f.addEntry({.row = 2, .col = 1, .picture = "@n7.2", .value = amount});
  keys(text("Wroc") + K{key::Untypable} + text("aw") + K{key::Enter} + text("12") + K{key::Untypable} +
       K{key::Enter});
  f.accept();
  f.update(1);
  EXPECT_EQ(f.field(), 1);
  EXPECT_EQ(city, "Wrocaw  ");
  EXPECT_EQ(beeps(), 1);
  f.accept();
  f.update(2);
  EXPECT_EQ(amount, 12);
  EXPECT_EQ(beeps(), 2);
}

TEST_F(AcceptTest, UpperCaseLeftJustifyAndAutoExit) {
  std::string state = "ny", city = "  Boston", zip;
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@s2", .value = state, .options = opt::Upper});
  f.addEntry({.row = 2, .col = 1, .picture = "@s10", .value = city, .options = opt::LeftJustify});
  f.addEntry({.row = 3, .col = 1, .picture = "@s3", .value = zip, .options = opt::AutoExit});
  f.addEntry({.row = 4, .col = 1, .picture = "@s3"});

  keys({key::Up});             // capitals as soon as the cursor enters
  f.accept();
  EXPECT_EQ(f.screenText(1), "NY");
  keys({'m', 'a', key::Enter});
  f.select(1);
  f.accept();
  EXPECT_EQ(f.screenText(1), "MA");

  keys({key::Enter});
  f.accept();
  EXPECT_EQ(f.screenText(2), "Boston    ");

  keys(text("abc"));           // the third character ends the field by itself
  setKeycode(key::Enter);
  f.accept();
  EXPECT_EQ(f.field(), 3);
  EXPECT_EQ(keycode(), 0);
  EXPECT_EQ(f.nextField(), 4);

  keys(text("abc") + text("d") + K{key::Enter});  // without auto-exit the field waits
  f.accept();
  EXPECT_EQ(f.field(), 4);
  EXPECT_EQ(keycode(), key::Enter);
  EXPECT_EQ(beeps(), 1);       // the fourth character: no room
}

TEST_F(AcceptTest, TypingModeOptionsLastForTheFieldAndInsTogglesTheModeInForce) {
  std::string a = "bc", b = "yz", c = "mn";
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@s6", .value = a, .options = opt::Insert});
  f.addEntry({.row = 2, .col = 1, .picture = "@s6", .value = b});
  f.addEntry({.row = 3, .col = 1, .picture = "@s6", .value = c, .options = opt::Overwrite});
  ASSERT_FALSE(insertMode());  // the program starts in overwrite

  keys({'a', key::Enter});
  f.accept();
  EXPECT_EQ(f.screenText(1), "abc   ");  // typed in insert mode
  EXPECT_FALSE(insertMode());            // put back after the field

  keys({key::Ins, 'x', key::Enter});     // a field with neither option: the toggle stays
  f.accept();
  EXPECT_EQ(f.screenText(2), "xyz   ");
  EXPECT_TRUE(insertMode());

  keys({'o', key::Enter});               // overwrite option; insert again after it
  f.accept();
  EXPECT_EQ(f.screenText(3), "on    ");
  EXPECT_TRUE(insertMode());
}

TEST_F(AcceptTest, InsertModeRefusesACharacterWhenTheLastPositionIsUsed) {
  std::string full = "abcd";
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@s4", .value = full, .options = opt::Insert});
  keys({'x', key::End, key::Backspace, key::Home, 'x', key::Enter});
  f.accept();
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(f.screenText(1), "xabc");
}

TEST_F(AcceptTest, NumLockIsOnWhileTheCursorIsInANumLockField) {
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@d10", .options = opt::NumLock, .help = "DATE"});
  bool during = false;
  setHelpHook([&](const std::string&) { during = numLock(); });
  keys({key::F(1), key::Enter});
  f.accept();
  EXPECT_TRUE(during);
  EXPECT_FALSE(numLock());
}

TEST_F(AcceptTest, EscPutsBackAChangedFieldThenMovesBackFromTheUnchangedOne) {
  std::string a = "abc", b = "xyz";
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@s4", .value = a});
  f.addEntry({.row = 2, .col = 1, .picture = "@s4", .value = b});
  f.select(2);
  std::string midway;
  setHelpHook([&](const std::string&) { midway = at(2, 1, 4); });
  keys({'Q', key::Esc, key::F(1), key::Esc});
  f.accept();
  EXPECT_EQ(midway, "xyz ");  // put back, cursor still there
  EXPECT_EQ(f.field(), 1);
  EXPECT_EQ(keycode(), key::Esc);
  EXPECT_EQ(f.nextField(), 2);
  EXPECT_FALSE(f.changed());

  f.select(1);                // Esc on the first field stays on it
  keys({key::Esc});
  f.accept();
  EXPECT_EQ(f.field(), 1);
}

TEST_F(AcceptTest, ChangedTellsWhetherTheLastVisitTypedAnything) {
  double rate = 0;
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@n6.4", .value = rate});
  keys({'0', key::Enter});
  f.accept();
  EXPECT_TRUE(f.changed());   // a 0 typed in
  keys({key::Enter});
  f.accept();
  EXPECT_FALSE(f.changed());
  keys({key::Right, key::Left, key::Enter});
  f.accept();
  EXPECT_FALSE(f.changed());  // moving is not changing
  keys({'5', key::Backspace, key::Enter});
  f.accept();
  EXPECT_TRUE(f.changed());   // typed and deleted
}

// ---- Pictures typed through ACCEPT -------------------------------------------------

struct TypedCase {
  const char* picture;
  const char* typed;
  const char* shown;
  double value;
};

class TypedPictures : public AcceptTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedPictures, TypedTextIsShownThroughThePictureAndStoredAsItsValue) {
  const TypedCase& c = GetParam();
  double value = 0;
  ScreenForm f;
  f.addEntry({.row = 5, .col = 10, .picture = c.picture, .value = value});
  keys(text(c.typed) + K{key::Enter});
  f.accept();
  EXPECT_EQ(f.field(), 1);
  const std::string shown = c.shown;
  EXPECT_EQ(at(5, 10, static_cast<int>(shown.size())), shown);
  f.update(1);
  EXPECT_DOUBLE_EQ(value, c.value);
  EXPECT_EQ(beeps(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, TypedPictures,
    ::testing::Values(TypedCase{"@p(###) ###-####", "5551234567", "(555) 123-4567", 5551234567.0},
                      TypedCase{"@p(###) ###-####", "212", "(212) 000-0000", 2120000000.0},
                      TypedCase{"@p#####-####", "123456789", "12345-6789", 123456789.0},
                      TypedCase{"@p#####-####", "02134", "02134-0000", 21340000.0},
                      TypedCase{"@n$,10.2", "1234.5", " $1,234.50", 1234.5},
                      TypedCase{"@n$,10.2", "$12,000", "$12,000.00", 12000.0},
                      TypedCase{"@n$,-11.2", "-1234.5", " -$1,234.50", -1234.5},
                      TypedCase{"@n6.4", "0.0825", "0.0825", 0.0825},
                      TypedCase{"@n9", "42", "       42", 42.0},
                      TypedCase{"@d10", "12252026", "12/25/2026", static_cast<double>(dayNumber(2026, 12, 25))},
                      TypedCase{"@d10", "07041976", "07/04/1976", static_cast<double>(dayNumber(1976, 7, 4))},
                      TypedCase{"@d8", "010527", "01/05/27", static_cast<double>(dayNumber(2027, 1, 5))}));

TEST_F(AcceptTest, AValueThatDoesNotReadBackKeepsTheCursorWithABeep) {
  int64_t when = dayNumber(2026, 3, 1);
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@s4"});
  f.addEntry({.row = 2, .col = 1, .picture = "@d10", .value = when});
  f.select(2);
  keys(text("13452026") + K{key::Enter, key::Esc, key::Esc});
  f.accept();
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(f.field(), 1);  // the second Esc moved back
  EXPECT_EQ(at(2, 1, 10), "03/01/2026");
}

TEST_F(AcceptTest, MoneyIsEditedLeftAlignedAndShownRightAlignedAgain) {
  testdefs::PartsRecord par;
  par.PRICE = 1234.56;
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@n$,10.2", .value = par.PRICE});
  f.displayAll();
  EXPECT_EQ(at(1, 1, 10), " $1,234.56");
  std::string midway;
  setHelpHook([&](const std::string&) { midway = at(1, 1, 10); });
  keys({key::F(1), '9', '9', key::F(1), key::Enter});
  f.accept();
  EXPECT_EQ(midway, "99        ");
  EXPECT_EQ(at(1, 1, 10), "    $99.00");
  f.update(1);
  EXPECT_EQ(par.PRICE.scaled(), 9900);
}

TEST_F(AcceptTest, AStringPictureFieldStoresTheTextAsShown) {
  testdefs::PartsRecord par;
  par.CODE = "";
  ScreenForm f;  // a STRING field shown through a digit pattern holds the pattern's text
  f.addEntry({.row = 1, .col = 1, .picture = "@p###-##", .value = par.CODE});
  keys(text("12345") + K{key::Enter});
  f.accept();
  f.update(1);
  EXPECT_EQ(par.CODE.get(), "123-45");
}

// ---- Invisible and pause fields -------------------------------------------------------

TEST_F(AcceptTest, AnInvisibleFieldEndsAtOnceKeepingTheKeyThatBroughtTheCursor) {
  ScreenForm f;
  f.addInvisible(1, 1);
  f.addEntry({.row = 2, .col = 1, .picture = "@s4"});
  setKeycode(key::Esc);
  f.accept();  // no keys: reading one would fail the test
  EXPECT_EQ(f.field(), 1);
  EXPECT_EQ(keycode(), key::Esc);
  clearKeycode();
  f.select(1);
  f.accept();
  EXPECT_EQ(keycode(), 0);
}

TEST_F(AcceptTest, ATableLeavesWhenEscOnTheListReachesItsLeavingPoint) {
  ScreenForm f;
  f.addInvisible();  // leaving point
  f.addInvisible();  // entry to the list
  f.addPoint({.row = 5, .col = 2, .lines = 3, .width = 8});
  f.select(3);
  keys({key::Esc});
  f.accept();
  EXPECT_EQ(f.field(), 2);
  EXPECT_EQ(keycode(), key::Esc);
  f.select(1);       // what the table does on field 2 with Esc
  f.accept();
  EXPECT_EQ(f.field(), 1);
  EXPECT_EQ(keycode(), key::Esc);
}

TEST_F(AcceptTest, APauseFieldWaitsForOneKey) {
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@s4"});
  f.addPause({.row = 21, .col = 26, .text = "Press Enter", .attr = attrFromColours(31, 4)});
  f.addPause({});  // invisible
  struct Case { int field; int key; bool alerted; int endsOn; };
  for (Case c : {Case{2, 'x', false, 2}, Case{2, key::Esc, false, 1}, Case{2, key::Esc, true, 2},
                 Case{3, key::Enter, false, 3}, Case{3, key::F(3), false, 3}}) {
    SCOPED_TRACE(c.key);
    clearAlerts();
    if (c.alerted) alert(c.key);
    f.select(c.field);
    keys({c.key});
    f.accept();
    EXPECT_EQ(f.field(), c.endsOn);
    EXPECT_EQ(keycode(), c.key);
  }
  EXPECT_EQ(at(21, 26, 11), "Press Enter");
  EXPECT_EQ(attrAt(21, 26), attrFromColours(31, 4));  // blinking bright white on red
}

// ---- Runs through the screen (SELECT of the whole screen) --------------------------------

TEST_F(AcceptTest, ARunEndsEachFieldAtOnceWithKeyCodeZeroUntilTheLastField) {
  std::string a = "a";
  ScreenForm f;
  f.addInvisible();
  f.addEntry({.row = 2, .col = 1, .picture = "@s4", .value = a, .options = opt::Upper});
  f.addChoice({.items = {{"Yes", 3, 1}, {"No", 3, 6}}});
  f.addMenu({.items = {{"One", 4, 1}, {"Two", 4, 6}}});
  f.addPoint({.row = 5, .col = 1, .lines = 2, .width = 4});
  setKeycode(key::CtrlEnter);
  f.select(1);
  f.selectAll();
  for (int n = 1; n <= 5; ++n) {
    EXPECT_TRUE(f.running());
    f.accept();
    EXPECT_EQ(f.field(), n);
    EXPECT_EQ(keycode(), 0);
  }
  EXPECT_FALSE(f.running());
  EXPECT_EQ(f.screenText(2), "a   ");  // a run types nothing, not even capitals
  EXPECT_FALSE(f.changed());
  keys({key::Enter});                   // the next ACCEPT waits again, on field 1 (invisible: not)
  f.accept();
  EXPECT_EQ(f.field(), 1);
  f.accept();
  EXPECT_EQ(f.field(), 2);
}

TEST_F(AcceptTest, ARunStopsAtABlankRequiredFieldAndAtAPause) {
  std::string status;
  double qty = 0;
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@s4"});
  f.addEntry({.row = 2, .col = 1, .picture = "@n4", .value = qty, .options = opt::Required});
  f.addChoice({.items = {{"Active", 3, 1}, {"Non-Active", 3, 8}}, .value = status, .options = opt::Required});
  f.addPause({.row = 4, .col = 1, .text = "Go"});
  f.addEntry({.row = 5, .col = 1, .picture = "@s4"});
  f.select(1);
  f.selectAll();
  f.accept();
  EXPECT_EQ(f.field(), 1);
  keys({'7', key::Enter});  // field 2 (0) waits
  f.accept();
  EXPECT_EQ(f.field(), 2);
  EXPECT_EQ(keycode(), key::Enter);
  EXPECT_FALSE(f.running());

  f.selectAll();            // on from field 3: blank required choice waits
  keys({key::Enter});
  f.accept();
  EXPECT_EQ(f.field(), 3);
  EXPECT_EQ(status, "Active");

  f.selectAll();            // the pause waits too
  keys({'k'});
  f.accept();
  EXPECT_EQ(f.field(), 4);
  EXPECT_EQ(keycode(), 'k');
}

// A pause passed by runs ends at once in a run, with no key, as an entry does;
// outside a run it waits for its key as any pause.
TEST_F(AcceptTest, APausePassedByRunsEndsAtOnceInARun) {
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@s4"});
  f.addPause({.row = 2, .col = 1, .text = "Press Enter", .passedByRun = true});
  f.addEntry({.row = 3, .col = 1, .picture = "@s4"});
  f.select(1);
  f.selectAll();
  for (int n = 1; n <= 3; ++n) {
    f.accept();
    EXPECT_EQ(f.field(), n);
    EXPECT_EQ(keycode(), 0) << n;
  }
  EXPECT_FALSE(f.running());
  f.select(2);
  keys({'k'});
  f.accept();
  EXPECT_EQ(f.field(), 2);
  EXPECT_EQ(keycode(), 'k');
}

// A value too large for its picture, left by an alerted key (F10 on a form), is
// neither dropped nor stored: UPDATE keeps the variable, and the run through the
// screen stops on the field, also when the run started after it.
TEST_F(AcceptTest, ATypedValueThatDoesNotFitIsKeptAndStopsTheRun) {
  testdefs::PartsRecord par;
  for (bool startAfter : {false, true}) {
    SCOPED_TRACE(startAfter ? "run starts after the field" : "run starts on it");
    par.PRICE = 12.5;
    ScreenForm f;
    f.addEntry({.row = 1, .col = 1, .picture = "@n$,10.2", .value = par.PRICE});
    f.addEntry({.row = 2, .col = 1, .picture = "@s4"});
    f.displayAll();
    alert(key::F(10));
    keys(text("1234567") + K{key::F(10)});
    f.select(1);
    f.accept();
    EXPECT_EQ(f.field(), 1);
    EXPECT_EQ(at(1, 1, 10), "1234567   ");
    f.updateAll();
    EXPECT_EQ(par.PRICE.scaled(), 1250);
    const int beepsBefore = beeps();
    f.select(startAfter ? 2 : 1);
    f.selectAll();
    keys({key::End, key::Backspace, key::Backspace, key::Backspace, key::Enter});
    f.accept();  // from field 2 the run goes back to field 1 instead of ending
    EXPECT_EQ(f.field(), 1);
    EXPECT_FALSE(f.running());
    EXPECT_GT(beeps(), beepsBefore);
    f.update(1);
    EXPECT_EQ(par.PRICE.scaled(), 123400);
    clearAlerts();
  }
}

// A field with a text that is no value of its picture: whatever key leaves it,
// the screen afterwards shows exactly what UPDATE stores, and the refusal says why,
// naming the field by its help topic's title.
class AcceptRefusals : public AcceptTest {
 protected:
  void SetUp() override {
    AcceptTest::SetUp();
    helpPath_ = std::filesystem::temp_directory_path() / ("zeph-accept-help-" + std::to_string(getpid()));
    std::ofstream(helpPath_) << "[ZIP] Zip Code\nThe zip.\n[LIMIT] Credit Limit\nAt most.\n"
                                "[BIRTH] Birthdate\nThe day.\n[NAME] Name\nWho.\n";
    setHelpFile(helpPath_.string());
    setNoticeHook([this](const std::string& text) { notices.push_back(text); });
  }
  void TearDown() override {
    setHelpFile("");
    std::filesystem::remove(helpPath_);
    AcceptTest::TearDown();
  }
  std::vector<std::string> notices;
  std::filesystem::path helpPath_;
};

TEST_F(AcceptRefusals, ALeavingKeyIsRefusedWithTheReasonAndTheScreenKeepsTheValue) {
  struct Case {
    const char* picture;
    const char* help;
    double value;
    K typed;
    const char* why;
  } cases[] = {
      {"@p#####-####", "ZIP", 0, text("6"), "Zip Code takes 5 or 9 digits"},
      {"@p#####-####", "ZIP", 627010000, text("627011") + K{key::CtrlEnd}, "Zip Code takes 5 or 9 digits"},
      {"@n$,10.2", "LIMIT", 500, text("100000"), "Credit Limit takes at most $99,999.99"},
      {"@d10", "BIRTH", static_cast<double>(dayNumber(1976, 6, 15)), text("02292021"), "02/29/2021 is not a date"},
      {"@d10", "BIRTH", 0, text("1076"), "10/76/ is not a date"},
      {"@n$,10.2", "", 500, text("-5"), "This field cannot be negative"},
  };
  struct Leaving {
    int key;
    bool alerted;
  } leavings[] = {{key::Enter, false}, {key::Down, false}, {key::Tab, false}, {key::Tab, true},
                  {key::Up, false},    {key::Up, true},    {key::ShiftTab, false}, {key::ShiftTab, true}};
  for (const Case& c : cases) {
    for (const Leaving& l : leavings) {
      SCOPED_TRACE(std::string(c.picture) + " " + c.why + ", key " + std::to_string(l.key) +
                   (l.alerted ? " alerted" : ""));
      double value = c.value;
      ScreenForm f;
      f.addEntry({.row = 1, .col = 1, .picture = "@s4"});
      f.addEntry({.row = 2, .col = 1, .picture = c.picture, .value = value, .help = c.help});
      f.displayAll();
      const std::string shownBefore = f.screenText(2);
      if (l.alerted) alert(l.key);
      notices.clear();
      const int beepsBefore = beeps();
      // The key is refused; Esc puts the text back; the same key then leaves.
      keys(c.typed + K{l.key, key::Esc, l.key});
      f.select(2);
      f.accept();
      EXPECT_EQ(keycode(), l.key);
      EXPECT_GT(beeps(), beepsBefore);
      ASSERT_FALSE(notices.empty());
      EXPECT_EQ(notices.front(), c.why);
      EXPECT_EQ(notices.back(), "");  // taken away at the next key
      f.update(2);
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(f.screenText(2), shownBefore);
      clearAlerts();
    }
    // Esc and keypad "*" (delivered as Esc): the first puts the value back on the
    // screen, the second leaves for the field before with that value shown.
    keyboard().substitute(key::KeypadStar, key::Esc);
    for (int back : {key::Esc, key::KeypadStar}) {
      SCOPED_TRACE(std::string(c.picture) + " " + c.why + ", key " + std::to_string(back));
      double value = c.value;
      ScreenForm f;
      f.addEntry({.row = 1, .col = 1, .picture = "@s4"});
      f.addEntry({.row = 2, .col = 1, .picture = c.picture, .value = value, .help = c.help});
      f.displayAll();
      const std::string shownBefore = f.screenText(2);
      keys(c.typed + K{back, back});
      f.select(2);
      f.accept();
      EXPECT_EQ(f.field(), 1);
      EXPECT_EQ(keycode(), key::Esc);
      f.update(2);
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(f.screenText(2), shownBefore);
    }
    keyboard().removeSubstitution(key::KeypadStar);
  }
}

// Left by an alerted key that is not a move (F10, a hot key), the text stays as
// typed and the reason is said; no run passes the field, whichever field it
// starts on or skips to: it stops there, says why again, and waits.
TEST_F(AcceptRefusals, ATextKeptAsTypedStopsEveryRunWithTheReason) {
  for (int runFrom : {2, 3}) {
    SCOPED_TRACE("run from field " + std::to_string(runFrom));
    double zip = 0;
    std::string after;
    ScreenForm f;
    f.addEntry({.row = 1, .col = 1, .picture = "@s4"});
    f.addEntry({.row = 2, .col = 1, .picture = "@p#####-####", .value = zip, .help = "ZIP"});
    f.addEntry({.row = 3, .col = 1, .picture = "@s4", .value = after});
    f.addEntry({.row = 4, .col = 1, .picture = "@s4"});
    f.displayAll();
    alert(key::F(10));
    notices.clear();
    keys(text("6") + K{key::F(10)});
    f.select(2);
    f.accept();
    EXPECT_EQ(f.screenText(2), "6    -    ");  // kept for the user to correct
    EXPECT_EQ(notices, std::vector<std::string>{"Zip Code takes 5 or 9 digits"});
    f.updateAll();
    EXPECT_EQ(zip, 0);
    notices.clear();
    f.select(runFrom);
    f.selectAll();
    keys(text("62701") + K{key::Enter});
    f.accept();
    EXPECT_EQ(f.field(), 2);
    EXPECT_FALSE(f.running());
    EXPECT_EQ(notices, (std::vector<std::string>{"Zip Code takes 5 or 9 digits", ""}));
    f.update(2);
    EXPECT_EQ(zip, 627010000.0);  // "62701" fills the first group
    EXPECT_EQ(f.screenText(2), "62701-0000");
    clearAlerts();
  }
}

// Back on a field left with a text kept as typed, Esc puts back the value the
// variable still holds (the typed text was never its value).
TEST_F(AcceptRefusals, EscOnAFieldComingBackToATypedTextGivesBackTheValue) {
  double limit = 500;
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@s4"});
  f.addEntry({.row = 2, .col = 1, .picture = "@n$,10.2", .value = limit, .help = "LIMIT"});
  f.displayAll();
  alert(key::F(2));
  keys(text("100000") + K{key::F(2)});
  f.select(2);
  f.accept();
  EXPECT_EQ(f.screenText(2), "100000    ");
  keys({key::Esc, key::Enter});
  f.select(2);
  f.accept();
  EXPECT_EQ(f.field(), 2);
  EXPECT_EQ(keycode(), key::Enter);
  EXPECT_EQ(f.screenText(2), "   $500.00");
  f.update(2);
  EXPECT_EQ(limit, 500);
  clearAlerts();
}

TEST_F(AcceptRefusals, ABlankRequiredFieldSaysItIsRequired) {
  std::string name;
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@s10", .value = name, .options = opt::Required, .help = "NAME"});
  f.addEntry({.row = 2, .col = 1, .picture = "@n5", .options = opt::Required});
  keys(K{key::Enter} + text("Ann") + K{key::Enter, key::Enter} + text("7") + K{key::Enter});
  f.accept();
  f.accept();
  EXPECT_EQ(notices, (std::vector<std::string>{"Name is required", "", "This field is required", ""}));
}

TEST_F(AcceptTest, SelectDuringARunSkipsForwardOrStopsItAtAnEarlierField) {
  ScreenForm f;
  for (int i = 1; i <= 5; ++i) f.addEntry({.row = i, .col = 1, .picture = "@s4"});
  f.select(1);
  f.selectAll();
  f.accept();
  EXPECT_EQ(f.field(), 1);
  f.select(3);              // a procedure skipping field 2: the run goes on from 3
  f.accept();
  EXPECT_EQ(f.field(), 3);
  EXPECT_EQ(keycode(), 0);
  EXPECT_TRUE(f.running());
  f.select(3);              // the same field again: the run stops and it waits
  EXPECT_FALSE(f.running());
  keys({key::Tab});
  f.accept();
  EXPECT_EQ(f.field(), 3);
  EXPECT_EQ(keycode(), key::Tab);

  f.select(3);              // select the current field, then the whole screen: a run from it
  f.selectAll();
  f.accept();
  EXPECT_EQ(f.field(), 3);
  EXPECT_EQ(keycode(), 0);
}

// ---- Choice fields -----------------------------------------------------------------------

class ChoiceTest : public AcceptTest {
 protected:
  void build(std::string& value) {
    f.addEntry({.row = 1, .col = 1, .picture = "@s4"});
    f.addChoice({.items = {{"Active", 4, 32}, {"Non-Active", 4, 39}, {"Pending", 4, 50}},
                 .value = value,
                 .help = "VEN12"});
    f.select(2);
  }
  ScreenForm f{0, attr(15, 1)};
};

TEST_F(ChoiceTest, TheBarStartsOnTheVariablesItemAndEnterStoresTheItemUnderTheBar) {
  std::string status = "Non-Active";
  build(status);
  int barAtEntry = 0;
  setHelpHook([&](const std::string&) {
    for (int col : {32, 39, 50})
      if (attrAt(4, col) == attr(0, 7)) barAtEntry = col;
  });
  keys({key::F(1), key::Right, key::Enter});
  f.accept();
  EXPECT_EQ(barAtEntry, 39);
  EXPECT_EQ(status, "Pending");
  EXPECT_EQ(f.choice(2), 3);
  EXPECT_EQ(keycode(), key::Enter);
  EXPECT_EQ(attrAt(4, 50), attr(0, 7));  // the chosen item keeps the bar
  EXPECT_EQ(attrAt(4, 32), attr(15, 1));
}

struct ChoiceKeys {
  const char* start;
  K keys;
  const char* stored;
};

class ChoiceKeyTable : public ChoiceTest, public ::testing::WithParamInterface<ChoiceKeys> {};

TEST_P(ChoiceKeyTable, KeysMoveTheBar) {
  std::string status = GetParam().start;
  build(status);
  keys(GetParam().keys + K{key::Enter});
  f.accept();
  EXPECT_EQ(status, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChoiceKeyTable,
    ::testing::Values(ChoiceKeys{"Active", {key::Left}, "Pending"},             // wraps back
                      ChoiceKeys{"Pending", {key::Right}, "Active"},            // wraps on
                      ChoiceKeys{"Active", {'n'}, "Non-Active"},                // a letter, small
                      ChoiceKeys{"Active", {'P'}, "Pending"},                   // or capital
                      ChoiceKeys{"Active", {'a'}, "Active"},                    // the only one: stays
                      ChoiceKeys{"Active", {'z'}, "Active"},                    // none: stays
                      ChoiceKeys{"Pending", {key::Home}, "Active"},
                      ChoiceKeys{"Active", {key::End}, "Pending"},
                      ChoiceKeys{"", {}, "Active"},                             // no match: first item
                      // A stored value that is none of the items stays until the bar moves.
                      ChoiceKeys{"On Hold", {}, "On Hold"},
                      ChoiceKeys{"On Hold", {'z'}, "On Hold"},
                      ChoiceKeys{"On Hold", {key::Right}, "Active"},
                      ChoiceKeys{"On Hold", {key::Left}, "Pending"},
                      ChoiceKeys{"On Hold", {'p'}, "Pending"},
                      ChoiceKeys{"On Hold", {key::Home}, "Active"},
                      ChoiceKeys{"On Hold", {key::Right, key::Esc}, "On Hold"}));

TEST_F(ChoiceTest, TheScreenValueFollowsTheBarAndEscPutsItBack) {
  std::string status = "Active";
  build(status);
  int barAfterEsc = 0;
  setHelpHook([&](const std::string&) {
    for (int col : {32, 39, 50})
      if (attrAt(4, col) == attr(0, 7)) barAfterEsc = col;
  });
  keys({key::Right, key::Esc, key::F(1), key::Esc});
  f.accept();
  EXPECT_EQ(barAfterEsc, 32);  // the first Esc put the bar back and the field waited on
  EXPECT_EQ(f.field(), 1);     // the second moved back
  EXPECT_EQ(f.screenText(2), "Active");

  f.select(2);                 // Up leaves the bar's item on the screen, not in the variable
  keys({key::Right, key::Up});
  f.accept();
  EXPECT_EQ(f.field(), 1);
  EXPECT_EQ(keycode(), key::Up);
  EXPECT_EQ(status, "Active");
  EXPECT_EQ(f.screenText(2), "Non-Active");
  EXPECT_EQ(attrAt(4, 39), attr(0, 7));
  EXPECT_EQ(attrAt(4, 32), attr(15, 1));

  alert(key::F(10));           // an alerted key (AcceptKey on a form): UPDATE takes the bar's item
  f.select(2);
  keys({key::Right, key::F(10)});
  f.accept();
  EXPECT_EQ(f.field(), 2);
  EXPECT_EQ(keycode(), key::F(10));
  EXPECT_EQ(status, "Active");
  f.updateAll();
  EXPECT_EQ(status, "Pending");
}

TEST_F(ChoiceTest, AStoredValueThatIsNoItemLightsNoneAndAnAlertedKeyKeepsIt) {
  std::string status = "On Hold";
  build(status);
  f.displayAll();
  alert(key::F(10));
  keys({key::Tab, key::F(10)});   // entered and left by Tab, then entered again and F10
  f.accept();
  f.select(2);
  f.accept();
  for (int col : {32, 39, 50}) EXPECT_EQ(attrAt(4, col), attr(15, 1)) << col;
  f.updateAll();
  EXPECT_EQ(status, "On Hold");
}

TEST_F(AcceptTest, AChoiceMatchesItsValueIgnoringBlanksOrByItsBeginning) {
  std::string answer = "Y";
  ScreenForm f;
  f.addChoice({.items = {{" No ", 2, 2}, {" Yes ", 2, 8}}, .value = answer});
  EXPECT_EQ(f.choice(1), 2);
  answer = "No";
  f.display(1);
  EXPECT_EQ(f.choice(1), 1);
}

// ---- Menus -----------------------------------------------------------------------------------

class MenuTest : public AcceptTest {
 protected:
  MenuTest() {
    form.addInvisible();
    form.addInvisible();
    form.addMenu({.items = {{" Vendor Update ", 6, 6}, {"Statements/Payments", 6, 26},
                            {"General Reports", 6, 50}, {"Exit", 10, 33, attr(12, 1)}},
                  .choice = picked});
    form.select(3);
  }
  int picked = 0;
  ScreenForm form{0, attr(15, 1)};
};

struct MenuKeys {
  K keys;
  int choice;
};

class MenuKeyTable : public MenuTest, public ::testing::WithParamInterface<MenuKeys> {};

TEST_P(MenuKeyTable, KeysMoveTheBarAndEnterPicks) {
  keys(GetParam().keys + K{key::Enter});
  form.accept();
  EXPECT_EQ(form.field(), 3);
  EXPECT_EQ(keycode(), key::Enter);
  EXPECT_EQ(form.choice(3), GetParam().choice);
  EXPECT_EQ(picked, GetParam().choice);
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuKeyTable,
                         ::testing::Values(MenuKeys{{}, 1}, MenuKeys{{key::Right}, 2},
                                           MenuKeys{{key::Down, key::Down}, 3},
                                           MenuKeys{{key::Left}, 4},      // wraps to the last
                                           MenuKeys{{key::End, key::Right}, 1},
                                           MenuKeys{{key::Up, key::Up}, 3},
                                           MenuKeys{{key::Tab, key::Tab, key::ShiftTab}, 2},
                                           MenuKeys{{key::End, key::Home}, 1},
                                           MenuKeys{{'e'}, 4}, MenuKeys{{'G'}, 3}, MenuKeys{{'s', 'S'}, 2}));

// Letters on a menu whose items share first letters (the main menu's S).
struct MenuLetterCase {
  K keys;
  int choice;
  bool ended;  // the menu ended on the letter itself, as with Enter
};

class MenuLetters : public AcceptTest, public ::testing::WithParamInterface<MenuLetterCase> {};

TEST_P(MenuLetters, ALetterOfOneItemPicksItALetterOfSeveralOnlyMovesTheBar) {
  const MenuLetterCase& c = GetParam();
  int picked = 0;
  ScreenForm form{0, attr(15, 1)};
  form.addMenu({.items = {{"Vendor Update", 1, 1}, {"Tax Code Update", 2, 1}, {"Shipping Update", 3, 1},
                          {"Statements/Payments", 4, 1}, {"Exit", 5, 1}},
                .choice = picked});
  alert(key::F(9));  // ends the menu where no letter did
  keys(c.ended ? c.keys : c.keys + K{key::F(9)});
  form.accept();
  EXPECT_EQ(form.choice(1), c.choice);
  EXPECT_EQ(keycode(), c.ended ? key::Enter : key::F(9));
  EXPECT_EQ(picked, c.ended ? c.choice : 0);
}

INSTANTIATE_TEST_SUITE_P(Letters, MenuLetters,
                         ::testing::Values(MenuLetterCase{{'t'}, 2, true},  // the only T
                                           MenuLetterCase{{'S'}, 3, false},  // two items start with S
                                           MenuLetterCase{{'s', 's'}, 4, false},
                                           MenuLetterCase{{'s', 's', 's'}, 3, false},  // cyclic
                                           MenuLetterCase{{'x'}, 1, false},  // no item: the bar stays
                                           MenuLetterCase{{'s', 'E'}, 5, true}));

TEST_F(MenuTest, TheBarIsBlackOnLightGreyAndItemsKeepTheirOwnColours) {
  keys({key::Right, key::Enter});
  form.accept();
  EXPECT_EQ(attrAt(6, 26), attr(0, 7));
  EXPECT_EQ(attrAt(6, 6), attr(15, 1));
  EXPECT_EQ(attrAt(10, 33), attr(12, 1));
  EXPECT_EQ(at(6, 26, 19), "Statements/Payments");
  keys({key::Enter});       // the bar stays where it was when the menu is entered again
  form.select(3);
  form.accept();
  EXPECT_EQ(form.choice(3), 2);
}

TEST_F(MenuTest, MovingTheBarRewritesOnlyTheTwoItems) {
  setHelpHook([](const std::string&) {   // a mark in a third item, mid-ACCEPT
    screen().putCell(6, 50, Cell{'#', attr(14, 4)});
  });
  keys({key::F(1), key::Right, key::Enter});
  form.accept();
  EXPECT_EQ(screen().cell(6, 50), (Cell{'#', attr(14, 4)}));
  EXPECT_EQ(attrAt(6, 26), attr(0, 7));
}

TEST_F(MenuTest, AlertedArrowsAndEscEndTheMenu) {
  alert(key::Left);
  alert(key::Right);
  keys({key::Down, key::Left});
  form.accept();
  EXPECT_EQ(form.field(), 3);
  EXPECT_EQ(keycode(), key::Left);
  EXPECT_EQ(form.choice(3), 2);  // Down moved, Left ended
  EXPECT_EQ(picked, 0);          // nothing picked
  keys({key::Esc});
  form.select(3);
  form.accept();
  EXPECT_EQ(form.field(), 2);
  EXPECT_EQ(keycode(), key::Esc);
}

// ---- The point field ---------------------------------------------------------------------

TEST_F(AcceptTest, ThePointFieldPaintsTheBarOnTheCurrentLineAndLeavesTheCursorAlone) {
  ScreenForm f{0, attr(7, 1)};
  f.addInvisible();
  f.addInvisible();
  const int list = f.addPoint({.row = 7, .col = 5, .lines = 4, .width = 10, .barAttr = attr(15, 4)});
  f.setCurrentLine(list, 3);
  screen().setCursor(3, 20);   // the locator's cursor
  f.select(list);
  keys({key::Up, key::Home, key::PgDn, 'a'});  // unalerted non-printable keys: nothing
  f.accept();
  EXPECT_EQ(f.field(), 3);
  EXPECT_EQ(keycode(), 'a');
  EXPECT_EQ(screen().cursorRow(), 3);
  EXPECT_EQ(screen().cursorCol(), 20);
  for (int line = 1; line <= 4; ++line) {
    const uint8_t want = line == 3 ? attr(15, 4) : attr(7, 1);
    EXPECT_EQ(attrAt(6 + line, 5), want) << line;
    EXPECT_EQ(attrAt(6 + line, 14), want) << line;
  }
  EXPECT_EQ(attrAt(9, 15), attr(7, 0));  // outside the bar: untouched
  EXPECT_EQ(f.row(list), 9);
  EXPECT_EQ(f.col(list), 5);
  EXPECT_EQ(f.rows(list), 1);
  EXPECT_EQ(f.cols(list), 10);
  EXPECT_EQ(f.lineRow(list, 4), 10);

  f.setCurrentLine(list, 1);   // the bar moves with the line the procedure sets
  alert(key::Down);
  f.select(list);
  keys({key::Down});
  f.accept();
  EXPECT_EQ(keycode(), key::Down);
  EXPECT_EQ(attrAt(7, 5), attr(15, 4));
  EXPECT_EQ(attrAt(9, 5), attr(7, 1));
  f.select(list);
  keys({key::Enter});
  f.accept();
  EXPECT_EQ(keycode(), key::Enter);
}

// ---- Help, placement, windows, bindings ---------------------------------------------------

TEST_F(AcceptTest, F1CallsTheHelpHookWithTheFieldsHelpOrTheScreensAndTheFieldWaitsOn) {
  ScreenForm f;
  f.setHelp("VENUP");
  f.addEntry({.row = 1, .col = 1, .picture = "@s4", .help = "VEN1"});
  f.addEntry({.row = 2, .col = 1, .picture = "@s4"});
  std::vector<std::string> asked;
  alert(key::F(1), key::F(10));   // help comes before alerts
  keys({key::F(1), 'a', key::Enter});
  f.accept();                     // no hook yet: F1 does nothing
  EXPECT_EQ(f.screenText(1), "a   ");
  setHelpHook([&](const std::string& id) { asked.push_back(id); });
  keys({key::F(1), key::Enter, key::F(1), key::Enter});
  f.select(1);
  f.accept();
  f.accept();
  EXPECT_EQ(asked, (std::vector<std::string>{"VEN1", "VENUP"}));
  EXPECT_EQ(keycode(), key::Enter);
}

TEST_F(AcceptTest, TheFieldGoesOnWithItsAlertsAndKeyCodeAfterHelpRanAnInputLoopOfItsOwn) {
  std::string word = "bcd";
  ScreenForm f;
  f.addEntry({.row = 1, .col = 1, .picture = "@s4", .value = word});
  alert(key::F(10));
  setHelpHook([](const std::string&) {
    clearAlerts();           // what a help window's own loop would do
    alert(key::Esc);
    setKeycode(key::Esc);
    setInsertMode(true);
  });
  keys({key::F(1), 'a', key::F(10)});
  f.accept();
  EXPECT_EQ(keycode(), key::F(10));
  EXPECT_EQ(f.screenText(1), "acd ");  // still overwrite: nothing was moved right
  EXPECT_TRUE(isAlerted(key::F(10)));
  EXPECT_FALSE(isAlerted(key::Esc));
}

TEST_F(AcceptTest, PositionsAreInsideTheWindowAndAWindowWithoutPositionOpensNextToTheField) {
  const int win = screen().openWindow(5, 10, 10, 40, attr(15, 1), FrameStyle::Double);
  ScreenForm f(win);
  std::string code = "AB";
  const int n = f.addEntry({.row = 2, .col = 3, .picture = "@s8", .value = code});
  f.displayAll();
  EXPECT_EQ(at(6, 12, 8), "AB      ");
  EXPECT_EQ(attrAt(6, 12), attr(15, 1));  // the window's colour
  EXPECT_EQ(f.row(n), 6);
  EXPECT_EQ(f.col(n), 12);
  EXPECT_EQ(f.rows(n), 1);
  EXPECT_EQ(f.cols(n), 8);
  std::pair<int, int> cursor;
  setHelpHook([&](const std::string&) { cursor = {screen().cursorRow(), screen().cursorCol()}; });
  keys({key::Right, key::F(1), key::Enter});
  f.accept();
  EXPECT_EQ(cursor, (std::pair{6, 13}));
  const int prompt = screen().openWindow(0, 0, 3, 10, attr(0, 7));
  EXPECT_EQ(screen().windowRect(prompt).row, 7);  // below the field
}

TEST(Binding, NumbersGoIntoIntegerVariablesRoundedAndClamped) {
  uint8_t byte = 0;
  int16_t shortv = 0;
  int64_t longv = 0;
  Binding(byte).setNumber(300);
  Binding(shortv).setNumber(-2.5);
  Binding(longv).setNumber(5551234567.0);
  EXPECT_EQ(byte, 255);
  EXPECT_EQ(shortv, -3);
  EXPECT_EQ(longv, 5551234567);
  std::string s = "x";
  Binding none;
  none.setText("y");
  EXPECT_FALSE(none.bound());
  EXPECT_EQ(Binding(s).getNumber(), 0.0);  // a text binding has no number
}

}  // namespace
}  // namespace rt
