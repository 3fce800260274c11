/*
 * Drives the question windows with scripted keys and compares their answers, their look and the
 * key code they leave behind. Because a window is gone once its procedure returns, the tests look
 * at it from the keyboard's idle hook: a 0 in the script gives one idle interval with the window
 * open, and the keys after it answer the question. The remaining tests cover the empty-table
 * question on a form, the peek at typed keys and the action message texts, which need no idle hook
 * unless a window has to be read.
 */
#include "services/prompts.h"

#include <gtest/gtest.h>

#include "runtime/accept.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "services/alerts.h"
#include "services/justify.h"
#include "support/frame_fixture.h"

namespace {

using namespace rt::key;

class PromptsTest : public FrameTest {
 protected:
  // The base set-up comes first, since it installs the screen and the scripted keyboard; the input
  // state is then reset on top of them.
  void SetUp() override {
    FrameTest::SetUp();
    rt::resetInputState();
  }
  // Where the question window stood while it waited: its top-left corner and
  // width, found by its double frame, and its message row.
  struct Seen {
    // A width of 0 means that no window has been seen yet.
    int row = 0, col = 0, width = 0;
    std::string messageRow;  // the window's second row, as code page 437 bytes
  };
  // Records the screen during the first idle interval of the script.
  Seen* watchWindow() {
    rt::keyboard().setIdle(
        [this] {
          // Keeps the first sighting. A test that watches several windows must therefore empty
          // seen_ before each one, or it would go on reading the first.
          if (seen_.width) return;
          for (int r = 1; r <= 25 && !seen_.width; ++r)
            for (int c = 1; c <= 80; ++c)
              if (rt::screen().cell(r, c).ch == 0xC9) {  // ╔
                // Walks right to the closing corner. Both corners count in the width: a frame from
                // column 23 to column 58 gives 58 - 23 + 1 = 36.
                int e = c + 1;
                while (e <= 80 && rt::screen().cell(r, e).ch != 0xBB) ++e;  // ╗
                std::string raw;
                for (int k = c; k <= e; ++k) raw += static_cast<char>(rt::screen().cell(r + 1, k).ch);
                seen_ = {r, c, e - c + 1, raw};
                break;
              }
        },
        1);
    return &seen_;
  }
  Seen seen_;
};

TEST_F(PromptsTest, PauseynWindowWidthFollowsTheMessageLength) {
  struct Case {
    size_t length;
    int width;
  };
  // The pairs sit on both sides of each step: a message of up to 30 characters gets 36 columns, up
  // to 40 gets 46, up to 60 gets 66, and from 61 the window takes all 80.
  const Case cases[] = {{1, 36}, {30, 36}, {31, 46}, {40, 46}, {41, 66}, {60, 66}, {61, 80}, {80, 80}};
  for (const Case& c : cases) {
    seen_ = {};
    Seen* seen = watchWindow();
    keys({0, Enter});
    const std::string message(c.length, 'm');
    PAUSEYN_("  " + message + "  ");  // blanks around do not count
    EXPECT_EQ(seen->width, c.width) << "message of " << c.length;
  }
}

TEST_F(PromptsTest, PauseynShowsTheMessageJustifiedAndTheChoices) {
  Seen* seen = watchWindow();
  keys({0, Enter});
  // Dots across a whole row make it visible if the closing window failed to put back what it
  // covered.
  rt::screen().show(10, 1, std::string(80, '.'));
  const std::string before = screenText();
  PAUSEYN_("Run Report Again?", "L", 1);
  ASSERT_EQ(seen->width, 36);
  // The window is 36 wide, so offset 3 skips the left frame and two more cells; the 30 characters
  // of the message follow and 3 cells remain on the right.
  EXPECT_EQ(seen->messageRow.substr(3, 30), justifyText("Run Report Again?", "L", 30));
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(screenText(), before);  // closed again
  EXPECT_EQ(rt::keycode(), 0);      // the key code is cleared
}

TEST_F(PromptsTest, PauseynAnswers) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    const char* answer;  // the default answer
    const char* result;
  };
  const Case cases[] = {
      {"Enter on the default", {Enter}, "Y", "Y"},
      {"default No", {Enter}, "N", "N"},
      {"Right then Enter", {Right, Enter}, "Y", "N"},
      {"a letter answers at once", {'n'}, "Y", "N"},
      {"capital letter, other default", {'Y'}, "N", "Y"},
      {"AcceptKey takes the bar", {280}, "Y", "Y"},
      {"moved bar and AcceptKey", {Right, 280}, "Y", "N"},
      {"RejectKey", {279}, "Y", ""},
      {"Esc back to the leading field", {Esc}, "Y", ""},
      {"Up moves the bar too", {Up, Enter}, "Y", "N"},
      {"Left wraps", {Left, Left, Enter}, "Y", "Y"},
  };
  for (const Case& c : cases) {
    for (int k : c.keys) keys({k});
    EXPECT_EQ(PAUSEYN_("Delete it?", "C", 0, c.answer), c.result) << c.what;
    // No key may be left over, which proves that the answer came from the last key of the case and
    // not from an earlier one.
    EXPECT_FALSE(keysLeft()) << c.what;
    rt::keyboard().clearTypeAhead();
  }
}

TEST_F(PromptsTest, PauseynIsNotAnsweredByTheKeyThatCalledIt) {
  // A key code left from before the call must not count as the answer; the window has to wait for
  // the scripted Enter and return the default.
  rt::setKeycode(279);  // the caller's RejectKey
  keys({Enter});
  EXPECT_EQ(PAUSEYN_("Save?"), "Y");
  rt::setKeycode(Esc);
  keys({Enter});
  EXPECT_EQ(PAUSEYN_("Save?"), "Y");
}

TEST_F(PromptsTest, EscAfterTheStartUpSubstitutionRefuses) {
  // With the substitutions switched on, Esc still refuses and F10 accepts. The fixture's TearDown
  // switches them off again.
  EXTRAKEYS_(Keys.AcceptAlias, Keys.RejectAlias, Keys.EscAlias);
  keys({Esc});
  EXPECT_EQ(PAUSEYN_("Save?"), "");
  keys({rt::key::F(10)});
  EXPECT_EQ(PAUSEYN_("Save?"), "Y");
}

TEST_F(PromptsTest, AborteditynWindowAndAnswers) {
  std::string top, middle;
  int topLeft = 0, bottomRight = 0;
  rt::keyboard().setIdle(
      [&] {
        top = rt::screen().rowText(19);
        // Columns 27 to 56 are 30 cells: three buttons of 8 and two gaps of 3. The text is
        // appended, so the script may give only one idle interval here; a second would double it.
        for (int c = 27; c <= 56; ++c) middle += static_cast<char>(rt::screen().cell(22, c).ch);
        topLeft = rt::screen().cell(19, 23).ch;
        bottomRight = rt::screen().cell(25, 60).ch;
      },
      1);
  keys({0, Enter});
  EXPECT_EQ(ABORTEDITYN_(), "Y");
  EXPECT_EQ(topLeft, 0xC9);      // ╔ at row 19, column 23
  EXPECT_EQ(bottomRight, 0xBC);  // ╝ at row 25, column 60: 7 rows by 38 columns
  EXPECT_NE(top.find("Save Changes?"), std::string::npos);
  EXPECT_EQ(middle, "  Yes   " "   " "   No   " "   " " Cancel ");
  EXPECT_EQ(rt::screen().cell(19, 23).ch, ' ');  // closed again

  struct Case {
    std::vector<int> keys;
    const char* result;
  };
  const Case cases[] = {
      {{Right, Enter}, "N"},
      {{Right, Right, Enter}, ""},  // Cancel
      {{'c'}, ""},  // each letter answers at once
      {{'n'}, "N"},
      {{Right, 'Y'}, "Y"},
      {{279}, ""},
      {{Esc}, ""},
  };
  for (const Case& c : cases) {
    // These scripts hold no 0, so the hook above gets no idle interval from them.
    for (int k : c.keys) keys({k});
    EXPECT_EQ(ABORTEDITYN_(), c.result);
    EXPECT_FALSE(keysLeft());
  }
  // The key code is left for the form to read.
  keys({Enter});
  ABORTEDITYN_();
  EXPECT_EQ(rt::keycode(), Enter);
}

TEST_F(PromptsTest, ChkaddemptyWithoutAskingGoesOn) {
  rt::ScreenForm form;
  form.addInvisible();
  form.addInvisible();
  form.addInvisible();
  // Starts at 1 to show that the call leaves it alone when it does not ask.
  int32_t hasRecords = 1;
  const std::string before = screenText();
  EXPECT_EQ(CHKADDEMPTY_(form, 0, hasRecords), 1);
  EXPECT_EQ(hasRecords, 1);
  EXPECT_EQ(screenText(), before);
}

TEST_F(PromptsTest, ChkaddemptyNoLeavesThroughTheLeavingField) {
  rt::ScreenForm form;
  form.addInvisible();
  form.addInvisible();
  form.addPause({.row = 1, .col = 1, .text = "list", .help = {}, .attr = -1});
  // One key serves the three accept calls: the invisible fields pass without one and the pause
  // takes the 'x'. The form then stands on field 3.
  keys({'x'});
  form.accept();
  form.accept();
  form.accept();
  ASSERT_EQ(form.field(), 3);

  std::string question;
  rt::keyboard().setIdle(
      [&] {
        for (int r = 1; r <= 25; ++r) question += rt::screen().rowText(r);
      },
      1);
  int32_t hasRecords = 1;
  // The 0 lets the hook read the question, Right moves the bar from Yes to No, and Enter answers.
  // No gives 0, clears hasRecords and sends the form to field 1.
  keys({0, Right, Enter});
  EXPECT_EQ(CHKADDEMPTY_(form, 1, hasRecords), 0);
  EXPECT_NE(question.find("This Table is empty.  Do you wish to add a record?"), std::string::npos);
  EXPECT_EQ(hasRecords, 0);
  EXPECT_EQ(form.nextField(), 1);

  hasRecords = 1;
  // Enter alone takes the default, Yes: the call gives 1 and hasRecords keeps its value.
  keys({Enter});
  EXPECT_EQ(CHKADDEMPTY_(form, 1, hasRecords), 1);
  EXPECT_EQ(hasRecords, 1);
}

TEST_F(PromptsTest, LocatebreakPeeksAtTypedKeysOnly) {
  struct Case {
    int64_t active;
    int waiting;  // 0: none
    uint8_t result;
  };
  // The result is 1 only when active is not zero and the waiting key is a character or Backspace.
  // Any nonzero value counts as active, as the 7 shows, but the result is still 1.
  const Case cases[] = {
      {0, 'a', 0}, {1, 'a', 1}, {7, ' ', 1}, {1, 254, 1}, {1, Backspace, 1},
      {1, Enter, 0}, {1, Down, 0}, {1, 0, 0}, {0, Backspace, 0},
  };
  for (const Case& c : cases) {
    if (c.waiting) keys({c.waiting});
    EXPECT_EQ(LOCATEBREAK_(c.active), c.result) << c.waiting;
    if (c.waiting) {
      // Reading the key proves that it was still waiting, and also removes it so that the next
      // case starts with none.
      EXPECT_EQ(rt::keyboard().ask(), c.waiting);  // it was not taken
    }
  }
}

TEST_F(PromptsTest, ActionmsgTextsAndJustification) {
  struct Case {
    int16_t action;
    const char* justify;
    std::string result;
  };
  // The text is set in 30 columns. "Press Enter to Delete" has 21 characters, so "R" puts 9 blanks
  // before it. "Press <Enter> to Continue" has 25, so centring splits the 5 spare blanks into 2
  // and 3. An unknown justification such as "?" sets it left, and the actions 0 and 7 give only
  // blanks.
  const Case cases[] = {
      {1, "C", justifyText("Record will be Added", "C", 30)},
      {2, "L", justifyText("Record will be Changed", "L", 30)},
      {3, "R", std::string(9, ' ') + "Press Enter to Delete"},
      {4, "C", "  Press <Enter> to Continue   "},
      {4, "?", "Press <Enter> to Continue     "},
      {0, "C", std::string(30, ' ')},
      {7, "C", std::string(30, ' ')},
  };
  for (const Case& c : cases) {
    Mem.Action = c.action;
    Msg.ActionJustify = c.justify;
    EXPECT_EQ(ACTIONMSG_(), c.result) << c.action << c.justify;
  }
}

}  // namespace
