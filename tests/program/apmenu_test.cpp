#include "program/apmenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "data/records.h"
#include "runtime/accept.h"
#include "runtime/errors.h"
#include "runtime/keys.h"
#include "runtime/record_file.h"
#include "services/alerts.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "logon_setup.h"
#include "program/logon_files.h"
#include "services/chkpass.h"
#include "support/frame_fixture.h"
#include "support/test_storage.h"

namespace {

namespace key = rt::key;
using zeph::kMainMenuCol;
using zeph::kMainMenuRow;

// Window-relative position -> screen position.
int R(int row) { return kMainMenuRow + row - 1; }
int C(int col) { return kMainMenuCol + col - 1; }

// CONTROL with record 1 holding `heading` (the program itself may not create it).
void makeControl(const std::string& heading) {
  rt::FileDef def = data::controlDef();
  def.creatable = true;
  ControlRecord rec;
  rt::RecordFile file(def, rec);
  std::filesystem::create_directories(std::filesystem::path(rt::resolvePath(def)).parent_path());
  file.create();
  ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  rec.clear();
  rec.HEADING = heading;
  file.add();
  ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  file.close();
}

// The procedures the tests put behind the choices record that they ran and
// how the screen looked then.
int g_vendorRuns = 0;
std::function<void()> g_whileInChoice;
void testVendor() {
  ++g_vendorRuns;
  if (g_whileInChoice) g_whileInChoice();
}

class MainMenu : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    rt::setDriveRoot(dir());
    makeControl("Acme Supply");
    g_vendorRuns = 0;
    g_whileInChoice = {};
    // As ZEPH leaves it: Esc is RejectKey, F10 AcceptKey, keypad * the plain Esc.
    EXTRAKEYS_(Keys.AcceptAlias, Keys.RejectAlias, Keys.EscAlias);
  }
  void TearDown() override {
    zeph::overrideProcedure("VENDOR", nullptr);
    rt::keyboard().setIdle({}, 0);
    FrameTest::TearDown();
  }
  // Runs `look` the next time the keyboard is idle (a 0 in the key script).
  void atIdle(std::function<void()> look) {
    rt::keyboard().setIdle([look] {
      const auto once = look;          // the idle procedure is gone after the next line
      rt::keyboard().setIdle({}, 0);
      once();
    }, 1);
  }
  // Row `row` of the window, columns `col`.. for `len`.
  std::string at(int row, int col, int len) { return textAt(R(row), C(col), len); }
  int fore(int row, int col) { return headless().fore(R(row), C(col)); }
  int back(int row, int col) { return headless().back(R(row), C(col)); }
};

TEST_F(MainMenu, DrawsTheWindowTitleHeadingChoicesAndLegend) {
  std::string drawn;
  atIdle([&] {
    drawn = screenText();
    // Frame: double lines at rows 1, 3 and 14 joined to the double sides; a
    // single line at row 12 with its own joints.
    EXPECT_EQ(at(1, 1, 1), "╔");
    EXPECT_EQ(at(1, 71, 1), "╗");
    EXPECT_EQ(at(14, 1, 1), "╚");
    EXPECT_EQ(at(14, 71, 1), "╝");
    EXPECT_EQ(at(3, 1, 3), "╠══");
    EXPECT_EQ(at(3, 70, 2), "═╣");
    EXPECT_EQ(at(12, 1, 3), "╟──");
    EXPECT_EQ(at(12, 70, 2), "─╢");
    EXPECT_EQ(at(7, 1, 1), "║");
    EXPECT_EQ(at(7, 71, 1), "║");
    // Title bar white on red over columns 2..70, the title at 27.
    EXPECT_EQ(at(2, 27, 18), "Vendor Maintenance");
    for (int col : {2, 26, 70}) {
      EXPECT_EQ(back(2, col), 4) << col;
      EXPECT_EQ(fore(2, col), 15) << col;
    }
    EXPECT_EQ(back(2, 71), 1);
    // The heading centred in 22 columns from 25.
    EXPECT_EQ(at(4, 25, 22), "     Acme Supply      ");
    // Choices at their places; the bar (black on light grey) on the first.
    EXPECT_EQ(at(6, 6, 15), " Vendor Update ");
    EXPECT_EQ(at(6, 26, 19), "Statements/Payments");
    EXPECT_EQ(at(6, 50, 15), "General Reports");
    EXPECT_EQ(at(8, 7, 15), "Tax Code Update");
    EXPECT_EQ(at(8, 28, 16), "Net Terms Update");
    EXPECT_EQ(at(8, 50, 15), "Shipping Update");
    EXPECT_EQ(at(10, 33, 4), "Exit");
    EXPECT_EQ(fore(6, 6), 0);
    EXPECT_EQ(back(6, 6), 7);
    EXPECT_EQ(fore(6, 26), 15);
    EXPECT_EQ(back(6, 26), 1);
    EXPECT_EQ(fore(10, 33), 12) << "Exit is light red";
    EXPECT_EQ(back(10, 33), 1);
    // The arrows and the legend in light magenta.
    EXPECT_EQ(at(13, 11, 4), "←↑↓→");
    EXPECT_EQ(at(13, 27, 16), " Enter To Select");
    EXPECT_EQ(fore(13, 11), 13);
    EXPECT_EQ(fore(13, 28), 13);
    EXPECT_FALSE(headless().cursorVisible());
  });
  keys({0, key::Esc});
  APMENU();
  EXPECT_FALSE(drawn.empty()) << "the menu never waited for a key";
  EXPECT_FALSE(keysLeft());
  EXPECT_EQ(Mem.ControlOpen, 0) << "CONTROL is closed on the way out";
  EXPECT_EQ(row(R(6)), std::string(80, ' ')) << "the window is gone";
}

TEST_F(MainMenu, ShortAndBlankHeadingsAreCentredOrBlank) {
  struct Case { const char* heading; const char* shown; } cases[] = {
      {"AP", "          AP          "},
      {"A", "          A           "},
      {"  Centre Me  ", "      Centre Me       "},
      {"Twenty-two chars long!", "Twenty-two chars long!"},
      {"", "                      "},
  };
  for (const auto& c : cases) {
    testdefs::removeCompanyFiles(dir());
    makeControl(c.heading);
    std::string shown;
    atIdle([&] { shown = at(4, 25, 22); });
    keys({0, key::Esc});
    APMENU();
    EXPECT_EQ(shown, c.shown) << "[" << c.heading << "]";
  }
}

TEST_F(MainMenu, AChoiceWithoutItsProcedureSaysSoAndTheBarStaysOnIt) {
  std::string status, barText;
  int barBack = -1;
  atIdle([&] { status = row(25); });
  // Right to the second choice, Enter: the message waits for a key (here the
  // idle interval, then Enter); back on the menu the bar is still there.
  keys({key::Right, key::Enter, 0, key::Enter, key::Esc});
  APMENU();
  EXPECT_NE(status.find("Statements/Payments is not available yet"), std::string::npos) << status;

  // Leading and trailing blanks of a choice's text are not part of the name.
  atIdle([&] { status = row(25); barText = at(8, 7, 15); barBack = back(8, 7); });
  keys({key::Down, key::Down, key::Down, key::Enter, 0, key::Esc, key::Esc});
  APMENU();
  EXPECT_NE(status.find("Tax Code Update is not available yet"), std::string::npos) << status;
  EXPECT_EQ(barText, "Tax Code Update");
  EXPECT_EQ(barBack, 7) << "the bar stays on the choice while its message shows";
  EXPECT_EQ(row(25), std::string(80, ' ')) << "the status line is gone";
}

TEST_F(MainMenu, ARunChoiceComesBackToTheSameChoiceAndEnterRunsItAgain) {
  zeph::overrideProcedure("VENDOR", testVendor);
  int barBackInside = -1;
  g_whileInChoice = [&] {
    barBackInside = back(6, 6);
    // The procedure ends on Esc (RejectKey), as a table does; the menu must
    // not take that key for its own.
    rt::setKeycode(RejectKey);
  };
  std::string afterwards;
  int afterBack = -1;
  keys({key::Enter, 0, key::Enter, key::Esc});
  atIdle([&] { afterwards = at(6, 6, 15); afterBack = back(6, 6); });
  APMENU();
  EXPECT_EQ(g_vendorRuns, 2);
  EXPECT_EQ(barBackInside, 7) << "the menu window stays up while the choice runs";
  EXPECT_EQ(afterwards, " Vendor Update ");
  EXPECT_EQ(afterBack, 7) << "the bar is on the choice just run";
  EXPECT_FALSE(keysLeft());
}

TEST_F(MainMenu, ExitChoiceAndTheFieldByFieldEscLeave) {
  zeph::overrideProcedure("VENDOR", testVendor);
  keys({key::End, key::Enter});
  APMENU();
  EXPECT_FALSE(keysLeft());
  EXPECT_EQ(g_vendorRuns, 0);

  // Keypad * is the plain Esc: from the choices back to the leaving point, which
  // waits; a second leaves.
  keys({key::KeypadStar, key::KeypadStar});
  APMENU();
  EXPECT_FALSE(keysLeft());
  EXPECT_EQ(Mem.ControlOpen, 0);
}

TEST_F(MainMenu, F10RunsTheChoiceUnderTheBarUnlessAcceptLeaves) {
  zeph::overrideProcedure("VENDOR", testVendor);
  keys({key::F(10), key::Esc});
  APMENU();
  EXPECT_EQ(g_vendorRuns, 1);

  Menu.AcceptLeaves = 1;
  Mem.Action = 4;
  keys({key::F(10)});
  APMENU();
  EXPECT_EQ(g_vendorRuns, 1);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_FALSE(keysLeft());
}

TEST_F(MainMenu, OtherFunctionAndControlKeysDoNothing) {
  zeph::overrideProcedure("VENDOR", testVendor);
  keys({key::F(5), key::Ins, key::Ctrl('A'), key::Esc});
  APMENU();
  EXPECT_EQ(g_vendorRuns, 0);
  EXPECT_FALSE(keysLeft());
}

TEST_F(MainMenu, RejectKeyStaysWhenRejectDoesNotLeave) {
  Menu.RejectLeaves = 0;
  keys({key::Esc, key::End, key::Enter});
  APMENU();
  EXPECT_FALSE(keysLeft()) << "Esc did not leave; Exit did";
}

TEST_F(MainMenu, AfterChoiceClosesTheWindowAndReopensOrLeaves) {
  zeph::overrideProcedure("VENDOR", testVendor);
  std::string inside;
  g_whileInChoice = [&] { inside = row(R(6)); };
  Menu.AfterChoice = -1;
  std::string reopened;
  keys({key::Enter, 0, key::Esc});
  atIdle([&] { reopened = at(6, 6, 15); });
  APMENU();
  EXPECT_EQ(inside, std::string(80, ' ')) << "the window is closed while the choice runs";
  EXPECT_EQ(reopened, " Vendor Update ");

  Menu.AfterChoice = 1;
  keys({key::Enter});
  APMENU();
  EXPECT_EQ(g_vendorRuns, 2);
  EXPECT_FALSE(keysLeft()) << "the menu was left after the choice";
  EXPECT_EQ(Mem.ControlOpen, 0);
}

TEST_F(MainMenu, RequestIsClearedOnEveryCycle) {
  zeph::overrideProcedure("VENDOR", testVendor);
  int16_t seen = -1;
  g_whileInChoice = [&] { seen = Mem.Action; };
  Mem.Action = 3;
  keys({key::Enter, key::Esc});
  APMENU();
  EXPECT_EQ(seen, 0);

  Menu.ClearAction = 0;
  Mem.Action = 3;
  keys({key::Enter, key::Esc});
  APMENU();
  EXPECT_EQ(seen, 3) << "the saved request is handed on";
}

TEST_F(MainMenu, F1AsksForTheMenuHelp) {
  std::string asked;
  rt::setHelpHook([&](const std::string& id) { asked = id; });
  keys({key::F(1), key::Esc});
  APMENU();
  rt::setHelpHook({});
  EXPECT_EQ(asked, "APMENU");
}

}  // namespace

namespace {

// With the checks on, the menu runs only for a user whose access records reach
// its level (the tables, forms and reports ask CHKPASS_ the same way); a refused
// user sees "Access denied!" and the menu returns after that one key.
class MainMenuAccess : public MainMenu {
 protected:
  void SetUp() override {
    MainMenu::SetUp();
    zeph::installAccessRecords();
    logontest::createLogonFiles();
    logontest::grant(7, 2);
    logontest::grant(8, 5);
    Mem.Security = 1;
    Access.Menu = 3;
  }
  void TearDown() override {
    zeph::setAccessRecords({});
    MainMenu::TearDown();
  }
};

TEST_F(MainMenuAccess, OpensOnlyForAUserWhoseLevelReachesIt) {
  struct Case {
    int32_t user;
    bool opens;
  };
  for (const Case c : {Case{7, false}, Case{8, true}, Case{9, false}, Case{-1, true}}) {
    SCOPED_TRACE(c.user);
    Mem.User = c.user;
    std::string shown;
    atIdle([&] { shown = screenText(); });
    if (c.opens)
      keys({0, key::End, key::Enter});   // the menu waits: Exit
    else
      keys({0, 'k'});                    // the message waits for a key
    APMENU();
    EXPECT_FALSE(keysLeft());
    EXPECT_EQ(shown.find("Access denied!") != std::string::npos, !c.opens) << shown;
  }
}

}  // namespace
