#include "program/clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "runtime/dates.h"
#include "runtime/headless_screen.h"
#include "runtime/screen.h"
#include "services/globals.h"

namespace {

int64_t timeOf(int h, int m) { return (h * 3600 + m * 60) * 100 + 1; }

TEST(ClockTexts, DateAndTwelveHourTime) {
  EXPECT_EQ(zeph::clockDateText(rt::dayNumber(2026, 3, 15)), "03/15/26");
  EXPECT_EQ(zeph::clockDateText(rt::dayNumber(1999, 12, 31)), "12/31/99");
  struct Case { int h, m; const char* text; } cases[] = {
      {0, 0, "12:00AM"},  {0, 59, "12:59AM"}, {9, 5, " 9:05AM"},  {11, 59, "11:59AM"},
      {12, 0, "12:00PM"}, {13, 1, " 1:01PM"}, {22, 30, "10:30PM"}, {23, 59, "11:59PM"},
  };
  for (const auto& c : cases) EXPECT_EQ(zeph::clockTimeText(timeOf(c.h, c.m)), c.text) << c.h << ":" << c.m;
}

TEST(ClockTexts, MemoryFigureInFixedDigitsWithTrimmedSuffix) {
  EXPECT_EQ(zeph::clockMemoryText(312 * 1024 + 1023, 1024, "K Free", 3), "312K Free");
  EXPECT_EQ(zeph::clockMemoryText(5 * 1024, 1024, "K Free", 3), "  5K Free");
  EXPECT_EQ(zeph::clockMemoryText(5 * 1024, 1024, "K     ", 3), "  5K");
  EXPECT_EQ(zeph::clockMemoryText(123456 * 1024LL, 1024, "K Free", 3), "123456K Free");
  EXPECT_EQ(zeph::clockMemoryText(42, 0, "B", 4), "  42B");       // a unit below 1 counts as 1
  EXPECT_EQ(zeph::clockMemoryText(-5, 1024, "K Free", 3), "  0K Free");
}

// The figure's unit grows until the digits of the machine's memory and the
// suffix fit the room (11 columns from column 68, pads aside).
TEST(ClockTexts, MemoryUnitGrowsUntilTheFigureFitsItsRoom) {
  constexpr int64_t K = 1024, M = K * K, G = M * K;
  struct Case {
    int64_t total;
    std::string_view suffix;
    int64_t unit;
    const char* shownSuffix;
    int digits;
  } cases[] = {
      {640 * K, "K Free", K, "K Free", 3},         // a DOS machine: as the figure always was
      {4000 * K, "K Free", K, "K Free", 4},
      {512 * M, "K Free", M, "M Free", 3},         // 524288K would need 12 columns
      {23 * G, "K Free", M, "M Free", 5},          // 23552M
      {128 * G, "K Free", G, "G Free", 3},         // 131072M is one digit too many
      {9000 * G, "K Free", G, "G Free", 4},
      {900000 * G, "K Free", G, "G Free", 6},      // no unit after G: as many digits as it takes
      {23 * G, "B     ", K, "B", 8},               // a suffix without a unit letter keeps its unit
      {0, "K Free", K, "K Free", 3},
  };
  for (const Case& c : cases) {
    const zeph::MemoryScale s = zeph::memoryScale(c.total, 1024, c.suffix, 11);
    EXPECT_EQ(s.unit, c.unit) << c.total;
    EXPECT_EQ(s.suffix, c.shownSuffix) << c.total;
    EXPECT_EQ(s.digits, c.digits) << c.total;
  }
  EXPECT_EQ(zeph::clockMemoryText(21 * G + 900 * M, M, "M Free", 5), "22404M Free");
}

TEST(ClockTexts, TextsStayOnTheScreen) {
  EXPECT_EQ(zeph::clampedColumn(68, 11), 68);
  EXPECT_EQ(zeph::clampedColumn(68, 13), 68);   // ends exactly at column 80
  EXPECT_EQ(zeph::clampedColumn(68, 16), 65);
  EXPECT_EQ(zeph::clampedColumn(3, 100), 1);
}

class ClockDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGlobals();
    hs = &rt::installHeadlessScreen();
  }
  void TearDown() override { resetGlobals(); }
  std::string row(int r) {
    rt::screen().flush();
    return hs->rowText(r);
  }
  rt::HeadlessScreen* hs = nullptr;
};

TEST_F(ClockDisplay, AsShippedOnlyFreeMemoryAtRowOneColumn68WhiteOnMagenta) {
  CLOCK_();
  const std::string top = row(1);
  // " 312K Free " with the figure in this machine's digits and unit, from column
  // 68 and never past column 80, whatever the machine's memory.
  const zeph::MemoryScale scale = zeph::memoryScale(zeph::totalMemory(), 1024, "K Free", 11);
  const int length = 2 + scale.digits + 6;
  const int start = 68;
  EXPECT_LE(start + length - 1, 80) << "[" << top << "]";
  const std::string shown = top.substr(static_cast<size_t>(start - 1));
  EXPECT_TRUE(std::regex_match(shown, std::regex(" +[0-9]+[KMG] Free *"))) << "[" << top << "]";
  EXPECT_EQ(shown.substr(static_cast<size_t>(length - 7), 7), scale.suffix + " ");
  for (int col = 1; col <= 80; ++col) {
    const bool inside = col >= start && col < start + length;
    EXPECT_EQ(hs->back(1, col), inside ? 5 : 0) << col;
    if (inside) {
      EXPECT_EQ(hs->fore(1, col), 15) << col;
    }
  }
  EXPECT_EQ(row(25), std::string(80, ' '));
  EXPECT_EQ(rt::screen().hue(), 0x07);
}

TEST_F(ClockDisplay, AllSwitchesOffDrawsNothingAndKeepsTheColour) {
  Clock.DateOn = Clock.TimeOn = Clock.PathOn = Clock.MemoryOn = 0;
  rt::screen().setHue(14, 2);
  const uint8_t hue = rt::screen().hue();
  CLOCK_();
  rt::screen().flush();
  for (int r = 1; r <= rt::kRows; ++r) EXPECT_EQ(hs->rowText(r), std::string(80, ' ')) << r;
  EXPECT_EQ(rt::screen().hue(), hue);
}

TEST_F(ClockDisplay, EveryDisplayAtItsPlaceInItsColoursAndTheCallersColourKept) {
  Clock.DateOn = Clock.TimeOn = Clock.PathOn = 1;
  Clock.DateFore = 14, Clock.DateBack = 1;
  Clock.PadLeft = "[";
  Clock.PadRight = "]";
  rt::screen().setHue(16 + 3, 4);   // a blinking colour of the procedure underneath
  const uint8_t hue = rt::screen().hue();
  IDLE_();
  EXPECT_EQ(rt::screen().hue(), hue);
  const std::string top = row(1);
  EXPECT_TRUE(std::regex_match(top.substr(2, 10), std::regex(R"(\[\d\d/\d\d/\d\d\])"))) << top;
  EXPECT_EQ(hs->fore(1, 3), 14);
  EXPECT_EQ(hs->back(1, 3), 1);
  // Time at 70 and memory at 68 overlap: memory is drawn last and wins where
  // they meet, as the displays are drawn in order.
  EXPECT_TRUE(std::regex_search(top, std::regex(R"(\[ *\d+[KMG] Free\] *$)"))) << top;
  EXPECT_EQ(row(25).substr(2, 1), "[");
}

TEST_F(ClockDisplay, PathFollowsTheCurrentDirectory) {
  Clock.MemoryOn = 0;
  Clock.PathOn = 1;
  const auto before = std::filesystem::current_path();
  const auto dir = std::filesystem::temp_directory_path() / ("zeph-clock-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  CLOCK_();
  EXPECT_NE(row(25).find(before.string()), std::string::npos) << row(25);
  std::filesystem::current_path(dir);
  CLOCK_();
  const std::string after = row(25);
  std::filesystem::current_path(before);
  std::filesystem::remove(dir);
  EXPECT_EQ(after.substr(2, dir.string().size() + 2), " " + dir.string() + " ");
}

}  // namespace
