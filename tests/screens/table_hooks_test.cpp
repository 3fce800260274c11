// What a table description can say beyond the vendor tables, each on the test
// layout of table_fixture.h: several files opened in order, the hooks at their
// moments and what the engine does with the Change they return, columns of
// related records, column rules in the list's frame, and a numeric locator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/keys.h"
#include "screens/table.h"
#include "services/globals.h"
#include "support/screen_data.h"
#include "table_fixture.h"
#include "support/test_storage.h"

namespace {

using namespace table_test;
using screens::Change;

constexpr int kNameCol = 7;   // a second column: the vendor's name (not a key field)

// The name column makes every line read its record, so a redraw shows changes.
void withNameColumn(screens::TableDesc& d) {
  d.columns.push_back({.col = kNameCol, .field = VEN.NAME.index(), .picture = "@s5"});
}

std::string nameOn(const Snapshot& s, int line) { return rt::clip(s.at(kListRow + line - 1, kNameCol, 5)); }

TEST_F(TableEngine, ItsFilesOpenInOrderBeforeTheListsAndCloseAfterwardsLeavingTheCallersOpen) {
  twelve();
  for (const rt::FileDef* def : {&data::shipDef(), &data::taxcodeDef()})
    testdefs::removeStoredFile(*def);   // OPEN_ asks to create each, in turn
  NETCODE.open(rt::OpenMode::Shared);                 // the caller has this one open
  Mem.NetOpen = 1;
  desc.files = {{&SHIP, &Mem.ShipOpen, "SHIP"}, {&NETCODE, &Mem.NetOpen, "NETCODE"},
                {&TAXCODE, &Mem.TaxOpen, "TAXCODE"}};
  bool allOpen = false;
  desc.afterOpen = [&](screens::TableRun&) {
    allOpen = SHIP.isOpen() && TAXCODE.isOpen() && VENDORS.isOpen() && Mem.ShipOpen && Mem.TaxOpen;
    return Change::None;
  };
  keys({0, key::Enter, 0, key::Enter, kReject});
  run();
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_NE(snap(0).text.find("SHIP File not found!"), std::string::npos) << snap(0).text;
  EXPECT_NE(snap(1).text.find("TAXCODE File not found!"), std::string::npos) << snap(1).text;
  EXPECT_TRUE(allOpen);
  EXPECT_FALSE(SHIP.isOpen());
  EXPECT_FALSE(TAXCODE.isOpen());
  EXPECT_FALSE(VENDORS.isOpen());
  EXPECT_EQ(Mem.ShipOpen + Mem.TaxOpen + Mem.VendorsOpen, 0);
  EXPECT_TRUE(NETCODE.isOpen());   // not this table's to close
  EXPECT_EQ(Mem.NetOpen, 1);
  NETCODE.close();
}

// afterOpen computes a total once, refresh reads the highlighted vendor's
// shipper for the details, lineRefresh each line's shipper for a column, and
// onLeave gives the caller's SHIP buffer back.
TEST_F(TableEngine, HooksReadRelatedRecordsForTheLinesAndTheDetailsAndGiveTheCallersBufferBack) {
  addShip("UP", "Parcel");
  addShip("FX", "Freight");
  addVendor({.code = "AL", .ship = "UP", .due = 10});
  addVendor({.code = "BE", .ship = "FX", .due = 5.5});
  addVendor({.code = "CA", .due = 1});
  desc.files = {{&SHIP, &Mem.ShipOpen, "SHIP"}};
  const auto readShipper = [] {
    SHI.clear();
    SHI.CODE = VEN.SHIPMETHOD.get();
    SHIP.get(ShipRecord::SHIPCODE);
    if (rt::errorCode() != 0) {
      rt::clearError();
      SHI.clear();
    }
  };
  double total = 0;
  std::vector<int> linesRefreshed;
  bool shipOpenOnLeave = false;
  int windowsOnLeave = -1;
  desc.afterOpen = [&](screens::TableRun&) {
    for (VENDORS.set(VendorsRecord::VEND_KEY); (VENDORS.next(), rt::errorCode() == 0);) total += VEN.DUE;
    rt::clearError();
    return Change::None;
  };
  desc.lineRefresh = [&](screens::TableRun&, int line) {
    linesRefreshed.push_back(line);
    readShipper();
  };
  desc.refresh = [&](screens::TableRun&) {
    readShipper();
    return Change::None;
  };
  desc.onLeave = [&](screens::TableRun&) {   // after the window, before the files
    shipOpenOnLeave = SHIP.isOpen();
    windowsOnLeave = rt::screen().openWindowCount();
    SHI.clear();
    SHI.CODE = "ZZ";   // the caller's
  };
  desc.columns.push_back({.col = kNameCol, .picture = "@s5", .value = rt::Binding(SHI.SHIPPER)});
  desc.details = {{.row = 11, .col = 3, .picture = "@s10", .value = rt::Binding(SHI.SHIPPER)},
                  {.row = 12, .col = 3, .picture = "@n6.2", .value = rt::Binding(total)}};
  keys({0, key::Down, 0, kReject});
  run();
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_EQ(nameOn(snap(0), 1), "Parce") << snap(0).text;
  EXPECT_EQ(nameOn(snap(0), 2), "Freig");
  EXPECT_EQ(nameOn(snap(0), 3), "");
  EXPECT_EQ(rt::clip(snap(0).at(11, 3, 10)), "Parcel");
  EXPECT_EQ(rt::clip(snap(1).at(11, 3, 10)), "Freight");
  EXPECT_EQ(snap(0).at(12, 3, 6), " 16.50");
  EXPECT_EQ(linesRefreshed, (std::vector<int>{1, 2, 3}));   // once per line drawn
  EXPECT_TRUE(shipOpenOnLeave);
  EXPECT_EQ(windowsOnLeave, 0);
  EXPECT_FALSE(SHIP.isOpen());
  EXPECT_EQ(SHI.CODE.clip(), "ZZ");   // nothing after onLeave touched the buffer
}

// What the engine does with a hot key's Change: the procedure renames the
// highlighted vendor (line 2).
struct HotKeyCase {
  const char* name;
  Change change;
  std::string nameShown;   // on line 2 after the key ("": the table left)
  bool left;
  int action;              // Mem.Action on return
};

class TableHotKeyChange : public TableEngine, public ::testing::WithParamInterface<HotKeyCase> {};

TEST_P(TableHotKeyChange, IsActedOn) {
  const HotKeyCase& c = GetParam();
  addVendor({.code = "AL", .name = "Al"});
  addVendor({.code = "BE", .name = "Be"});
  withNameColumn(desc);
  desc.hotKeys = {{key::F(8), [&](screens::TableRun& run) {
                     EXPECT_EQ(run.line(), 2);
                     VEN.NAME = "Renamed";
                     VENDORS.put();
                     return c.change;
                   }}};
  Mem.Action = 4;
  VENDORS.get(int64_t{0});
  VEN.clear();
  keys({key::Down, key::F(8), 0, kReject});
  run();
  if (c.left) {
    EXPECT_TRUE(snaps().empty());
    EXPECT_TRUE(keysLeft());
  } else {
    ASSERT_EQ(snaps().size(), 1u);
    EXPECT_EQ(nameOn(snap(0), 2), c.nameShown) << snap(0).text;
  }
  EXPECT_EQ(Mem.Action, c.action);
  if (c.change == Change::Done) {
    EXPECT_EQ(VEN.CODE.clip(), "BE");   // the highlighted vendor is chosen
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TableHotKeyChange,
    ::testing::Values(HotKeyCase{"nothing", Change::None, "Be", false, 4},
                      HotKeyCase{"redraw", Change::Redraw, "Renam", false, 4},
                      HotKeyCase{"refill", Change::Refill, "Renam", false, 4},
                      HotKeyCase{"leave", Change::Leave, "", true, 4},
                      HotKeyCase{"done", Change::Done, "", true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// refresh runs every cycle; a Redraw it returns draws the lines again and it
// runs once more; Leave leaves.
TEST_F(TableEngine, RefreshRunsEveryCycleAndItsRedrawAndLeaveAreActedOn) {
  addVendor({.code = "AL", .name = "Al"});
  withNameColumn(desc);
  int calls = 0, callsAtFirstKey = 0, callsAtSecondKey = 0;
  bool renameNow = false, leaveNow = false;
  desc.refresh = [&](screens::TableRun&) {
    ++calls;
    if (renameNow) {   // another station renamed the vendor: draw the lines again
      renameNow = false;
      VEN.NAME = "New";
      VENDORS.put();
      return Change::Redraw;
    }
    return leaveNow ? Change::Leave : Change::None;
  };
  atNextIdle([&] {
    callsAtFirstKey = calls;
    renameNow = true;
  });
  atNextIdle([&] {
    callsAtSecondKey = calls;
    leaveNow = true;
  });
  keys({0, kNothing, 0, kNothing});
  run();
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_EQ(nameOn(snap(0), 1), "Al");
  EXPECT_EQ(nameOn(snap(1), 1), "New");
  EXPECT_GE(callsAtFirstKey, 1);
  EXPECT_EQ(callsAtSecondKey, callsAtFirstKey + 2);   // the redraw's cycle ran it twice
  EXPECT_EQ(calls, callsAtSecondKey + 1);             // the next cycle left
}

// Lines of several rows: each column on its own row of the line, the bar and
// scrolling by the whole line. A hot key's NextLine moves the bar on as Down
// does (scrolling at the page's end); a key that needs a record is not called
// for a record another station deleted, whose page is filled again instead.
TEST_F(TableEngine, SeveralRowLinesNextLineAndHotKeysThatNeedARecord) {
  sSingleMulti = "M";
  addVendor({.code = "AL", .name = "Al"});
  addVendor({.code = "BE", .name = "Be"});
  addVendor({.code = "CA", .name = "Ca"});
  desc.pageRows = 2;
  desc.lineHeight = 2;
  desc.upMarkRow = desc.downMarkRow = 0;
  desc.columns.push_back({.col = kCodeCol, .line = 2, .field = VEN.NAME.index(), .picture = "@s5"});
  std::vector<std::string> called;
  desc.hotKeys = {{key::F(8), [&](screens::TableRun&) {
                     called.push_back(VEN.CODE.clip());
                     return Change::NextLine;
                   }, true}};
  keys({0, key::F(8), 0, key::F(8), 0, key::Up, 0});
  // Then BE vanishes under the bar before F8.
  keys({key::F(8), 0, kReject});
  bool removed = false;
  desc.refresh = [&](screens::TableRun& run) {
    if (!removed && called.size() == 2 && run.line() == 1 && VEN.CODE.clip() == "BE") {
      OtherStation<VendorsRecord> other(data::vendorsDef());
      other.buf.CODE = "BE";
      other.file.get(VendorsRecord::VEND_KEY);
      other.file.remove();
      removed = true;
    }
    return Change::None;
  };
  run();
  ASSERT_GE(snaps().size(), 5u);
  const auto line = [](const Snapshot& s, int n) {
    return rt::clip(s.at(kListRow + 2 * (n - 1), kCodeCol, 8)) + "/" +
           rt::clip(s.at(kListRow + 2 * (n - 1) + 1, kCodeCol, 5));
  };
  EXPECT_EQ(line(snap(0), 1), "AL/Al") << snap(0).text;
  EXPECT_EQ(line(snap(0), 2), "BE/Be");
  EXPECT_EQ(snap(0).cell(kListRow + 1, kCodeCol).attr, kBarAttr);   // the bar covers both rows
  EXPECT_EQ(snap(1).cell(kListRow + 2, kCodeCol).attr, kBarAttr);   // F8 on AL: the bar on BE
  EXPECT_EQ(line(snap(2), 1), "BE/Be") << snap(2).text;             // F8 on BE: scrolled to CA
  EXPECT_EQ(line(snap(2), 2), "CA/Ca");
  EXPECT_EQ(snap(2).cell(kListRow + 3, kCodeCol).attr, kBarAttr);
  EXPECT_TRUE(removed);
  EXPECT_EQ(line(snap(4), 1), "AL/Al") << snap(4).text;             // BE gone, F8 not called for it
  EXPECT_EQ(line(snap(4), 2), "CA/Ca");
  EXPECT_EQ(called, (std::vector<std::string>{"AL", "BE"}));
}

TEST_F(TableEngine, OnEntryAndAfterOpenMayLeaveBeforeAnyKey) {
  twelve();
  Mem.Action = 0;
  desc.onEntry = [] { return Change::Leave; };
  keys({'x'});
  run();
  EXPECT_FALSE(VENDORS.isOpen());
  EXPECT_EQ(rt::screen().openWindowCount(), 0);
  EXPECT_TRUE(keysLeft());

  desc.onEntry = [] {
    Mem.Action = 4;   // a list that is always a lookup
    return Change::None;
  };
  bool opened = false;
  desc.afterOpen = [&](screens::TableRun& run) {
    opened = VENDORS.isOpen() && run.savedAction() == 4;
    return Change::Leave;
  };
  run();
  EXPECT_TRUE(opened);
  EXPECT_EQ(Mem.Action, 4);
  EXPECT_FALSE(VENDORS.isOpen());
  EXPECT_TRUE(keysLeft());
}

// Column rules: a line between the columns from the list frame's top border to
// its bottom one, joined to both, kept on every line through blanking and
// scrolling.
TEST_F(TableEngine, ColumnRulesStayInTheListsFrameOnEveryLine) {
  twelve();
  desc.columnRules = {.cols = {6}, .top = 3, .bottom = 9};
  desc.columns = {{.col = kCodeCol, .field = VEN.CODE.index(), .picture = "@s2"},
                  {.col = kNameCol, .field = VEN.NAME.index(), .picture = "@s5"}};
  keys({0, key::CtrlPgDn, key::Down, key::Up, key::Up, key::Up, key::Up, key::Up, 0, kReject});
  run();
  for (const Snapshot& s : snaps()) {
    EXPECT_EQ(s.at(3, 6, 1), "┬") << s.text;
    EXPECT_EQ(s.at(9, 6, 1), "┴");
    for (int line = 1; line <= kLines; ++line) EXPECT_EQ(s.at(kListRow + line - 1, 6, 1), "│") << line;
  }
  EXPECT_EQ(rt::clip(snap(1).at(kListRow, kNameCol, 5)), "Vendo");   // the columns beside it
}

// A locator with a numeric picture over the invoices' numbers.
class NumericLocator : public TableEngine {
 protected:
  void SetUp() override {
    TableEngine::SetUp();
    OrderapRecord rec;
    rt::RecordFile f(data::orderapDef(), rec);
    f.create();
    for (int64_t n : {5, 12, 30, 123456789}) {
      rec.clear();
      rec.ORDER = n;
      rec.INVOICENUM = n;
      f.add();
      ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
    f.close();
    desc.file = {&ORDERAP, &Mem.OrderApOpen, "ORDERAP"};
    desc.key = OrderapRecord::INVOICE;
    desc.keyField = OR2.INVOICENUM.index();
    desc.columns = {{.col = kCodeCol, .field = OR2.INVOICENUM.index(), .picture = "@n9"}};
    desc.details.clear();
    desc.locatorPicture = "@n9";
    desc.locatorCol = 10;
  }
};

TEST_F(NumericLocator, FindsTheFirstNumberAtOrAfterTheDigitsTypedAndTakesNothingElse) {
  keys({'1', 0, 'a', 0, '2', 0, key::Backspace, key::Backspace, '9', '9', 0});
  keys({'1', '2', '3', '4', '5', '6', '7', '8', '9', 0, kReject});
  run();
  ASSERT_EQ(snaps().size(), 5u);
  const auto number = [](const Snapshot& s) { return rt::clip(s.at(kListRow + bar(s) - 1, kCodeCol, 9)); };
  const auto trimmedNumber = [&](const Snapshot& s) {
    const std::string n = number(s);
    return n.substr(n.find_first_not_of(' '));
  };
  EXPECT_EQ(trimmedNumber(snap(0)), "5") << snap(0).text;   // the first from 1 up
  const auto locatorText = [](const Snapshot& s) { return rt::clip(s.at(2, 10, 9)); };
  EXPECT_EQ(locatorText(snap(1)), "1");                      // a letter is no digit: refused, with a beep
  EXPECT_EQ(trimmedNumber(snap(2)), "12");
  EXPECT_EQ(locatorText(snap(3)), "99");
  EXPECT_EQ(trimmedNumber(snap(3)), "123456789");
  EXPECT_EQ(locatorText(snap(4)), "991234567");              // nine characters at most
  EXPECT_EQ(beeps(), 1);
}

}  // namespace
