// The table engine's test fixture: the vendor file with a small test layout —
// five lines, a locator, marks on the first and last line, a detail field — and
// a form procedure of the test's own that records what it was asked and acts as
// told.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/keys.h"
#include "screens/table.h"
#include "services/globals.h"
#include "support/screen_data.h"

namespace table_test {

namespace key = rt::key;
constexpr int kReject = 279, kAccept = 280;
constexpr int kNothing = rt::key::F(3);   // ends the list's ACCEPT and does nothing
constexpr int kListRow = 4, kBarCol = 3, kCodeCol = 4, kLines = 5;
constexpr int kBarAttr = 0x70;   // black on light grey

// What the form was asked, and what it does: `act` runs inside the form call.
struct FakeForm {
  std::vector<int> actions;              // Mem.Action at each call
  std::vector<std::string> codes;        // VEN.CODE at each call
  std::vector<int64_t> pointers;         // VENDORS.pointer() at each call
  std::function<void(int call)> act;     // leaves Mem.Action as it is unless it sets it
  void operator()() {
    actions.push_back(Mem.Action);
    codes.push_back(VEN.CODE.clip());
    pointers.push_back(VENDORS.pointer());
    if (act) act(static_cast<int>(actions.size()));
  }
};

class TableEngine : public ScreenDataTest {
 protected:
  void SetUp() override {
    ScreenDataTest::SetUp();
    desc = screens::TableDesc{};
    form = FakeForm{};
    desc.file = {&VENDORS, &Mem.VendorsOpen, "VENDORS"};
    desc.key = VendorsRecord::VEND_KEY;
    desc.keyField = VEN.CODE.index();
    desc.pageRows = kLines;
    desc.window = {.row = 1, .col = 1, .rows = 20, .cols = 40, .attr = 0x1F,
                   .boxes = {{.row = 3, .col = 2, .rows = 7, .cols = 12}}};
    desc.help = "TEST";
    desc.listRow = kListRow;
    desc.barCol = kBarCol;
    desc.barWidth = 10;
    desc.columns = {{.col = kCodeCol, .field = VEN.CODE.index(), .picture = "@s8"}};
    desc.locatorRow = 2;
    desc.locatorCol = 10;
    desc.locatorPicture = "@s8";
    desc.upMarkRow = kListRow;
    desc.downMarkRow = kListRow + kLines - 1;
    desc.markLeftCol = 2;
    desc.markRightCol = 13;
    desc.details = {{.row = 11, .col = 3, .picture = "@s20", .value = rt::Binding(VEN.NAME)}};
    desc.form = [this] { form(); };
    desc.at = {"T/line", "T/fwd", "T/back", "T/before", "T/after", "T/cur", "T/first", "T/last"};
  }

  void run() { runProcedure([this] { screens::runTable(desc); }); }

  // The twelve vendors most tests use.
  void twelve() { addVendors({"AL", "BE", "CA", "DE", "EL", "FO", "GA", "HO", "IN", "JU", "KI", "LI"}); }

  static std::vector<std::string> listed(const Snapshot& s) {
    std::vector<std::string> out;
    for (int i = 0; i < kLines; ++i) out.push_back(rt::clip(s.at(kListRow + i, kCodeCol, 8)));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }
  static int bar(const Snapshot& s) {
    for (int i = 0; i < kLines; ++i)
      if (s.cell(kListRow + i, kBarCol).attr == kBarAttr) return i + 1;
    return 0;
  }
  static std::string upMark(const Snapshot& s) { return s.at(kListRow, 2, 1); }
  static std::string downMark(const Snapshot& s) { return s.at(kListRow + kLines - 1, 13, 1); }
  static std::string locatorText(const Snapshot& s) { return rt::clip(s.at(2, 10, 8)); }

  screens::TableDesc desc;
  FakeForm form;
};

using Codes = std::vector<std::string>;

}  // namespace table_test
