#include "services/alerts.h"

#include <gtest/gtest.h>

#include "runtime/accept.h"
#include "runtime/keys.h"
#include "services/globals.h"
#include "support/frame_fixture.h"

namespace {

using namespace rt::key;

// Every key from 0 to 4000 alerted or not, against a list of alerted ranges.
void expectExactly(const std::vector<std::pair<int, int>>& ranges, const char* what) {
  for (int k = 0; k <= 4000; ++k) {
    bool want = false;
    for (auto [a, b] : ranges) want = want || (k >= a && k <= b);
    EXPECT_EQ(rt::isAlerted(k), want) << what << ": key " << k;
  }
}

class AlertsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    rt::resetInputState();
  }
};

TEST_F(AlertsTest, TableKeySets) {
  rt::alert('a');  // cleared first
  TABLEALERT_(0);
  expectExactly({{258, 260}, {263, 267}, {270, 3596}}, "table");
  TABLEALERT_(1);
  expectExactly({{258, 260}, {262, 267}, {269, 3596}}, "table up/down");
}

TEST_F(AlertsTest, FormKeySets) {
  FORMALERT_(0, 0);
  expectExactly({{273, 282}, {284, 284}, {288, 288}, {290, 603}, {605, 3596}}, "form");
  FORMALERT_(1, 0);
  expectExactly({{262, 262}, {273, 282}, {284, 284}, {288, 288}, {290, 603}, {605, 3596}}, "up");
  FORMALERT_(0, 1);
  expectExactly({{259, 259}, {273, 282}, {284, 284}, {288, 288}, {290, 603}, {605, 3596}}, "tab");
  EXPECT_TRUE(rt::isAlerted(ShiftTab));
}

TEST_F(AlertsTest, MenuKeySets) {
  MENUALERT_(0);
  expectExactly({{258, 258}, {260, 260}, {263, 264}, {267, 267}, {270, 275}, {277, 3596}}, "menu");
  MENUALERT_(1);
  expectExactly({{258, 258}, {260, 260}, {263, 267}, {270, 275}, {277, 3596}}, "menu left/right");
}

TEST_F(AlertsTest, ExtrakeysSubstitutesAndUndoesTheAliasesInForce) {
  EXTRAKEYS_(Keys.AcceptAlias, Keys.RejectAlias, Keys.EscAlias);
  keys({F(10), Esc, KeypadStar, 'a'});
  EXPECT_EQ(rt::keyboard().ask(), 280);
  EXPECT_EQ(rt::keyboard().ask(), 279);
  EXPECT_EQ(rt::keyboard().ask(), Esc);  // keypad "*" gives the field-by-field Esc
  EXPECT_EQ(rt::keyboard().ask(), 'a');

  EXTRAKEYS_(F(9));  // a new accept alias replaces F10; the others stay
  EXPECT_EQ(Keys.AcceptInForce, F(9));
  keys({F(10), F(9), Esc});
  EXPECT_EQ(rt::keyboard().ask(), F(10));
  EXPECT_EQ(rt::keyboard().ask(), 280);
  EXPECT_EQ(rt::keyboard().ask(), 279);

  EXTRAKEYS_(std::nullopt, 0);  // no reject alias any more
  EXPECT_EQ(Keys.RejectInForce, 0);
  keys({Esc});
  EXPECT_EQ(rt::keyboard().ask(), Esc);
}

class HotstopTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    rt::resetInputState();
    for (int i = 0; i < 5; ++i) form.addInvisible();
  }
  void acceptUntil(int field) {
    do form.accept();
    while (form.field() != field);
  }
  rt::ScreenForm form;
};

TEST_F(HotstopTest, StopsOnceOnItsField) {
  Mem.HotStop = 3;
  acceptUntil(2);
  HOTSTOP_(form);  // moving forward towards it: nothing yet
  EXPECT_EQ(Mem.HotStop, 3);
  EXPECT_EQ(form.nextField(), 3);
  acceptUntil(3);
  HOTSTOP_(form);
  EXPECT_EQ(form.nextField(), 3);
  EXPECT_EQ(Mem.HotStop, 0);
  HOTSTOP_(form);  // spent
  form.accept();
  EXPECT_EQ(form.field(), 3);
  EXPECT_EQ(form.nextField(), 4);
}

TEST_F(HotstopTest, BeyondItGoesBack) {
  Mem.HotStop = 2;
  acceptUntil(4);
  HOTSTOP_(form);
  EXPECT_EQ(form.nextField(), 2);
  EXPECT_EQ(Mem.HotStop, 0);
}

TEST_F(HotstopTest, MovingBackGivesItUp) {
  Mem.HotStop = 4;
  acceptUntil(2);
  form.select(1);
  HOTSTOP_(form);
  EXPECT_EQ(form.nextField(), 1);
  EXPECT_EQ(Mem.HotStop, 0);
}

}  // namespace
