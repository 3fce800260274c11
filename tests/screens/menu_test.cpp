#include "screens/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/keys.h"
#include "data/records.h"
#include "runtime/record_file.h"
#include "services/alerts.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "support/frame_fixture.h"

namespace {

namespace key = rt::key;

int g_payments = 0;
bool g_shipOpenInChoice = false;
void payments() {
  ++g_payments;
  g_shipOpenInChoice = SHIP.isOpen() && Mem.ShipOpen == 1;
}

// A small menu of its own, as the transaction menus are: no heading, no Exit.
screens::MenuDesc smallMenu() {
  screens::MenuDesc m;
  m.window = {.rows = 8, .cols = 30, .attr = rt::attr(15, 1), .texts = {{2, 7, "Small Menu"}}};
  m.help = "TESTMENU";
  m.items = {{"Payments", 4, 10, "TESTPAYMENTS"}, {"Nothing Yet", 6, 10, "TESTMISSING"}};
  return m;
}

class MenuProcedure : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    rt::setDriveRoot(dir());   // an empty company: no CONTROL file at all
    g_payments = 0;
    zeph::overrideProcedure("TESTPAYMENTS", payments);
    EXTRAKEYS_(Keys.AcceptAlias, Keys.RejectAlias, Keys.EscAlias);
  }
  void TearDown() override {
    zeph::overrideProcedure("TESTPAYMENTS", nullptr);
    rt::keyboard().setIdle({}, 0);
    FrameTest::TearDown();
  }
};

TEST_F(MenuProcedure, AMenuWithoutHeadingNeedsNoControlFileAndRunsItsChoices) {
  const screens::MenuDesc menu = smallMenu();
  std::string title, status;
  rt::keyboard().setIdle([&] { title = row(screens::menuTop(8) + 1); status = row(25); }, 1);
  keys({key::Enter, key::Down, key::Enter, 0, key::Enter, key::Up, key::Enter, key::Esc});
  screens::runMenu(menu);
  EXPECT_EQ(g_payments, 2);
  EXPECT_NE(title.find("Small Menu"), std::string::npos) << title;
  EXPECT_NE(status.find("Nothing Yet is not available yet"), std::string::npos) << status;
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(Mem.ControlOpen, 0);
  EXPECT_FALSE(keysLeft());
  EXPECT_EQ(rt::screen().openWindowCount(), 0);
}

// The keypad "*" (the field-by-field Esc) goes back to the leaving point first,
// which waits; a second leaves, another key there goes back to the choices.
TEST_F(MenuProcedure, TheFieldByFieldEscStopsAtTheLeavingPointBeforeLeaving) {
  const screens::MenuDesc menu = smallMenu();
  std::vector<std::string> titles;
  rt::keyboard().setIdle([&] { titles.push_back(row(screens::menuTop(8) + 1)); }, 1);
  keys({key::KeypadStar, 0, key::KeypadStar, 'x'});
  screens::runMenu(menu);
  ASSERT_EQ(titles.size(), 1u);     // still up after the first
  EXPECT_NE(titles[0].find("Small Menu"), std::string::npos) << titles[0];
  EXPECT_TRUE(keysLeft());          // the second left: 'x' was never read
  EXPECT_EQ(rt::screen().openWindowCount(), 0);

  keys({key::KeypadStar, key::Enter, key::Enter, key::Esc});
  screens::runMenu(menu);
  EXPECT_EQ(g_payments, 1);         // Enter at the leaving point went back to the choices
  EXPECT_FALSE(keysLeft());
}

// The skeleton of every procedure: the files open while the choices run and
// close on leaving, and each hook runs at its moment.
TEST_F(MenuProcedure, ItsFilesAreOpenForItsChoicesAndItsHooksRunAtTheirMoments) {
  Mem.CreatePolicy = 0;   // the empty company's SHIP is created without asking
  screens::MenuDesc menu = smallMenu();
  menu.files = {{&SHIP, &Mem.ShipOpen, "SHIP"}};
  std::vector<std::string> moments;
  const auto state = [](const char* moment) {
    return std::string(moment) + (SHIP.isOpen() ? " files" : "") + " windows " +
           std::to_string(rt::screen().openWindowCount());
  };
  menu.onEntry = [&] {
    moments.push_back(state("entry"));
    return screens::Change::None;
  };
  menu.afterOpen = [&](screens::MenuRun&) {
    moments.push_back(state("afterOpen"));
    return screens::Change::None;
  };
  int refreshes = 0;
  menu.refresh = [&](screens::MenuRun& run) {
    if (refreshes++ == 0) moments.push_back(state("refresh") + " bar " + std::to_string(run.choice()));
    return screens::Change::None;
  };
  menu.onLeave = [&](screens::MenuRun&) { moments.push_back(state("leave")); };
  g_shipOpenInChoice = false;
  keys({key::Enter, key::Esc});
  screens::runMenu(menu);
  EXPECT_EQ(g_payments, 1);
  EXPECT_TRUE(g_shipOpenInChoice);
  EXPECT_EQ(moments, (std::vector<std::string>{"entry windows 0", "afterOpen files windows 1",
                                               "refresh files windows 1 bar 1", "leave files windows 0"}));
  EXPECT_GE(refreshes, 3);   // every cycle: the way in, the choice, back after it
  EXPECT_FALSE(SHIP.isOpen());
  EXPECT_EQ(Mem.ShipOpen, 0);
}

// What the menu does with refresh's Change; the first refresh scribbles over
// the window's title.
struct MenuChangeCase {
  const char* name;
  screens::Change change;
  bool titleShown;   // at the first key ("left": no key was read)
  bool left;
  int action;        // Mem.Action on return (entered with 4, kept every cycle)
};

class MenuRefreshChange : public MenuProcedure, public ::testing::WithParamInterface<MenuChangeCase> {};

TEST_P(MenuRefreshChange, IsActedOn) {
  const MenuChangeCase& c = GetParam();
  Menu.ClearAction = 0;
  Mem.Action = 4;
  screens::MenuDesc menu = smallMenu();
  const int titleRow = screens::menuTop(8) + 1;
  bool first = true;
  menu.refresh = [&](screens::MenuRun&) {
    if (!first) return screens::Change::None;
    first = false;
    rt::screen().show(titleRow, screens::menuLeft(30) + 6, "##########");
    return c.change;
  };
  std::string title = "(no key read)";
  rt::keyboard().setIdle([&] { title = row(titleRow); }, 1);
  keys({0, key::Esc});
  screens::runMenu(menu);
  if (c.left) {
    EXPECT_EQ(title, "(no key read)");
    EXPECT_TRUE(keysLeft());
  } else {
    EXPECT_EQ(title.find("Small Menu") != std::string::npos, c.titleShown) << title;
  }
  EXPECT_EQ(Mem.Action, c.action);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, MenuRefreshChange,
    ::testing::Values(MenuChangeCase{"nothing", screens::Change::None, false, false, 4},
                      MenuChangeCase{"redraw", screens::Change::Redraw, true, false, 4},
                      MenuChangeCase{"leave", screens::Change::Leave, false, true, 4},
                      MenuChangeCase{"done", screens::Change::Done, false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuProcedure, OnEntryMayLeaveBeforeTheWindowOpens) {
  screens::MenuDesc menu = smallMenu();
  menu.onEntry = [] { return screens::Change::Done; };
  Mem.Action = 4;
  keys({key::Enter});
  screens::runMenu(menu);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(g_payments, 0);
  EXPECT_TRUE(keysLeft());
}

}  // namespace
