#include "services/globals.h"

#include <gtest/gtest.h>

namespace {

// A few initial values from every group, as the procedures rely on them, and
// resetGlobals bringing back what a test (or a procedure) changed.
TEST(Globals, InitialValuesAndResetRestoresThem) {
  auto expectInitial = [] {
    EXPECT_EQ(Mem.CreatePolicy, 1);
    EXPECT_EQ(Mem.CloseAfterCheck, 1);
    EXPECT_EQ(Mem.OpenAllAtStart, 0);
    EXPECT_EQ(Mem.Security, 0);
    EXPECT_EQ(Mem.LogonTries, 3);
    EXPECT_EQ(Mem.IdleOn, 1);
    EXPECT_EQ(Mem.Action, 0);
    EXPECT_EQ(Mem.Message, "");
    EXPECT_EQ(Browse.InsertKey, 271);
    EXPECT_EQ(Browse.MultiAddKey, 589);
    EXPECT_EQ(Browse.CopyKey, 579);
    EXPECT_EQ(Browse.EmptyMode, "S");
    EXPECT_EQ(Browse.LocateContext, 3);
    EXPECT_EQ(Browse.UpMark, "\x18");
    EXPECT_EQ(Form.AskOnAbandon, 1);
    EXPECT_EQ(Form.ConfirmDelete, 0);
    EXPECT_EQ(Menu.RejectLeaves, 1);
    EXPECT_EQ(Menu.AfterChoice, 0);
    EXPECT_EQ(Access.TableEntry, 0);
    EXPECT_EQ(Msg.Justify, "C");
    EXPECT_EQ(Msg.AlarmFore, 31);
    EXPECT_EQ(Keys.AcceptAlias, 2058);
    EXPECT_EQ(Keys.RejectAlias, 256);
    EXPECT_EQ(Keys.EscAlias, 260);
    EXPECT_EQ(Clock.MemoryOn, 1);
    EXPECT_EQ(Clock.MemoryCol, 68);
    EXPECT_EQ(Clock.TimeCol, 70);
    EXPECT_EQ(Clock.PathRow, 25);
    EXPECT_EQ(Clock.MemorySuffix, "K Free");
    EXPECT_EQ(Rpt.PrnCtlSize, 606);
    EXPECT_EQ(Rpt.AskPrinter, 1);
    EXPECT_EQ(Tag.FileName, "TagFile_.DAT");
    EXPECT_EQ(Tag.Mode, "");
    EXPECT_EQ(Tag.Mark, "\xFB");
    EXPECT_EQ(Tag.TagAllKey, 1108);
    EXPECT_EQ(AcceptKey, 280);
    EXPECT_EQ(RejectKey, 279);
#ifdef ZEPH_MULTI_USER
    EXPECT_EQ(sSingleMulti, "M");
#else
    EXPECT_EQ(sSingleMulti, "S");
#endif
  };
  resetGlobals();
  expectInitial();
  Mem.CreatePolicy = 0;
  Mem.Action = 3;
  Mem.Message = "Changed";
  Browse.EmptyMode = "M";
  Form.WrapToFirst = 1;
  Menu.AfterChoice = -1;
  Access.Delete = 9;
  Msg.Justify = "L";
  Keys.AcceptInForce = 2058;
  Clock.MemoryOn = 0;
  Rpt.PrinterName = "Laser";
  Tag.Mode = "S";
  sSingleMulti = "X";
  AcceptKey = 1;
  RejectKey = 2;
  resetGlobals();
  expectInitial();
  EXPECT_EQ(Form.WrapToFirst, 0);
  EXPECT_EQ(Access.Delete, 0);
  EXPECT_EQ(Keys.AcceptInForce, 0);
  EXPECT_EQ(Rpt.PrinterName, "");
}

}  // namespace
