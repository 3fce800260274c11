#include "services/messages.h"

#include <gtest/gtest.h>

#include <array>

#include "runtime/accept.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "services/justify.h"
#include "support/frame_fixture.h"

namespace {

class MessagesTest : public FrameTest {};

TEST(Justify, PlacesTheTrimmedTextInItsWidth) {
  struct Case {
    const char* text;
    const char* how;
    size_t width;
    const char* out;
  };
  const Case cases[] = {
      {"  abc ", "L", 7, "abc    "},
      {"  abc ", "C", 7, "  abc  "},
      {"abcd", "C", 7, " abcd  "},  // the odd blank goes to the right
      {"abc  ", "R", 7, "    abc"},
      {" abc", "X", 7, " abc   "},  // unknown: as it stands
      {"abcdefghij", "L", 4, "abcd"},
      {"", "C", 3, "   "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(justifyText(c.text, c.how, c.width), c.out) << c.text << "/" << c.how;
}

TEST_F(MessagesTest, SetmessageWritesTheWholeStatusRowInItsColours) {
  rt::screen().show(25, 1, std::string(80, 'z'));
  rt::screen().setHue(14, 1);
  SETMESSAGE_("Building Index");
  EXPECT_EQ(row(25), std::string(33, ' ') + "Building Index" + std::string(33, ' '));
  EXPECT_EQ(headless().attr(25, 1), rt::attr(0, 7));
  EXPECT_EQ(headless().attr(25, 80), rt::attr(0, 7));
  EXPECT_EQ(rt::screen().hue(), rt::attr(14, 1));  // the current colour is left alone
  EXPECT_EQ(beeps(), 0);

  SETMESSAGE_("right", "R", 1, 31, 4);
  EXPECT_EQ(textAt(25, 76, 5), "right");
  EXPECT_TRUE(headless().blinking(25, 76));
  EXPECT_EQ(headless().fore(25, 76), 15);
  EXPECT_EQ(headless().back(25, 76), 4);
  EXPECT_EQ(beeps(), 1);

  SETMESSAGE_();
  EXPECT_EQ(row(25), std::string(80, ' '));
}

TEST_F(MessagesTest, StatusLinesNestAndGiveBackWhatTheyCovered) {
  rt::screen().show(25, 1, "underneath");
  openStatusLine();
  EXPECT_TRUE(statusLineOpen());
  EXPECT_EQ(row(25), std::string(80, ' '));
  EXPECT_EQ(headless().attr(25, 40), rt::attr(0, 7));
  SETMESSAGE_("outer pass", "L");
  openStatusLine();
  SETMESSAGE_("inner", "L");
  EXPECT_EQ(textAt(25, 1, 5), "inner");
  closeStatusLine();
  EXPECT_EQ(textAt(25, 1, 10), "outer pass");
  closeStatusLine();
  EXPECT_FALSE(statusLineOpen());
  EXPECT_EQ(textAt(25, 1, 10), "underneath");
  closeStatusLine();  // nothing open: nothing happens
  EXPECT_EQ(textAt(25, 1, 10), "underneath");
}

TEST_F(MessagesTest, PausemsgWaitsForAKeyWithTheDisplaysOffAndRestoresThem) {
  Clock.DateOn = 1;
  Clock.MemoryOn = 1;
  int idleRuns = 0;
  std::array<uint8_t, 4> seenByIdle{};
  rt::keyboard().setIdle(
      [&] {
        ++idleRuns;
        seenByIdle = {Clock.DateOn, Clock.TimeOn, Clock.PathOn, Clock.MemoryOn};
      },
      1);
  std::string shownWhileWaiting;
  keys({0, 'q'});  // one idle interval, then a key
  rt::screen().show(25, 1, "before");
  PAUSEMSG_("Printing stopped");
  EXPECT_EQ(idleRuns, 1);
  EXPECT_EQ(seenByIdle, (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(Clock.DateOn, 1);
  EXPECT_EQ(Clock.TimeOn, 0);
  EXPECT_EQ(Clock.MemoryOn, 1);
  EXPECT_EQ(rt::keycode(), 'q');
  EXPECT_EQ(textAt(25, 1, 6), "before");  // the status window is gone again
  EXPECT_EQ(beeps(), 1);                  // Msg.PauseBeep
  EXPECT_FALSE(statusLineOpen());
}

TEST_F(MessagesTest, PausemsgShowsItsMessageOnTheStatusLine) {
  std::string seen;
  rt::keyboard().setIdle([&] { seen = rt::screen().rowText(25); }, 1);
  keys({0, rt::key::Enter});
  NORECS();
  EXPECT_EQ(seen, justifyText("There are no records available", "C", 80));
}

}  // namespace
