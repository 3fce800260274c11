// The form engine's test fixture: the vendor file with a small test form — a
// key field, a date passed over after it, a capitalised name and state, a
// shipping code tied to SHIP, a required phone number and the balance.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/keys.h"
#include "screens/form.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "support/screen_data.h"

namespace form_test {

namespace key = rt::key;
using rt::opt::LeftJustify;
using rt::opt::Required;
using rt::opt::Upper;
constexpr int kReject = 279, kAccept = 280;
constexpr int64_t kDefaultDate = 80000;
enum Field { kLeave = 1, kCode, kDate, kName, kState, kShip, kPhone, kDue, kSave, kConfirm };

inline screens::FormField entry(int row, int col, std::string picture, rt::Binding value, unsigned options) {
  screens::FormField f;
  f.def = rt::EntryDef{.row = row, .col = col, .picture = std::move(picture), .value = std::move(value),
                         .options = options, .help = "T"};
  return f;
}

class FormEngine : public ScreenDataTest {
 protected:
  void SetUp() override {
    ScreenDataTest::SetUp();
    screens::setHeldRecordWait(screens::kHeldRecordWaitSeconds);
    d = screens::FormDesc{};
    d.name = "TESTFORM";
    d.file = {&VENDORS, &Mem.VendorsOpen, "VENDORS"};
    d.key = VendorsRecord::VEND_KEY;
    d.files = {{&SHIP, &Mem.ShipOpen, "SHIP"}};
    d.window = {.row = 1, .col = 1, .rows = 16, .cols = 70, .attr = 0x1F};
    d.help = "TESTFORM";
    d.leaveRow = 1;
    d.leaveCol = 69;
    d.saveRow = 12;
    d.saveCol = 69;
    screens::FormField code = entry(3, 10, "@s8", VEN.CODE, Required | Upper | LeftJustify);
    code.isKey = true;
    screens::FormField name = entry(5, 10, "@s20", VEN.NAME, Required | LeftJustify);
    name.capitalise = true;
    screens::FormField state = entry(6, 10, "@s2", VEN.STATE, Upper | LeftJustify);
    state.capitalise = true;
    screens::FormField ship = entry(7, 10, "@s2", VEN.SHIPMETHOD, Upper | LeftJustify);
    ship.code = screens::CodeCheck{.table = {&SHIP, &Mem.ShipOpen, "SHIP"}, .key = ShipRecord::SHIPCODE,
                                   .codeField = SHI.CODE.index(), .lookupProcedure = "TESTSHIP",
                                   .what = "Shipping code", .location = "F/code"};
    d.fields = {code,
                entry(3, 30, "@d10", VEN.DATE, 0),
                name,
                state,
                ship,
                entry(8, 10, "@p(###) ###-####", VEN.PHONE1, Required),
                entry(9, 10, "@n$,-11.2", VEN.DUE, 0)};
    d.fieldAfterKey = kName;
    d.messageRow = 1;
    d.messageCol = 20;
    d.heading = {.row = 2, .col = 40};
    d.afterOpen = [](screens::FormRun& run) {
      if (run.savedAction() == 1) VEN.DATE = kDefaultDate;
      return screens::Change::None;
    };
    d.at = {"F/194", "F/228", "F/359", "F/360", "F/417", "F/key"};
    addShip("UP", "Parcels");
  }
  void TearDown() override {
    zeph::overrideProcedure("TESTSHIP", nullptr);
    screens::setHeldRecordWait(screens::kHeldRecordWaitSeconds);
    ScreenDataTest::TearDown();
  }

  void run() { runProcedure([this] { screens::runForm(d); }); }

  // The vendors of these tests ship by UP, a code on file (SetUp), so that a
  // run through the form passes the shipping code.
  int64_t addVendor(VendorValues v) {
    if (v.ship.empty()) v.ship = "UP";
    return ScreenDataTest::addVendor(v);
  }
  int64_t addVendor(std::string_view code) { return addVendor(VendorValues{.code = std::string(code)}); }

  // As a table leaves the file for its form: open, and for a change, delete or
  // view the record read (current); for an add no current record.
  void callerOpens(std::string_view code = {}) {
    VENDORS.open(rt::OpenMode::Shared);
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    Mem.VendorsOpen = 1;
    VEN.clear();
    if (code.empty()) return;
    VEN.CODE = code;
    VENDORS.get(VendorsRecord::VEND_KEY);
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  }
  void add() {
    callerOpens();
    Mem.Action = 1;
  }
  void request(int action, std::string_view code) {
    callerOpens(code);
    Mem.Action = static_cast<int16_t>(action);
  }
  // A complete new vendor typed field by field (the date is passed over).
  void typeNewVendor(std::string_view code) {
    typeText(code);
    keys({key::Enter});
    typeText("acme supply");
    keys({key::Enter});
    typeText("ny");
    keys({key::Enter});
    typeText("up");   // a shipping code on file
    keys({key::Enter});
    typeText("5551234567");
    keys({key::Enter, key::Enter});
  }
  static std::string message(const Snapshot& s) {
    const std::string m = rt::clip(s.at(1, 20, 30));
    return m.substr(std::min(m.size(), m.find_first_not_of(' ')));
  }

  screens::FormDesc d;
};

}  // namespace form_test
