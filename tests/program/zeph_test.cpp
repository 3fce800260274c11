#include "program/zeph.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <functional>
#include <regex>

#include "data/records.h"
#include "runtime/accept.h"
#include "runtime/errors.h"
#include "runtime/help.h"
#include "runtime/keys.h"
#include "runtime/record_file.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "support/frame_fixture.h"

namespace {

namespace key = rt::key;

std::function<void()> g_inVendor;
void vendorProbe() {
  if (g_inVendor) g_inVendor();
}

class StartUp : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    rt::setDriveRoot(dir());
    rt::FileDef def = data::controlDef();
    def.creatable = true;
    ControlRecord rec;
    rt::RecordFile file(def, rec);
    std::filesystem::create_directories(std::filesystem::path(rt::resolvePath(def)).parent_path());
    file.create();
    rec.clear();
    rec.HEADING = "Acme Supply";
    file.add();
    file.close();
    ASSERT_EQ(rt::errorCode(), 0);
    zeph::overrideProcedure("VENDOR", vendorProbe);
  }
  void TearDown() override {
    zeph::overrideProcedure("VENDOR", nullptr);
    g_inVendor = {};
    rt::setHelpHook({});
    rt::keyboard().setIdle({}, 0);
    FrameTest::TearDown();
  }
};

TEST_F(StartUp, BlanksTheScreenSetsUpKeysHelpAndClockThenRunsTheMenu) {
  rt::screen().show(2, 1, std::string(80, 'x'), rt::attr(14, 4));
  Tag.Mode = "";
  bool ran = false;
  std::string top, second, help;
  uint8_t secondAttr = 0;
  g_inVendor = [&] {
    ran = true;
    top = row(1);
    second = row(2);
    secondAttr = headless().attr(2, 40);
    help = rt::helpFilePath();
  };
  // An idle interval (the clock draws), F10 (AcceptKey: runs the choice under
  // the bar), then keypad "*" twice (the plain Esc: back to the leaving point,
  // then out from there). Without the aliases neither key would do so.
  keys({0, key::F(10), key::KeypadStar, key::KeypadStar});
  ZEPH();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(keysLeft());
  EXPECT_TRUE(std::regex_search(top, std::regex("[0-9][KMG] Free $"))) << top;
  EXPECT_EQ(second, std::string(80, ' '));
  EXPECT_EQ(secondAttr, 0x07) << "blanked light grey on black";
  EXPECT_TRUE(help.ends_with("HELP.HLP")) << help;
  EXPECT_EQ(Tag.Mode, sSingleMulti);
  EXPECT_EQ(Mem.User, 0) << "no logon as shipped";
  EXPECT_EQ(Mem.ControlOpen, 0);
}

TEST_F(StartUp, IdleOffLeavesTheClockOut) {
  Mem.IdleOn = 0;
  std::string top = "unset";
  g_inVendor = [&] { top = row(1); };
  keys({0, key::Enter, key::Esc});
  ZEPH();
  EXPECT_EQ(top, std::string(80, ' '));
}

TEST_F(StartUp, F1OnTheMenuShowsItsTopicFromHelpHlp) {
  // A bare "HELP.HLP" is looked for next to the program, then in the current
  // directory: the test's own directory gets the shipped file.
  std::filesystem::copy_file(std::string(ZEPH_SOURCE_DIR) + "/help/HELP.HLP", dir() + "/HELP.HLP");
  std::string shown;
  auto script = std::make_unique<rt::ScriptedKeys>(std::deque<int>{key::F(1)});
  script->onExhausted = [&] {
    if (shown.empty()) shown = screenText();   // the help window is up
    return key::Esc;                           // closes it; the next one leaves the menu
  };
  rt::keyboard().setSource(std::move(script));
  Mem.IdleOn = 0;
  ZEPH();
  EXPECT_NE(shown.find("Main Menu"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Vendor Update         the vendor table"), std::string::npos) << shown;
}

}  // namespace
