// What a form description can say beyond the vendor form: a dialog with no file
// whose fields are of every kind and whose save step runs something instead of
// writing; rules that move the cursor; a save step of the description's own and
// a step after a successful write; hot keys and the other hooks with what the
// engine does with the Change they return.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/keys.h"
#include "screens/form.h"
#include "services/globals.h"
#include "support/screen_data.h"
#include "form_fixture.h"

namespace {

using namespace form_test;
using screens::Change;

// A dialog as the net-days ones are: an invisible step that proposes a code, the
// code, what the code's record says (shown, and a value computed from it), a
// pause, and a save field that runs the "report".
class Dialog : public ScreenDataTest {
 protected:
  enum { kProposes = 2, kCode = 3, kPause = 4 };
  static constexpr int kCodeRow = 3, kShipperRow = 4, kPauseRow = 6;

  void SetUp() override {
    ScreenDataTest::SetUp();
    addShip("UP", "Parcel");
    code.clear();
    reports = 0;
    actionInReport = -1;
    d = screens::FormDesc{};
    d.name = "TESTDIALOG";
    d.files = {{&SHIP, &Mem.ShipOpen, "SHIP"}};
    d.window = {.row = 5, .col = 10, .rows = 9, .cols = 50, .attr = 0x1F};
    d.leaveRow = 7;
    d.leaveCol = 45;
    d.saveRow = 8;
    d.saveCol = 45;
    screens::FormField proposes{.def = screens::InvisibleDef{.row = 3, .col = 5}};
    proposes.rule = [this](screens::FormRun&, int) {
      code = "XX";   // a code that is not on file, until the user types one
      return Change::Redraw;
    };
    screens::FormField typed = entry(kCodeRow, 8, "@s2", rt::Binding(code), rt::opt::Upper);
    typed.rule = [this](screens::FormRun& run, int n) {
      if (rt::clip(code) == "ZZ") {   // refused: beep and stay
        rt::screen().beep();
        run.select(n);
      } else if (rt::clip(code) == "SV") {
        run.select(run.saveField());   // straight to saving
      }
      return Change::None;
    };
    d.fields = {
        proposes,
        typed,
        {.def = rt::DisplayDef{.row = kShipperRow, .col = 8, .picture = "@s10", .value = rt::Binding(SHI.SHIPPER)}},
        {.def = rt::DisplayDef{.row = kShipperRow, .col = 20, .picture = "@n3",
                               .value = rt::Binding::number([] { return double(SHI.SHIPPER.clip().size()); },
                                                            nullptr)}},
        {.def = rt::PauseDef{.row = kPauseRow, .col = 10, .text = "  Press Enter to Continue  "}},
    };
    d.refresh = [this](screens::FormRun&) {
      SHI.clear();
      SHI.CODE = code;
      SHIP.get(ShipRecord::SHIPCODE);
      if (rt::errorCode() != 0) {
        rt::clearError();
        SHI.clear();
      }
      return Change::None;
    };
    d.save = [this](screens::FormRun&) {
      ++reports;
      actionInReport = Mem.Action;
      return Change::Done;
    };
  }
  void run() {
    Mem.Action = 0;
    runProcedure([this] { screens::runForm(d); });
  }
  // A piece of the window without the blanks around it.
  static std::string at(const Snapshot& s, int row, int col, int len) {
    const std::string t = rt::clip(s.at(4 + row, 9 + col, len));
    return t.substr(std::min(t.size(), t.find_first_not_of(' ')));
  }

  screens::FormDesc d;
  std::string code;
  int reports = 0;
  int actionInReport = -1;
};

TEST_F(Dialog, ShowsEveryKindOfFieldAndItsSaveFieldRunsItsStep) {
  keys({0});
  typeText("zz");
  keys({key::Enter, 0});
  typeText("up");
  keys({key::Enter, 0, 'x', 0, key::Enter});
  run();
  ASSERT_EQ(snaps().size(), 4u);
  EXPECT_EQ(at(snap(0), kCodeRow, 8, 2), "XX") << snap(0).text;   // the invisible step's value, shown
  EXPECT_EQ(at(snap(0), kPauseRow, 10, 27), "Press Enter to Continue");
  EXPECT_EQ(at(snap(0), kShipperRow, 8, 10), "");
  EXPECT_EQ(snap(1).cursorRow, 4 + kCodeRow);                     // refused by the rule: stays
  EXPECT_EQ(at(snap(2), kShipperRow, 8, 10), "Parcel");           // shown after refresh read it
  EXPECT_EQ(at(snap(2), kShipperRow, 20, 3), "6");                // and computed from it
  EXPECT_EQ(snap(2).cursorRow, 0);                                // the pause waits, cursor hidden
  EXPECT_EQ(snap(3).text, snap(2).text);                          // 'x' on the pause: a beep, no change
  EXPECT_EQ(beeps(), 2);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(actionInReport, 0);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(rt::clip(code), "UP");
  EXPECT_FALSE(SHIP.isOpen());
}

TEST_F(Dialog, ARuleMaySendTheCursorStraightToSaving) {
  typeText("sv");
  keys({key::Enter});
  run();
  EXPECT_EQ(reports, 1);   // the pause was passed over
}

// The field-by-field Esc passes an invisible step backwards without its rule
// (which would send the cursor forward again) and leaves from field 1.
TEST_F(Dialog, EscPassesAnInvisibleStepBackwardsWithoutItsRule) {
  int proposals = 0;
  d.fields[0].rule = [&](screens::FormRun&, int) {
    ++proposals;
    return Change::None;
  };
  keys({0, key::Esc, 'x'});
  run();
  EXPECT_EQ(snaps().size(), 1u);
  EXPECT_EQ(proposals, 1);   // on the way in only
  EXPECT_EQ(reports, 0);
  EXPECT_TRUE(keysLeft());   // left from field 1: 'x' was never read
}

TEST_F(Dialog, LeavingAChangedDialogNeverAsksToSaveAndRunsNothing) {
  typeText("up");
  keys({key::Tab, 279, 0});
  run();
  EXPECT_EQ(reports, 0);
  EXPECT_TRUE(keysLeft());   // no "Save Changes?" took the idle
  for (const Snapshot& s : snaps()) EXPECT_EQ(s.text.find("Save Changes?"), std::string::npos);
}

// A menu field: a letter that starts one item picks it, Tab takes the item
// under the bar, Left and Right only move the bar; the rule reads the pick.
TEST_F(Dialog, AMenuFieldPicksByLetterEnterOrTabAndItsRuleReadsThePick) {
  std::vector<int> picks;
  screens::FormField menu{.def = rt::MenuDef{.items = {{"Alpha", 2, 5}, {"Beta", 2, 12}, {"Gamma", 2, 18}}}};
  menu.rule = [&](screens::FormRun& run, int n) {
    picks.push_back(run.screen().choice(n));
    if (picks.size() < 4) run.select(n);   // asks again, three times
    return Change::None;
  };
  d.fields.insert(d.fields.begin(), menu);
  d.fields.erase(d.fields.begin() + 1);   // the proposing step goes
  const struct {
    std::vector<int> keys;
    int pick;
  } cases[] = {{{'g'}, 3}, {{key::Left, key::Enter}, 2}, {{key::Right, key::Tab}, 3}, {{key::Home, 'B'}, 2}};
  for (const auto& c : cases)
    for (int k : c.keys) keys({k});
  typeText("up");
  keys({key::Enter, key::Enter});
  run();
  ASSERT_EQ(picks.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(picks[i], cases[i].pick) << i;
  EXPECT_EQ(reports, 1);
}

// The save step of the description's own, with a file: it writes what it
// writes; the step after saving runs only after a save that was carried out.
TEST_F(FormEngine, AnOwnSaveStepReplacesTheWriteAndAfterSaveFollowsOnlyASaveCarriedOut) {
  int saves = 0;
  std::vector<bool> storedAtAfterSave;
  d.save = [&](screens::FormRun& run) {
    if (++saves == 1) {   // the first time: refused, back to the phone
      run.select(kPhone);
      return Change::None;
    }
    VEN.LOCATION = "OWN SAVE";
    VENDORS.add();
    return Change::Done;
  };
  d.afterSave = [&](screens::FormRun& run) {
    EXPECT_TRUE(run.done());
    storedAtAfterSave.push_back(storedVendor("NEW") != nullptr);
  };
  add();
  typeNewVendor("NEW");   // ends on the save field: the first save refuses
  keys({0, kAccept});
  run();
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_EQ(snap(0).cursorRow, 8) << snap(0).text;   // on the phone
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(storedAtAfterSave, (std::vector<bool>{true}));
  EXPECT_EQ(Mem.Action, 0);
  auto v = storedVendor("NEW");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->LOCATION.clip(), "OWN SAVE");
  EXPECT_EQ(storedCodes().size(), 1u);   // written once, by the step

  // The engine's write, then afterSave; an abandoned form never reaches it.
  for (bool abandon : {false, true}) {
    TearDown();
    SetUp();
    storedAtAfterSave.clear();
    d.afterSave = [&](screens::FormRun&) { storedAtAfterSave.push_back(storedVendor("NEW") != nullptr); };
    add();
    typeText("NEW");
    if (abandon) {
      keys({kReject, 'N'});
    } else {
      keys({key::Enter});
      typeText("new");
      keys({key::Enter, key::Enter});
      typeText("up");
      keys({key::Enter});
      typeText("5550001111");
      keys({kAccept});
    }
    run();
    EXPECT_EQ(storedAtAfterSave, abandon ? std::vector<bool>{} : std::vector<bool>{true}) << abandon;
  }
}

// What the engine does with a hot key's Change: the procedure changes the name
// in the record buffer.
struct FormHotKeyCase {
  const char* name;
  Change change;
  std::string nameShown;   // after the key ("": the form left)
  int action;              // Mem.Action on return
};

class FormHotKeyChange : public FormEngine, public ::testing::WithParamInterface<FormHotKeyCase> {};

TEST_P(FormHotKeyChange, IsActedOn) {
  const FormHotKeyCase& c = GetParam();
  addVendor({.code = "AL", .name = "Alpha", .phone1 = 5551112222});
  d.hotKeys = {{key::F(8), [&](screens::FormRun&) {
                  VEN.NAME = "Changed";
                  return c.change;
                }}};
  request(2, "AL");
  keys({key::F(8), 0, kReject, 'N'});
  run();
  if (c.nameShown.empty()) {
    EXPECT_TRUE(snaps().empty());
  } else {
    ASSERT_FALSE(snaps().empty());
    EXPECT_EQ(rt::clip(snap(0).at(5, 10, 20)), c.nameShown) << snap(0).text;
    EXPECT_EQ(snap(0).cursorRow, 3);   // still on the field the key was pressed on
  }
  EXPECT_EQ(Mem.Action, c.action);
  EXPECT_EQ(storedVendor("AL")->NAME.clip(), "Alpha");   // a hot key's Done writes nothing
}

INSTANTIATE_TEST_SUITE_P(
    Form, FormHotKeyChange,
    ::testing::Values(FormHotKeyCase{"nothing", Change::None, "Alpha", 2},
                      FormHotKeyCase{"redraw", Change::Redraw, "Changed", 2},
                      FormHotKeyCase{"leave", Change::Leave, "", 2},
                      FormHotKeyCase{"done", Change::Done, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormEngine, OnEntryMayLeaveBeforeAnythingAndOnLeaveComesLastWithTheFilesOpen) {
  d.onEntry = [] { return Change::Leave; };
  add();
  Mem.VendorsOpen = 0;   // as if the caller had not opened it
  VENDORS.close();
  keys({'x'});
  run();
  EXPECT_EQ(Mem.Action, 1);
  EXPECT_FALSE(VENDORS.isOpen());
  EXPECT_EQ(rt::screen().openWindowCount(), 0);
  EXPECT_TRUE(keysLeft());

  TearDown();
  SetUp();
  bool doneOnLeave = true, shipOpenOnLeave = false;
  int windowsOnLeave = -1;
  d.onLeave = [&](screens::FormRun& run) {
    doneOnLeave = run.done();
    shipOpenOnLeave = SHIP.isOpen();
    windowsOnLeave = rt::screen().openWindowCount();
  };
  add();
  keys({kReject});
  run();
  EXPECT_FALSE(doneOnLeave);
  EXPECT_TRUE(shipOpenOnLeave);
  EXPECT_EQ(windowsOnLeave, 0);
  EXPECT_FALSE(SHIP.isOpen());
}

}  // namespace

