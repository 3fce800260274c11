// SETDEST_: the device name and the printer codes of each destination, a
// screen name reserved afresh for every pass, the programming errors.
#include "printing/set_dest.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "printing/random_file.h"
#include "runtime/keys.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "support/frame_fixture.h"
#include "support/program_end.h"

namespace {

std::string g_codes;   // which code preparation ran

class SetDest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    g_codes.clear();
    zeph::overrideProcedure("INITPC_PRN_", [] { g_codes += "P"; });
    zeph::overrideProcedure("INITPC_VIEW_", [] { g_codes += "V"; });
    zeph::overrideProcedure("INITPC_DISK_", [] { g_codes += "D"; });
  }
  void TearDown() override {
    for (auto n : {"INITPC_PRN_", "INITPC_VIEW_", "INITPC_DISK_"}) zeph::overrideProcedure(n, nullptr);
    setRandomFileDraw({});
    FrameTest::TearDown();
  }
};

TEST_F(SetDest, PrinterAndDiskKeepANameGivenAndPrinterDefaultsToPrn) {
  struct Case {
    uint8_t dest;
    std::string device, want, codes;
  };
  for (const Case& c : {Case{1, "", "PRN", "P"}, Case{1, "LPT2", "LPT2", "P"}, Case{3, "OUT.TXT", "OUT.TXT", "D"}}) {
    g_codes.clear();
    Mem.Device = c.device;
    EXPECT_TRUE(SETDEST_(c.dest));
    EXPECT_EQ(Mem.Device, c.want);
    EXPECT_EQ(g_codes, c.codes);
  }
}

// The pass after a screen report was shown and removed reserves a new name;
// one whose reservation still stands is kept.
TEST_F(SetDest, EveryScreenPassHasAReservedNameOfItsOwn) {
  std::deque<int> draws{11111, 22222};
  setRandomFileDraw([&] {
    int n = draws.front();
    draws.pop_front();
    return n;
  });
  Mem.Device.clear();
  ASSERT_TRUE(SETDEST_(2));
  EXPECT_EQ(Mem.Device, "$TR11111.TMP");
  EXPECT_TRUE(std::filesystem::exists("$TR11111.TMP"));
  ASSERT_TRUE(SETDEST_(2));
  EXPECT_EQ(Mem.Device, "$TR11111.TMP");   // still reserved: the same pass's name
  ASSERT_TRUE(releaseRandomFile(Mem.Device));
  ASSERT_TRUE(SETDEST_(2));
  EXPECT_EQ(Mem.Device, "$TR22222.TMP");
  EXPECT_EQ(g_codes, "VVV");
  releaseRandomFile(Mem.Device);
}

TEST_F(SetDest, ADiskPassWithoutANameOrAnUnknownDestinationEndsTheProgram) {
  for (uint8_t dest : {uint8_t{3}, uint8_t{0}, uint8_t{4}}) {
    Mem.Device.clear();
    keys({0, rt::key::Enter});
    EXPECT_EQ(runExpectingEnd([&] { SETDEST_(dest); }), 1);
    EXPECT_FALSE(keysLeft());
  }
}

}  // namespace
