#include "screens/menu.h"

#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "runtime/keys.h"
#include "runtime/record_file.h"
#include "services/alerts.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "support/frame_fixture.h"

namespace {

namespace key = rt::key;

int g_payments = 0;
void payments() { ++g_payments; }

// A small menu of its own, as the transaction menus are: no heading, no Exit.
screens::MenuDesc smallMenu() {
  screens::MenuDesc m;
  m.rows = 8;
  m.cols = 30;
  m.attr = rt::attr(15, 1);
  m.help = "TESTMENU";
  m.drawFixed = [](int top, int left) { rt::screen().show(top + 1, left + 6, "Small Menu"); };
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

}  // namespace
