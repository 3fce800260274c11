#include "program/pass.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/keys.h"
#include "services/chkpass.h"
#include "services/globals.h"
#include "support/frame_fixture.h"
#include "support/program_end.h"

namespace {

class PassTest : public FrameTest {};

TEST_F(PassTest, WithSecurityOffNothingIsAskedAndNoFileIsOpened) {
  const std::string before = screenText();
  EXPECT_EQ(PASS_(1), 1);
  EXPECT_EQ(Mem.User, 0);
  EXPECT_EQ(PASS_(2), 0);
  EXPECT_EQ(Mem.PassKey, 0);
  EXPECT_EQ(PASS_(3), 1);
  for (int32_t level : {0, 1, 5, 255})
    EXPECT_EQ(CHKPASS_(level, "You may not"), 1) << level;
  EXPECT_EQ(CHKPASS_(3), 1);
  EXPECT_EQ(screenText(), before);
  EXPECT_EQ(Mem.CreatePolicy, 1);  // restored after each job
  for (const char* f : {"USER_.DAT", "ACCESS_.DAT", "PASS_.DAT"})
    EXPECT_FALSE(std::filesystem::exists(f)) << f;
}

TEST_F(PassTest, AnInvalidJobIsAProgrammingError) {
  std::string seen;
  rt::keyboard().setIdle([&] { seen = rt::screen().rowText(25); }, 1);
  keys({0, 'x'});
  EXPECT_EQ(runExpectingEnd([] { PASS_(4); }), 1);
  EXPECT_NE(seen.find("Invalid \"Job\" parameter in call to Pass_()"), std::string::npos) << seen;
}

// The logon is not built yet: switched on, it must not let anybody in.
TEST_F(PassTest, WithSecurityOnTheUnbuiltLogonFailsClosed) {
  Mem.Security = 1;
  keys({'x'});
  EXPECT_EQ(runExpectingEnd([] { PASS_(1); }), 1);
  EXPECT_EQ(Mem.User, 0);
  keys({'x'});
  EXPECT_EQ(CHKPASS_(1), 0);
  EXPECT_EQ(CHKPASS_(0), 1);  // level 0 asks for nothing
  Mem.AccessMessage = 0;
  EXPECT_EQ(CHKPASS_(2, "No"), 0);
  EXPECT_FALSE(keysLeft());
}

}  // namespace
