/*
 * Prepares empty data files for screen tests, fills them with records and records what the screen
 * shows while the program waits for a key. SetUp points the drive root at the temporary directory,
 * creates the files and installs an idle hook; each idle interval then runs at most one queued
 * action and stores a snapshot. The add and stored helpers use file objects of their own, apart
 * from the program's global ones, so a test can prepare and check data around a run. Code under
 * test goes through runProcedure, which turns an unexpected end into a test failure.
 */
#include "support/screen_data.h"

#include <filesystem>

#include "runtime/cp437.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "services/globals.h"
#include "support/program_end.h"

std::string Snapshot::row(int r) const {
  std::string line;
  for (int c = 1; c <= rt::kCols; ++c) line += static_cast<char>(cell(r, c).ch);
  return rt::cp437::toScreenUtf8(line);
}

// A piece that would run over the right edge is cut there: with 80 columns, 5 characters from
// column 78 give 3.
std::string Snapshot::at(int r, int c, int len) const {
  std::string piece;
  for (int i = 0; i < len && c + i <= rt::kCols; ++i) piece += static_cast<char>(cell(r, c + i).ch);
  return rt::cp437::toScreenUtf8(piece);
}

namespace {

void createEmpty(const rt::FileDef& def) {
  // A copy, so that the shared definition keeps its own creatable setting.
  rt::FileDef d = def;
  d.creatable = true;   // CONTROL comes with the package; the test makes its own
  std::unique_ptr<rt::Record> rec = std::make_unique<rt::Record>(d);
  rt::RecordFile f(d, *rec);
  f.create();
  ASSERT_EQ(rt::errorCode(), 0) << def.name << ": " << rt::errorText();
  f.close();
}

void closeProgramFiles() {
  for (rt::RecordFile* f : {&VENDORS, &SHIP, &TAXCODE, &NETCODE, &CONTROL, &PRODUCTS, &ORDERAP, &PAYMENTP})
    f->close();
  // Whatever error the closes leave must not reach the next step, where the error code is checked.
  rt::clearError();
}

}  // namespace

void ScreenDataTest::SetUp() {
  FrameTest::SetUp();
  snaps_.clear();
  idleActions_.clear();
  // Closes files an earlier test may have left open, before the drive root moves to the new
  // directory.
  closeProgramFiles();
  rt::setDriveRoot(dir());
  rt::setHoldWaitSeconds(rt::kDefaultHoldWaitSeconds);
  for (const rt::FileDef* def : {&data::vendorsDef(), &data::shipDef(), &data::taxcodeDef(),
                                 &data::netcodeDef(), &data::controlDef()})
    createEmpty(*def);
  {
    rt::FileDef d = data::controlDef();
    ControlRecord rec;
    rt::RecordFile f(d, rec);
    f.open(rt::OpenMode::Exclusive);
    rec.clear();
    rec.HEADING = "Acme Supply";
    f.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    f.close();
  }
  rt::keyboard().setIdle([this] {
    if (!idleActions_.empty()) {
      // The action is taken off the queue before it runs, so it runs once even if it brings about
      // another idle interval.
      auto fn = std::move(idleActions_.front());
      idleActions_.erase(idleActions_.begin());
      fn();
    }
    // The flush comes after the action, so the snapshot includes what the action drew.
    rt::screen().flush();
    Snapshot s;
    // Cells are stored row by row from the top left, both counted from 1 on the screen.
    for (int r = 1; r <= rt::kRows; ++r)
      for (int c = 1; c <= rt::kCols; ++c) s.cells.push_back(headless().cell(r, c));
    s.text = headless().text();
    s.cursorRow = headless().cursorRow();
    s.cursorCol = headless().cursorCol();
    snaps_.push_back(std::move(s));
  }, 1);
}

void ScreenDataTest::TearDown() {
  // The hook holds a pointer to this fixture and must go before the fixture does.
  rt::keyboard().setIdle({}, 0);
  // The files are closed while their directory still exists; the base TearDown removes it.
  closeProgramFiles();
  rt::setDriveRoot("");
  FrameTest::TearDown();
}

int64_t ScreenDataTest::addVendor(const VendorValues& v) {
  VendorsRecord rec;
  rt::RecordFile f(data::vendorsDef(), rec);
  f.open(rt::OpenMode::Shared);
  EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
  rec.clear();
  rec.CODE = v.code;
  rec.NAME = v.name;
  rec.ADDRESS = v.address;
  rec.CITY = v.city;
  rec.STATE = v.state;
  rec.ZIP = v.zip;
  rec.PHONE1 = v.phone1;
  rec.SHIPMETHOD = v.ship;
  rec.NETCODE = v.terms;
  rec.TAXCODE = v.tax;
  rec.DUE = v.due;
  rec.TYPEMUS = "Active";
  f.add();
  EXPECT_EQ(rt::errorCode(), 0) << v.code << ": " << rt::errorText();
  // Read before the close, while the file still stands on the record just added.
  const int64_t n = f.pointer();
  f.close();
  return n;
}

void ScreenDataTest::addVendors(const std::vector<std::string>& codes) {
  VendorsRecord rec;
  rt::RecordFile f(data::vendorsDef(), rec);
  f.open(rt::OpenMode::Shared);
  // One transaction around the whole list, so the records are committed together and not one at a
  // time.
  f.begin();
  for (const std::string& c : codes) {
    rec.clear();
    rec.CODE = c;
    rec.NAME = "Vendor " + c;
    f.add();
    EXPECT_EQ(rt::errorCode(), 0) << c << ": " << rt::errorText();
  }
  f.commit();
  f.close();
}

namespace {
// One record of a code file, added through a file object of the test's own.
template <class Rec, class Fill>
void addCodeRecord(const rt::FileDef& def, Fill fill) {
  Rec rec;
  rt::RecordFile f(def, rec);
  f.open(rt::OpenMode::Shared);
  rec.clear();
  fill(rec);
  f.add();
  EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
  f.close();
}
}  // namespace

void ScreenDataTest::addShip(std::string_view code, std::string_view shipper) {
  addCodeRecord<ShipRecord>(data::shipDef(), [&](ShipRecord& r) {
    r.CODE = code;
    r.SHIPPER = shipper;
  });
}

void ScreenDataTest::addTerms(std::string_view code) {
  addCodeRecord<NetcodeRecord>(data::netcodeDef(), [&](NetcodeRecord& r) { r.CODE = code; });
}

void ScreenDataTest::addTax(std::string_view code) {
  addCodeRecord<TaxcodeRecord>(data::taxcodeDef(), [&](TaxcodeRecord& r) { r.TAXCODE = code; });
}

std::unique_ptr<VendorsRecord> ScreenDataTest::storedVendor(std::string_view code) {
  auto rec = std::make_unique<VendorsRecord>();
  rt::RecordFile f(data::vendorsDef(), *rec);
  f.open(rt::OpenMode::Shared);
  rec->clear();
  rec->CODE = code;
  f.get(VendorsRecord::VEND_KEY);
  // The outcome is saved first, because the next step clears the error code. A code that is not
  // found gives a null pointer, and the program sees no error from the lookup.
  const bool found = rt::errorCode() == 0;
  rt::clearError();
  f.close();
  return found ? std::move(rec) : nullptr;
}

std::vector<std::string> ScreenDataTest::storedCodes() {
  VendorsRecord rec;
  rt::RecordFile f(data::vendorsDef(), rec);
  f.open(rt::OpenMode::Shared);
  std::vector<std::string> out;
  f.set(VendorsRecord::VEND_KEY);
  // Reads in the order of the vendor key until next reports an error. Running out of records ends
  // the loop the same way, so the error is cleared afterwards.
  for (f.next(); rt::errorCode() == 0; f.next()) out.push_back(rec.CODE.clip());
  rt::clearError();
  f.close();
  return out;
}

void ScreenDataTest::runProcedure(const std::function<void()>& proc) {
  std::optional<int> end;
  try {
    // runExpectingEnd catches only ProgramEnd, so a script that runs out of keys arrives in the
    // handler below, with the program's own exit already restored. The screen text in the failure
    // shows where the procedure was waiting.
    end = runExpectingEnd(proc);
  } catch (const rt::ScriptExhausted&) {
    ADD_FAILURE() << "the key script ran out; screen:\n" << headless().text();
    return;
  }
  // A procedure is expected to return normally, so an exit code of 0 is a failure too.
  if (end) ADD_FAILURE() << "the program ended with exit code " << *end << "; screen:\n" << headless().text();
}
