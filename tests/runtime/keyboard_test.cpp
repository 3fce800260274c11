// The keyboard over a scripted source: order of keys, peeking, pushing behind what
// is typed, substitution, and the idle procedure (only while waiting).
#include <gtest/gtest.h>

#include <vector>

#include "runtime/headless_screen.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"

namespace rt {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void script(std::deque<int> keys) {
    auto src = std::make_unique<ScriptedKeys>(std::move(keys));
    scripted = src.get();
    kb.setSource(std::move(src));
  }
  std::vector<int> askAll(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(kb.ask());
    return out;
  }
  Keyboard kb;
  ScriptedKeys* scripted = nullptr;
};

TEST_F(KeyboardTest, AskTakesKeysInOrderAndThrowsWhenTheScriptRunsOut) {
  script({'a', key::Enter, key::F(10)});
  EXPECT_EQ(askAll(3), (std::vector<int>{'a', key::Enter, key::F(10)}));
  EXPECT_THROW(kb.ask(), ScriptExhausted);
  EXPECT_EQ(kb.peek(), 0);  // a look never waits, so it never runs out
}

TEST_F(KeyboardTest, PeekShowsTheNextKeyWithoutTakingItAndStopsAtAPause) {
  script({'x', 0, 'y'});
  EXPECT_EQ(kb.peek(), 'x');
  EXPECT_EQ(kb.peek(), 'x');
  EXPECT_EQ(kb.ask(), 'x');
  EXPECT_EQ(kb.peek(), 0);  // nothing typed ahead beyond the pause
  EXPECT_EQ(kb.ask(), 'y');  // no idle procedure: the pause just passes
}

TEST_F(KeyboardTest, PushedKeysComeAfterTheKeysAlreadyTyped) {
  script({'a', 'b', 0, 'c'});
  kb.push(key::Down);
  EXPECT_EQ(askAll(4), (std::vector<int>{'a', 'b', key::Down, 'c'}));
  kb.push('z');
  kb.clearTypeAhead();
  EXPECT_EQ(kb.peek(), 0);
}

TEST_F(KeyboardTest, SubstitutionAppliesToTypedKeysAsTheyAreRead) {
  script({key::F(10), key::Esc, 0, key::Esc, key::F(10)});
  kb.substitute(key::F(10), key::CtrlEnter);
  kb.substitute(key::Esc, key::CtrlEsc);
  kb.push(key::Esc);  // put in by the program: delivered as given
  EXPECT_EQ(askAll(3), (std::vector<int>{key::CtrlEnter, key::CtrlEsc, key::Esc}));
  kb.removeSubstitution(key::Esc);
  kb.removeSubstitution(key::F(10));
  EXPECT_EQ(askAll(2), (std::vector<int>{key::Esc, key::F(10)}));
}

TEST_F(KeyboardTest, IdleRunsOncePerIdleIntervalWhileWaitingOnly) {
  script({0, 0, 'a', 0, 'b'});
  int runs = 0;
  kb.setIdle([&] { ++runs; }, 1);
  EXPECT_EQ(kb.peek(), 0);  // looking is not waiting
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(kb.ask(), 'a');
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(kb.ask(), 'b');
  EXPECT_EQ(runs, 3);
  kb.setIdle(nullptr, 1);
  script({0, 'c'});
  EXPECT_EQ(kb.ask(), 'c');
  EXPECT_EQ(runs, 3);
}

TEST_F(KeyboardTest, TheIdleProcedureCannotTakeKeys) {
  script({0, 'a'});
  int seen = -1;
  bool flagged = false;
  kb.setIdle([&] { seen = kb.ask(); flagged = kb.inIdle(); }, 1);
  EXPECT_EQ(kb.ask(), 'a');
  EXPECT_EQ(seen, 0);
  EXPECT_TRUE(flagged);
  EXPECT_FALSE(kb.inIdle());
}

TEST_F(KeyboardTest, TheScreenIsFlushedBeforeWaiting) {
  HeadlessScreen& hs = installHeadlessScreen();
  script({0, 'k'});
  kb.setIdle([&] { screen().show(1, 1, "tick"); }, 1);
  screen().show(2, 1, "drawn");
  EXPECT_EQ(hs.textAt(2, 1, 5), "     ");
  kb.ask();
  EXPECT_EQ(hs.textAt(2, 1, 5), "drawn");
  EXPECT_EQ(hs.textAt(1, 1, 4), "tick");  // what the idle procedure drew is shown too
}

}  // namespace
}  // namespace rt
