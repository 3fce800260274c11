// The table engine over the vendor file with the small test layout of
// table_fixture.h: the common table behaviour.
#include "screens/table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "services/globals.h"
#include "support/screen_data.h"
#include "table_fixture.h"

namespace {

using namespace table_test;

TEST_F(TableEngine, OpensOnTheFirstPageWithTheBarOnLineOneAndTheMarks) {
  twelve();
  keys({0, kReject});
  run();
  ASSERT_EQ(snaps().size(), 1u);
  const Snapshot& s = snap(0);
  EXPECT_EQ(listed(s), (Codes{"AL", "BE", "CA", "DE", "EL"})) << s.text;
  EXPECT_EQ(bar(s), 1);
  EXPECT_EQ(upMark(s), "│");
  EXPECT_EQ(downMark(s), "↓");
  EXPECT_EQ(s.at(11, 3, 9), "Vendor AL");
  EXPECT_EQ(s.cursorRow, 2);   // the locator's cursor
  EXPECT_EQ(s.cursorCol, 10);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(Mem.VendorsOpen, 0);   // closed again
  EXPECT_FALSE(VENDORS.isOpen());
}


// Moving and paging: the page shown, the bar's line and the marks afterwards.
struct MoveCase {
  const char* name;
  std::vector<int> keys;
  Codes page;
  int bar;
  const char* up;
  const char* down;
};

TEST_F(TableEngine, MovementKeysReadByKeyAndKeepPageBarAndMarksTrue) {
  const MoveCase cases[] = {
      {"PgDn", {key::PgDn}, {"FO", "GA", "HO", "IN", "JU"}, 1, "↑", "↓"},
      {"PgDn to the end", {key::PgDn, key::PgDn}, {"HO", "IN", "JU", "KI", "LI"}, 5, "↑", "│"},
      {"PgDn at the end", {key::PgDn, key::PgDn, key::PgDn}, {"HO", "IN", "JU", "KI", "LI"}, 5, "↑", "│"},
      {"Ctrl-PgDn", {key::CtrlPgDn}, {"HO", "IN", "JU", "KI", "LI"}, 5, "↑", "│"},
      {"Ctrl-PgDn, Ctrl-PgUp", {key::CtrlPgDn, key::CtrlPgUp}, {"AL", "BE", "CA", "DE", "EL"}, 1, "│", "↓"},
      {"Ctrl-PgDn, PgUp", {key::CtrlPgDn, key::PgUp}, {"CA", "DE", "EL", "FO", "GA"}, 5, "↑", "↓"},
      {"PgUp on the first page", {key::Down, key::PgUp}, {"AL", "BE", "CA", "DE", "EL"}, 1, "│", "↓"},
      {"Down to the last line", {key::Down, key::Down, key::Down, key::Down}, {"AL", "BE", "CA", "DE", "EL"}, 5, "│", "↓"},
      {"Down scrolls one record", {key::Down, key::Down, key::Down, key::Down, key::Down},
       {"BE", "CA", "DE", "EL", "FO"}, 5, "↑", "↓"},
      {"Down on the file's last record", {key::CtrlPgDn, key::Down}, {"HO", "IN", "JU", "KI", "LI"}, 5, "↑", "│"},
      {"Up on the file's first record", {key::Up}, {"AL", "BE", "CA", "DE", "EL"}, 1, "│", "↓"},
      {"Up scrolls one record", {key::CtrlPgDn, key::Up, key::Up, key::Up, key::Up, key::Up},
       {"GA", "HO", "IN", "JU", "KI"}, 1, "↑", "↓"},
  };
  twelve();
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    twelve();
    for (int k : c.keys) keys({k});
    keys({0, kReject});
    run();
    ASSERT_EQ(snaps().size(), 1u);
    const Snapshot& s = snap(0);
    EXPECT_EQ(listed(s), c.page) << s.text;
    EXPECT_EQ(bar(s), c.bar);
    EXPECT_EQ(upMark(s), c.up);
    EXPECT_EQ(downMark(s), c.down);
    const std::string highlighted = c.page[static_cast<size_t>(c.bar - 1)];
    EXPECT_EQ(rt::clip(s.at(11, 3, 20)), "Vendor " + highlighted);   // the detail follows the bar
  }
}

TEST_F(TableEngine, AFileSmallerThanAPageShowsItAllWithFrameMarks) {
  addVendors({"AL", "BE", "CA"});
  keys({key::CtrlPgDn, 0, key::PgDn, 0, key::CtrlPgUp, 0, kReject});
  run();
  ASSERT_EQ(snaps().size(), 3u);
  for (const Snapshot& s : snaps()) {
    EXPECT_EQ(listed(s), (Codes{"AL", "BE", "CA"})) << s.text;
    EXPECT_EQ(upMark(s), "│");
    EXPECT_EQ(downMark(s), "│");
  }
  EXPECT_EQ(bar(snap(0)), 3);   // Ctrl-PgDn: the bar on the last record
  EXPECT_EQ(bar(snap(1)), 3);   // PgDn: on the last filled line
  EXPECT_EQ(bar(snap(2)), 1);
}

// The locator: what is typed, where the bar lands and the page around it
// (Browse.LocateContext = 3 records above when there are that many).
struct LocateCase {
  const char* typed;
  Codes page;
  int bar;
};

TEST_F(TableEngine, TheLocatorFindsTheFirstRecordAtOrAfterTheTypedValue) {
  const LocateCase cases[] = {
      {"A", {"AL", "BE", "CA", "DE", "EL"}, 1},
      {"D", {"AL", "BE", "CA", "DE", "EL"}, 4},
      {"H", {"EL", "FO", "GA", "HO", "IN"}, 4},
      {"GB", {"EL", "FO", "GA", "HO", "IN"}, 4},   // between values: the next one
      {"K", {"HO", "IN", "JU", "KI", "LI"}, 4},
      {"L", {"HO", "IN", "JU", "KI", "LI"}, 5},    // near the end: the last page
      {"ZZ", {"HO", "IN", "JU", "KI", "LI"}, 5},   // past the last value: the last record
  };
  for (const LocateCase& c : cases) {
    SCOPED_TRACE(c.typed);
    TearDown();
    SetUp();
    twelve();
    typeText(c.typed);
    keys({0, kReject});
    run();
    ASSERT_EQ(snaps().size(), 1u);
    EXPECT_EQ(listed(snap(0)), c.page) << snap(0).text;
    EXPECT_EQ(bar(snap(0)), c.bar);
    EXPECT_EQ(locatorText(snap(0)), c.typed);
    EXPECT_EQ(snap(0).cursorCol, 10 + static_cast<int>(std::string(c.typed).size()));
  }
}

TEST_F(TableEngine, TheLocatorHoldsEightCharactersAndOtherKeysEmptyIt) {
  twelve();
  typeText("HOXXXXXXY");   // the ninth character changes nothing
  keys({0});
  keys({key::Backspace, key::Backspace, key::Backspace, key::Backspace, key::Backspace, key::Backspace, 0});
  keys({key::Down, 0});    // a movement key empties the locator (and moves the bar)
  keys({kReject});
  run();
  ASSERT_EQ(snaps().size(), 3u);
  EXPECT_EQ(locatorText(snap(0)), "HOXXXXXX");
  EXPECT_EQ(locatorText(snap(1)), "HO");
  EXPECT_EQ(listed(snap(1))[static_cast<size_t>(bar(snap(1)) - 1)], "HO");
  EXPECT_EQ(locatorText(snap(2)), "");
  EXPECT_EQ(listed(snap(2))[static_cast<size_t>(bar(snap(2)) - 1)], "IN");
}

// A key held in capitals: a small letter is taken as its capital; otherwise it
// is a value past every capital and finds the last record.
TEST_F(TableEngine, TheLocatorTakesSmallLettersAsCapitalsForAKeyHeldInCapitals) {
  for (const bool upper : {true, false}) {
    SCOPED_TRACE(upper);
    TearDown();
    SetUp();
    twelve();
    desc.locatorUpper = upper;
    typeText("ho");
    keys({0, kReject});
    run();
    ASSERT_EQ(snaps().size(), 1u);
    const Codes page = listed(snap(0));
    ASSERT_FALSE(page.empty()) << snap(0).text;
    EXPECT_EQ(page[static_cast<size_t>(bar(snap(0)) - 1)], upper ? "HO" : "LI");
    EXPECT_EQ(locatorText(snap(0)), upper ? "HO" : "ho");
  }
}

TEST_F(TableEngine, TheLocatorGoesOnAfterAPauseInTyping) {
  twelve();
  keys({'H', 0, 'O', 0, kReject});
  run();
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_EQ(locatorText(snap(1)), "HO");
  EXPECT_EQ(listed(snap(1))[static_cast<size_t>(bar(snap(1)) - 1)], "HO");
}

// A character code page 437 cannot hold (the decoder's Untypable) typed into the
// locator beeps and leaves what was typed around it.
TEST_F(TableEngine, TheLocatorRefusesACharacterOutsideTheCodePageAndKeepsTheRest) {
  twelve();
  keys({'H', key::Untypable, 'O', 0, kReject});
  run();
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_EQ(locatorText(snap(0)), "HO");
  EXPECT_EQ(listed(snap(0))[static_cast<size_t>(bar(snap(0)) - 1)], "HO");
  EXPECT_EQ(beeps(), 1);
}

TEST_F(TableEngine, KeysTypedAheadAreTakenWithoutASearchEach) {
  std::vector<std::string> many;
  for (char a = 'A'; a <= 'Z'; ++a)
    for (char b = 'A'; b <= 'Z'; ++b) many.push_back(std::string{a, b, 'X'});
  addVendors(many);
  int reads = 0;
  desc.filter = [&reads](const rt::Record&) { return ++reads > 0; };
  typeText("QRX");
  keys({0, kReject});
  run();
  const int typedAhead = reads;
  EXPECT_EQ(listed(snap(0))[static_cast<size_t>(bar(snap(0)) - 1)], "QRX");

  TearDown();
  SetUp();
  addVendors(many);
  reads = 0;
  desc.filter = [&reads](const rt::Record&) { return ++reads > 0; };
  keys({'Q', 0, 'R', 0, 'X', 0, kReject});
  run();
  EXPECT_EQ(listed(snap(2))[static_cast<size_t>(bar(snap(2)) - 1)], "QRX");
  EXPECT_LT(typedAhead, reads);   // one search instead of three
}

// A key that is not a locator key acts even when characters typed after it are
// already waiting: Ins followed at once by a new record's code adds (the form
// gets the characters), Del followed by a letter deletes; the locator is not fed.
TEST_F(TableEngine, AnActionKeyIsNotLostToCharactersTypedAfterIt) {
  twelve();
  form.act = [](int) { rt::keyboard().ask(); };   // the form takes the key typed ahead
  keys({key::Ins, 'Z', key::Del, 'Y', 0, kReject});
  run();
  EXPECT_EQ(form.actions, (std::vector<int>{1, 3}));
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_EQ(locatorText(snap(0)), "");
}

// Opens VENDORS as a caller of a lookup would, positioned on `code` (or with no
// current record and `code` in the buffer when `positioned` is false).
void openOn(std::string_view code, bool positioned) {
  VENDORS.open(rt::OpenMode::Shared);
  Mem.VendorsOpen = 1;
  VEN.clear();
  VEN.CODE = code;
  if (positioned) VENDORS.get(VendorsRecord::VEND_KEY);
  ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
}

TEST_F(TableEngine, LookupOpensOnTheRecordInTheBufferAndEnterChoosesTheHighlightedOne) {
  twelve();
  openOn("GA", true);
  Mem.Action = 4;
  keys({0, key::Down, kAccept, 0, key::Enter});
  run();
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_EQ(listed(snap(0))[static_cast<size_t>(bar(snap(0)) - 1)], "GA");
  EXPECT_TRUE(form.actions.empty() == false);   // AcceptKey in lookup without AcceptSelects: the form
  EXPECT_EQ(form.actions.front(), 2);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(VEN.CODE.clip(), "HO");
  EXPECT_EQ(VENDORS.pointer() > 0, true);
  EXPECT_TRUE(VENDORS.isOpen());   // the caller's file stays open
}

TEST_F(TableEngine, LookupWithoutACurrentRecordOpensAtTheBuffersValueAndRejectKeepsTheRequest) {
  twelve();
  openOn("GB", false);
  Mem.Action = 4;
  keys({0, kReject});
  run();
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_EQ(listed(snap(0))[static_cast<size_t>(bar(snap(0)) - 1)], "HO");
  EXPECT_EQ(Mem.Action, 4);
}

// A lookup opened while its user is already typing: the keys waiting stop the
// page's filling, which is no empty file, so the first key must search rather
// than open an add; Enter then chooses what was found.
TEST_F(TableEngine, ALookupOpenedWhileKeysAreTypedAheadSearchesAndNeverAdds) {
  for (const bool positioned : {true, false}) {
    SCOPED_TRACE(positioned ? "on a record" : "at the buffer's value");
    TearDown();
    SetUp();
    twelve();
    openOn(positioned ? "GA" : "GB", positioned);
    Mem.Action = 4;
    typeText("KI");
    keys({key::Enter});
    run();
    EXPECT_TRUE(form.actions.empty()) << "the form was opened for action " << form.actions.front();
    EXPECT_EQ(Mem.Action, 0);
    EXPECT_EQ(VEN.CODE.clip(), "KI");
  }
}

TEST_F(TableEngine, AcceptSelectsAndAChooserReturnTheRecordInBrowseMode) {
  twelve();
  Browse.AcceptSelects = 1;
  keys({key::Down, kAccept});
  run();
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(VEN.CODE.clip(), "BE");
  EXPECT_TRUE(form.actions.empty());

  TearDown();
  SetUp();
  twelve();
  desc.chooser = true;
  Mem.Action = 2;   // whatever the request
  keys({key::Down, key::Down, key::Enter});
  run();
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(VEN.CODE.clip(), "CA");
  EXPECT_TRUE(form.actions.empty());
}

// The field-by-field Esc goes back one step per key: a typed locator is cleared
// first (the table stays), the next Esc reaches the leaving point, which waits,
// and Esc there leaves; another key there goes back into the list.
TEST_F(TableEngine, EscStepsBackOneFieldPerKeyAndLeavesFromTheLeavingPoint) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<int> keys;   // 0: a snapshot
    size_t snaps;            // taken before the table left
    bool left;
  };
  const Case cases[] = {
      {"locator typed: cleared, then the leaving point, then out", "HO",
       {key::Esc, 0, key::Esc, 0, key::Esc, 'x'}, 2, true},
      {"nothing typed: the leaving point, then out", "", {key::Esc, 0, key::Esc, 'x'}, 1, true},
      {"another key at the leaving point goes back into the list", "",
       {key::Esc, key::Enter, 0, kReject}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    twelve();
    Mem.Action = 0;
    typeText(c.typed);
    for (int k : c.keys) keys({k});
    run();
    ASSERT_EQ(snaps().size(), c.snaps);
    for (const Snapshot& s : snaps()) {
      EXPECT_EQ(locatorText(s), "") << s.text;
      ASSERT_GE(bar(s), 1) << s.text;   // the table is still up
      EXPECT_EQ(listed(s)[static_cast<size_t>(bar(s) - 1)], c.typed.empty() ? "AL" : "HO");
    }
    EXPECT_EQ(Mem.Action, 0);
    EXPECT_FALSE(VENDORS.isOpen());
    EXPECT_EQ(keysLeft(), c.keys.back() == 'x');   // the last Esc left: 'x' was never read
  }
}

// The empty file: the add starts at once; what follows by the options.
TEST_F(TableEngine, AnEmptyFileStartsTheAddAtOnceAndLeavesWhenTheFormIsAbandoned) {
  run();   // no keys: the form is called straight away and abandons
  ASSERT_EQ(form.actions, (std::vector<int>{1}));
  EXPECT_EQ(form.codes.front(), "");
  EXPECT_EQ(form.pointers.front(), 0);   // no current record: a new one
  EXPECT_EQ(Mem.Action, 0);
}

TEST_F(TableEngine, AnEmptyFileWithAskWhenEmptyAsksFirstAndNoLeaves) {
  Browse.AskWhenEmpty = 1;
  keys({0, 'N'});
  run();
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_NE(snap(0).text.find("This Table is empty.  Do you wish to add a record?"), std::string::npos)
      << snap(0).text;
  EXPECT_TRUE(form.actions.empty());
  EXPECT_FALSE(keysLeft());
}

TEST_F(TableEngine, AnEmptyFileWhereAddingIsNotAllowedSaysSoAndLeaves) {
  desc.addAllowed = false;
  keys({0, 'x'});   // the message waits for a key
  run();
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_NE(snap(0).row(25).find("There are no records available"), std::string::npos) << snap(0).text;
  EXPECT_TRUE(form.actions.empty());
  EXPECT_FALSE(keysLeft());
}

// A form that adds the record it is given, with the code the test names.
std::function<void(int)> addsCodes(std::vector<std::string> codes) {
  return [codes](int call) {
    if (call > static_cast<int>(codes.size())) return;   // abandoned
    VEN.CODE = codes[static_cast<size_t>(call - 1)];
    VENDORS.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    Mem.Action = 0;
  };
}

TEST_F(TableEngine, AnEmptyFileInMultiAddModeAddsUntilAFormIsAbandoned) {
  Browse.EmptyMode = "M";
  form.act = addsCodes({"NEW1", "NEW2"});
  keys({0, kReject});
  run();
  EXPECT_EQ(form.actions, (std::vector<int>{1, 1, 1}));
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_EQ(listed(snap(0)), (Codes{"NEW1", "NEW2"}));
  EXPECT_EQ(listed(snap(0))[static_cast<size_t>(bar(snap(0)) - 1)], "NEW2");   // around the last added
}

TEST_F(TableEngine, InsertAddsThroughTheFormAndTheBarLandsOnTheNewRecord) {
  twelve();
  form.act = addsCodes({"HA"});
  keys({key::Ins, 0, kReject});
  run();
  ASSERT_EQ(form.actions, (std::vector<int>{1}));
  EXPECT_EQ(form.codes.front(), "");
  EXPECT_EQ(form.pointers.front(), 0);
  EXPECT_EQ(listed(snap(0)), (Codes{"EL", "FO", "GA", "HA", "HO"}));   // three records above it
  EXPECT_EQ(bar(snap(0)), 4);
}

TEST_F(TableEngine, CopyAddPrefillsFromTheHighlightedRecordAndCopyOnInsertFromTheLastSaved) {
  twelve();
  Browse.CopyOnInsert = 1;
  form.act = addsCodes({"DF", "DG"});
  keys({key::Down, key::Down, key::Down, key::Ctrl('C'), key::Ins, kReject});
  run();
  ASSERT_EQ(form.actions, (std::vector<int>{1, 1}));
  EXPECT_EQ(form.codes[0], "DE");   // the highlighted record's values
  EXPECT_EQ(storedVendor("DF")->NAME.clip(), "Vendor DE");
  EXPECT_EQ(form.codes[1], "DF");   // the last saved record's values
  EXPECT_EQ(storedVendor("DG")->NAME.clip(), "Vendor DE");

  TearDown();   // without CopyOnInsert the insert key starts blank
  SetUp();
  twelve();
  form.act = addsCodes({"DF", "DG"});
  keys({key::Ctrl('C'), key::Ins, kReject});
  run();
  ASSERT_EQ(form.codes.size(), 2u);
  EXPECT_EQ(form.codes[1], "");
}

TEST_F(TableEngine, MultiAddShowsItsBannerAndAddsUntilAFormIsAbandoned) {
  twelve();
  std::vector<std::string> row25;
  auto adds = addsCodes({"M1", "M2"});
  form.act = [&](int call) {
    rt::screen().flush();
    row25.push_back(headless().rowText(25));
    adds(call);
  };
  keys({key::Ctrl('M'), 0, kReject});
  run();
  EXPECT_EQ(form.actions, (std::vector<int>{1, 1, 1}));
  ASSERT_EQ(row25.size(), 3u);
  EXPECT_EQ(rt::clip(row25[0]), std::string(33, ' ') + "Multi-Add Mode");
  EXPECT_EQ(snap(0).row(25).find("Multi-Add"), std::string::npos);   // given back afterwards
  EXPECT_EQ(listed(snap(0))[static_cast<size_t>(bar(snap(0)) - 1)], "M2");
  EXPECT_EQ(storedCodes().size(), 14u);
}

TEST_F(TableEngine, EnterChangesThroughTheFormAndThePageFollowsTheChangedRecord) {
  twelve();
  form.act = [](int) {
    VEN.CODE = "ZZ";
    VENDORS.put();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    Mem.Action = 0;
  };
  keys({key::Down, key::Enter, 0, kReject});
  run();
  ASSERT_EQ(form.actions, (std::vector<int>{2}));
  EXPECT_EQ(form.codes.front(), "BE");   // the highlighted record is current for the form
  EXPECT_EQ(listed(snap(0))[static_cast<size_t>(bar(snap(0)) - 1)], "ZZ");
  EXPECT_EQ(downMark(snap(0)), "│");     // the bounds were recomputed: ZZ is the last record
}

TEST_F(TableEngine, TheChosenLineStaysHighlightedWhileTheFormIsUp) {
  twelve();
  std::vector<int> barLines;
  form.act = [&](int) {
    rt::screen().flush();
    for (int i = 0; i < kLines; ++i)
      if (headless().attr(kListRow + i, kBarCol) == kBarAttr) barLines.push_back(i + 1);
  };
  keys({key::Down, key::Down, key::Enter, 0, kReject});
  run();
  ASSERT_EQ(form.actions, (std::vector<int>{2}));
  EXPECT_EQ(barLines, (std::vector<int>{3}));
  EXPECT_EQ(bar(snap(0)), 3);   // and afterwards
}

TEST_F(TableEngine, EnterViewsWhenChangingIsNotAllowed) {
  twelve();
  desc.changeAllowed = false;
  keys({key::Enter, kReject});
  run();
  EXPECT_EQ(form.actions, (std::vector<int>{4}));
}

TEST_F(TableEngine, DelDeletesThroughTheFormAndTheSamePageIsReadAgain) {
  twelve();
  form.act = [](int) {
    VENDORS.remove();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    Mem.Action = 0;
  };
  keys({key::Down, key::Down, key::Del, 0, kReject});
  run();
  ASSERT_EQ(form.actions, (std::vector<int>{3}));
  EXPECT_EQ(form.codes.front(), "CA");
  EXPECT_EQ(listed(snap(0)), (Codes{"AL", "BE", "DE", "EL", "FO"}));
  EXPECT_EQ(bar(snap(0)), 3);
}

TEST_F(TableEngine, RefusedAddsAndDeletesSayWhyOnTheStatusLineWithABeep) {
  twelve();
  desc.addAllowed = false;
  desc.deleteAllowed = false;
  keys({key::Del, 0, key::Down, 0, key::Ins, 0, key::Ctrl('C'), 0, kReject});
  run();
  ASSERT_EQ(snaps().size(), 4u);
  EXPECT_NE(snap(0).row(25).find("You may not Delete records!"), std::string::npos) << snap(0).text;
  EXPECT_EQ(rt::clip(snap(1).row(25)), "");   // gone at the next key
  EXPECT_NE(snap(2).row(25).find("You may not Add records!"), std::string::npos);
  EXPECT_NE(snap(3).row(25).find("You may not Add records!"), std::string::npos);
  EXPECT_TRUE(form.actions.empty());
  EXPECT_EQ(beeps(), 3);
}

// Each key the table does not answer is taken and does nothing, whether or not
// the table would allow what it asks (adds allowed or refused, as a list that
// only shows records refuses them).
TEST_F(TableEngine, KeysTheTableDoesNotAnswerDoNothingAtAll) {
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    TearDown();
    SetUp();
    twelve();
    desc.addAllowed = allowed;
    desc.deleteAllowed = allowed;
    desc.answersInsert = false;
    desc.answersCopy = false;
    desc.answersDelete = false;
    desc.answersMultiAdd = false;
    keys({key::Down, 0, key::Del, 0, key::Ctrl('M'), 0, key::Ins, 0, key::Ctrl('C'), 0, kReject});
    run();
    ASSERT_EQ(snaps().size(), 5u);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(snap(i).text, snap(0).text) << i;
    EXPECT_TRUE(form.actions.empty());
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(storedCodes().size(), 12u);
  }
}

// A table that answers no add key still has its empty-list add: with adds
// refused it says there is nothing to show, waits for a key, and leaves.
TEST_F(TableEngine, AnEmptyListThatRefusesAddsSaysSoBeforeItLeaves) {
  desc.addAllowed = false;
  desc.answersInsert = false;
  desc.answersCopy = false;
  desc.answersDelete = false;
  desc.answersMultiAdd = false;
  Mem.Action = 4;
  keys({0, 'x'});
  run();
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_NE(snap(0).row(25).find("There are no records available"), std::string::npos) << snap(0).text;
  EXPECT_EQ(snap(0).at(3, 2, 1), "┌");   // the window is still up while it says so
  EXPECT_TRUE(listed(snap(0)).empty());
  EXPECT_TRUE(form.actions.empty());
  EXPECT_EQ(Mem.Action, 4);
  EXPECT_FALSE(keysLeft());                // the key that ended the message was the last
  EXPECT_EQ(row(3).find("┌"), std::string::npos);   // and then it is gone
}

TEST_F(TableEngine, AHotKeyFindsTheHighlightedRecordAndThePageIsReadAgainAfterwards) {
  twelve();
  std::string seen;
  int action = -1;
  desc.hotKeys = {{key::F(8), [&](screens::TableRun&) {
                     seen = VEN.CODE.clip();
                     action = Mem.Action;
                     VEN.CODE = "CB";   // the hot-key procedure changes the record
                     VENDORS.put();
                     return screens::Change::Refill;
                   }}};
  Mem.Action = 0;
  keys({key::Down, key::Down, key::F(8), 0, kReject});
  run();
  EXPECT_EQ(seen, "CA");
  EXPECT_EQ(action, 0);
  EXPECT_EQ(listed(snap(0)), (Codes{"AL", "BE", "CB", "DE", "EL"}));
  EXPECT_EQ(bar(snap(0)), 3);
}

TEST_F(TableEngine, AFailedEntryAccessCheckReturnsBeforeTheScreenIsUsed) {
  twelve();
  Mem.Security = 1;   // no access records to read: every level above 0 is refused
  Access.TableEntry = 1;
  Mem.Action = 0;
  keys({'x', 'x', 'x'});
  run();
  EXPECT_TRUE(form.actions.empty());
  EXPECT_EQ(headless().rowText(kListRow + 1).find("BE"), std::string::npos);
  EXPECT_FALSE(VENDORS.isOpen());
}

// Ranges and filters: the list shows only the records that belong to it.
TEST_F(TableEngine, ARangeStopsAtTheFirstRecordPastItAndAFilterPassesOverOthers) {
  std::vector<std::string> codes = {"AL", "BE", "CA", "DE", "EL", "FO", "GA", "HO"};
  for (int i = 0; i < 200; ++i) codes.push_back("Z" + std::to_string(1000 + i));
  addVendors(codes);
  int reads = 0;
  desc.range = screens::KeyRange{
      .setLow = [](rt::Record& r) { r.setString(VEN.CODE.index(), "C"); },
      .setHigh = [](rt::Record& r) { r.setString(VEN.CODE.index(), "G\xFF"); },
      .contains = [&reads](const rt::Record& r) {
        ++reads;
        const std::string c = r.getString(VEN.CODE.index());
        return c >= "C" && c < "H";
      }};
  keys({0, key::CtrlPgDn, 0, 'Z', 0, kReject});
  run();
  ASSERT_EQ(snaps().size(), 3u);
  EXPECT_EQ(listed(snap(0)), (Codes{"CA", "DE", "EL", "FO", "GA"}));
  EXPECT_EQ(upMark(snap(0)), "│");
  EXPECT_EQ(downMark(snap(0)), "│");
  EXPECT_EQ(listed(snap(1)), (Codes{"CA", "DE", "EL", "FO", "GA"}));
  EXPECT_EQ(bar(snap(1)), 5);
  EXPECT_EQ(listed(snap(2))[static_cast<size_t>(bar(snap(2)) - 1)], "GA");   // past the range: its last
  EXPECT_LT(reads, 100);   // never read on through the 200 records past the range

  TearDown();
  SetUp();
  addVendors(codes);
  desc.filter = [](const rt::Record& r) { return r.getString(VEN.CODE.index()).find('E') == std::string::npos; };
  desc.range = screens::KeyRange{
      .setLow = [](rt::Record& r) { r.setString(VEN.CODE.index(), "C"); },
      .setHigh = [](rt::Record& r) { r.setString(VEN.CODE.index(), "G\xFF"); },
      .contains = [](const rt::Record& r) {
        const std::string c = r.getString(VEN.CODE.index());
        return c >= "C" && c < "H";
      }};
  keys({0, kReject});
  run();
  EXPECT_EQ(listed(snap(0)), (Codes{"CA", "FO", "GA"}));
}

// Two stations: the table sees what another station does to the file.
class TableStations : public TableEngine {
 protected:
  void SetUp() override {
    TableEngine::SetUp();
    sSingleMulti = "M";
    twelve();
  }
};

TEST_F(TableStations, ARecordDeletedElsewhereWhileHighlightedIsDroppedAtTheNextKey) {
  atNextIdle([] {
    OtherStation<VendorsRecord> other(data::vendorsDef());
    other.buf.CODE = "CA";
    other.file.get(VendorsRecord::VEND_KEY);
    other.file.remove();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  });
  keys({key::Down, key::Down, 0, kNothing, 0, kReject});
  run();
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_EQ(listed(snap(0))[2], "CA");
  EXPECT_EQ(listed(snap(1)), (Codes{"AL", "BE", "DE", "EL", "FO"}));
  EXPECT_EQ(listed(snap(1))[static_cast<size_t>(bar(snap(1)) - 1)], "DE");   // its successor
  EXPECT_EQ(rt::clip(snap(1).row(25)), "");   // no message
}

TEST_F(TableStations, MarksFollowRecordsAddedAndDeletedElsewhere) {
  atNextIdle([] {
    OtherStation<VendorsRecord> other(data::vendorsDef());
    other.buf.clear();
    other.buf.CODE = "AA";
    other.file.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  });
  atNextIdle([] {
    OtherStation<VendorsRecord> other(data::vendorsDef());
    for (const char* c : {"FO", "GA", "HO", "IN", "JU", "KI", "LI"}) {
      other.buf.CODE = c;
      other.file.get(VendorsRecord::VEND_KEY);
      other.file.remove();
    }
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  });
  keys({0, kNothing, 0, kNothing, 0, kReject});
  run();
  ASSERT_EQ(snaps().size(), 3u);
  EXPECT_EQ(upMark(snap(1)), "↑");     // AA now lies above the page
  EXPECT_EQ(downMark(snap(1)), "↓");
  EXPECT_EQ(upMark(snap(2)), "↑");
  EXPECT_EQ(downMark(snap(2)), "│");   // EL is now the last record
}

TEST_F(TableEngine, ATablesOwnAddTakesThePlaceOfTheFormForAddsOnly) {
  twelve();
  std::vector<int> ownAdds;
  desc.add = [&ownAdds] {
    ownAdds.push_back(Mem.Action);
    VEN.CODE = "OWN";
    VENDORS.add();
    Mem.Action = 0;
  };
  keys({key::Ins, 0, key::Enter, kReject});
  run();
  EXPECT_EQ(ownAdds, (std::vector<int>{1}));
  EXPECT_EQ(form.actions, (std::vector<int>{2}));   // the change still goes to the form
  EXPECT_EQ(form.codes.front(), "OWN");
  EXPECT_EQ(listed(snap(0))[static_cast<size_t>(bar(snap(0)) - 1)], "OWN");
}

}  // namespace
