// The balance update: the exact sum over the vendor's own invoices, what it
// refuses to write and tells the user, and its hold between stations (another
// station in this process, or a forked process where it must hold a record
// while this one waits).
#include "vendors/balance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "data/open_files.h"
#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/keys.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "support/holding_station.h"
#include "support/screen_data.h"
#include "vendors/vendors.h"
#include "support/test_storage.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int16_t kCaller = 7;                   // a Mem.Action the update must leave alone when it fails
constexpr int64_t kMaxAmount = 999'999'999;      // OR2.AMTDUE at its largest: 9,999,999.99

struct Invoice {
  std::string code;
  int64_t cents;
};

void addInvoices(const std::vector<Invoice>& invoices) {
  static int64_t order = 0;
  OrderapRecord rec;
  rt::RecordFile f(data::orderapDef(), rec);
  f.open(rt::OpenMode::Shared);
  f.begin();
  for (const Invoice& i : invoices) {
    rec.clear();
    rec.ORDER = ++order;
    rec.CUS_CODE = i.code;
    rec.AMTDUE.setScaled(i.cents);
    f.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  }
  f.commit();
  f.close();
}

class Balance : public ScreenDataTest {
 protected:
  void SetUp() override {
    ScreenDataTest::SetUp();
    sSingleMulti = "M";   // files shared, so other stations can reach them
    OrderapRecord rec;
    rt::RecordFile f(data::orderapDef(), rec);
    f.create();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    f.close();
  }
  void TearDown() override {
    vendors::setBalanceHoldWait(vendors::kBalanceHoldWaitSeconds);
    zeph::overrideProcedure("BALUPDATE", nullptr);
    ScreenDataTest::TearDown();
  }
  // VENDORS open as the vendor table has it, so the update neither opens nor
  // closes it and a hold left behind would show.
  void openVendorsAsTheTableDoes() {
    OPEN_(VENDORS, Mem.VendorsOpen, vendorsHere_, VEN, "VENDORS");
    ASSERT_EQ(vendorsHere_, 1);
  }
  // F8's call: the vendor's code in the buffer, Mem.Action set by the caller.
  void update(const std::string& code) {
    VEN.clear();
    VEN.CODE = code;
    Mem.Action = kCaller;
    runProcedure(BALUPDATE);
  }
  int64_t storedDue(const std::string& code) {
    auto v = storedVendor(code);
    return v ? v->DUE.scaled() : -1;
  }
  int32_t vendorsHere_ = 0;
};

TEST_F(Balance, TheBalanceIsTheExactSumOfTheVendorsOwnInvoices) {
  for (const char* c : {"ACM", "ACME", "ACME1", "ACMF", "BIG"}) addVendor({.code = c, .name = "Vendor", .due = 12.5});
  addVendor({.code = "BEST", .name = "Vendor", .due = 12.5});
  addInvoices({{"ACM", 100},
               {"ACME", 10000}, {"ACME", -3025}, {"ACME", 1},   // a credit reduces the balance
               {"ACME1", 50000}, {"ACMF", 700}, {"", 100000},    // an invoice of no vendor counts for none
               {"BIG", kMaxAmount}, {"BIG", kMaxAmount}, {"BIG", kMaxAmount}});
  openVendorsAsTheTableDoes();
  struct Case {
    const char* code;
    int64_t cents, reads;   // reads: the vendor's invoices and the one that ends the range
  };
  for (const Case& c : {Case{"ACME", 6976, 4}, Case{"BEST", 0, 1}, Case{"ACM", 100, 2}, Case{"ACME1", 50000, 2},
                        Case{"ACMF", 700, 2}, Case{"BIG", 3 * kMaxAmount, 3}}) {
    SCOPED_TRACE(c.code);
    const int64_t before = vendors::balanceInvoiceReads();
    VEN.clear();
    VEN.CODE = c.code;
    VEN.NAME = "Not Stored";   // the update changes VEN.DUE alone, on the record as stored
    Mem.Action = kCaller;
    runProcedure(BALUPDATE);
    EXPECT_EQ(Mem.Action, 0);
    EXPECT_EQ(storedDue(c.code), c.cents);
    EXPECT_EQ(storedVendor(c.code)->NAME.clip(), "Vendor");
    EXPECT_EQ(VEN.DUE.scaled(), c.cents);       // the buffer holds the vendor as rewritten
    EXPECT_EQ(VEN.NAME.clip(), "Vendor");
    EXPECT_EQ(vendors::balanceInvoiceReads() - before, c.reads);
    EXPECT_EQ(VENDORS.held(), 0);
  }
  EXPECT_EQ(storedDue("ACME"), 6976) << "another vendor's update touched ACME";
}

TEST_F(Balance, ATotalBeyondTheBalanceFieldIsNotWrittenAndTheUserIsTold) {
  // 10,001 invoices at the largest amount pass 99,999,999,999.99, VEN.DUE's limit.
  for (const int sign : {1, -1}) {
    SCOPED_TRACE(sign);
    TearDown();
    SetUp();
    addVendor({.code = "BIG", .name = "Big", .due = 12.5});
    addInvoices(std::vector<Invoice>(10001, Invoice{"BIG", sign * kMaxAmount}));
    openVendorsAsTheTableDoes();
    keys({0, 'x'});
    update("BIG");
    ASSERT_EQ(snaps().size(), 1u);
    EXPECT_NE(snap(0).row(25).find(sign > 0 ? "Balance of BIG not updated: the total is over 99,999,999,999.99"
                                            : "Balance of BIG not updated: the total is under -99,999,999,999.99"),
              std::string::npos) << snap(0).row(25);
    EXPECT_EQ(Mem.Action, kCaller);
    EXPECT_EQ(storedDue("BIG"), 1250);
    EXPECT_EQ(VEN.DUE.scaled(), 0);    // the buffer as it came
    EXPECT_EQ(VENDORS.held(), 0);
  }
  // The sum itself is exact also beyond the field.
  VEN.CODE = "BIG";
  int32_t here = 0;
  OPEN_(ORDERAP, Mem.OrderApOpen, here, OR2, "ORDERAP");
  const vendors::DueResult r = vendors::computeVendorDue("BIG");
  CLOSE_(ORDERAP, Mem.OrderApOpen, here);
  EXPECT_EQ(r.error, vendors::DueError::TooLarge);
  EXPECT_EQ(r.cents, -10001 * kMaxAmount);
  EXPECT_EQ(r.invoices, 10001);
}

// A blank code (F8 on an empty table), a refused access level: nothing is read or
// written and the caller's Mem.Action stays.
TEST_F(Balance, ABlankCodeOrARefusedAccessDoesNothing) {
  addVendor({.code = "ACME", .due = 12.5});
  addInvoices({{"ACME", 100}});
  struct Case {
    const char* code;
    uint8_t security;
  };
  for (const Case& c : {Case{"", 0}, Case{"ACME", 1}}) {
    SCOPED_TRACE(c.code);
    Mem.Security = c.security;   // the logon is not built: every level above 0 is refused
    Access.Balance = 1;
    const int64_t before = vendors::balanceInvoiceReads();
    if (c.security) keys({0, 'x'});   // the refusal is told
    update(c.code);
    if (c.security) {
      ASSERT_FALSE(snaps().empty());
      EXPECT_NE(snaps().back().row(25).find("Access denied!"), std::string::npos);
    }
    EXPECT_EQ(Mem.Action, kCaller);
    EXPECT_EQ(storedDue("ACME"), 1250);
    EXPECT_EQ(vendors::balanceInvoiceReads(), before);
    EXPECT_EQ(Mem.VendorsOpen, 0);
    EXPECT_EQ(Mem.OrderApOpen, 0);
  }
}

// Called with neither file open: the code is taken before opening clears the
// buffer, and both files are closed again.
TEST_F(Balance, TheUpdateOpensAndClosesTheFilesItNeeds) {
  addVendor({.code = "ACME", .name = "Acme"});
  addInvoices({{"ACME", 4200}});
  update("ACME");
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(storedDue("ACME"), 4200);
  EXPECT_EQ(Mem.VendorsOpen, 0);
  EXPECT_EQ(Mem.OrderApOpen, 0);
  EXPECT_FALSE(VENDORS.isOpen());
  EXPECT_FALSE(ORDERAP.isOpen());
}

TEST_F(Balance, AVendorDeletedByAnotherStationIsNotWrittenAgain) {
  addVendor({.code = "ACME"});
  addVendor({.code = "BEST"});
  addInvoices({{"ACME", 100}});
  openVendorsAsTheTableDoes();
  {
    OtherStation<VendorsRecord> other(data::vendorsDef());
    other.buf.CODE = "ACME";
    other.file.get(VendorsRecord::VEND_KEY);
    other.file.remove();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  }
  keys({0, 'x'});
  update("ACME");
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_NE(snap(0).row(25).find("Balance of ACME not updated: RECORD NOT FOUND"), std::string::npos)
      << snap(0).row(25);
  EXPECT_EQ(Mem.Action, kCaller);
  EXPECT_EQ(storedCodes(), (std::vector<std::string>{"BEST"}));
  EXPECT_EQ(storedDue("BEST"), 0);
}

// A rewrite that fails (a trigger of another program refuses it) is reported; the
// hold is let go and the buffer is as it came.
TEST_F(Balance, AFailedRewriteIsReportedAndReleasesTheHold) {
  addVendor({.code = "ACME", .due = 12.5});
  addInvoices({{"ACME", 100}});
  openVendorsAsTheTableDoes();
  testdefs::refuseRewrites(data::vendorsDef(), true);
  keys({0, 'x'});
  update("ACME");
  testdefs::refuseRewrites(data::vendorsDef(), false);
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_NE(snap(0).row(25).find("Balance of ACME not updated: "), std::string::npos) << snap(0).row(25);
  EXPECT_NE(snap(0).row(25).find("refused"), std::string::npos) << snap(0).row(25);   // the storage's words
  EXPECT_EQ(Mem.Action, kCaller);
  EXPECT_EQ(VENDORS.held(), 0);
  EXPECT_EQ(VEN.DUE.scaled(), 0);
  EXPECT_EQ(storedDue("ACME"), 1250);
}

// The sum starts only once the hold is taken: an invoice another program adds
// while the other station still holds the vendor is counted, so no station can
// store an older total after a newer one.
TEST_F(Balance, TheUpdateWaitsForAVendorHeldElsewhereAndSumsAfterTakingTheHold) {
  addVendor({.code = "ACME"});
  addInvoices({{"ACME", 1000}});
  HoldingStation station("ACME", 150, [](VendorsRecord&, rt::RecordFile&) { addInvoices({{"ACME", 234}}); });
  ASSERT_TRUE(station.held());
  openVendorsAsTheTableDoes();
  const auto t0 = Clock::now();
  update("ACME");
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(250));
  EXPECT_EQ(station.join(), 0);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(storedDue("ACME"), 1234);
  EXPECT_EQ(VENDORS.held(), 0);
  // Released after the rewrite: another station can hold the vendor at once.
  OtherStation<VendorsRecord> other(data::vendorsDef());
  other.buf.CODE = "ACME";
  other.file.hold(0);
  other.file.get(VendorsRecord::VEND_KEY);
  EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
}

TEST_F(Balance, AVendorStillHeldAfterTheWaitIsNotWritten) {
  addVendor({.code = "ACME", .due = 12.5});
  addInvoices({{"ACME", 1000}});
  HoldingStation station("ACME", 800);
  ASSERT_TRUE(station.held());
  vendors::setBalanceHoldWait(0.2);
  openVendorsAsTheTableDoes();
  keys({0, 'x'});
  update("ACME");
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_NE(snap(0).row(25).find("Balance of ACME not updated: RECORD IS ALREADY HELD"), std::string::npos)
      << snap(0).row(25);
  EXPECT_EQ(Mem.Action, kCaller);
  EXPECT_EQ(VENDORS.held(), 0);
  station.join();
  EXPECT_EQ(storedDue("ACME"), 1250);
}

// The record found by the code is renamed by the station that held it: what the
// held read then gives is another vendor, which keeps its own balance.
TEST_F(Balance, ARecordRenamedWhileTheUpdateWaitedIsNotWritten) {
  addVendor({.code = "ACME", .due = 12.5});
  addInvoices({{"ACME", 1000}});
  HoldingStation station("ACME", 0, [](VendorsRecord& buf, rt::RecordFile& file) {
    buf.CODE = "ACMX";
    file.put();
  });
  ASSERT_TRUE(station.held());
  openVendorsAsTheTableDoes();
  keys({0, 'x'});
  update("ACME");
  EXPECT_EQ(station.join(), 0);
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_NE(snap(0).row(25).find("Balance of ACME not updated: RECORD NOT FOUND"), std::string::npos)
      << snap(0).row(25);
  EXPECT_EQ(Mem.Action, kCaller);
  EXPECT_EQ(storedDue("ACMX"), 1250);
  EXPECT_EQ(VENDORS.held(), 0);
}

// F8 on the vendor table: the highlighted vendor's balance, the list left as it was.
TEST_F(Balance, F8OnTheVendorTableStoresTheHighlightedVendorsBalance) {
  zeph::overrideProcedure("BALUPDATE", BALUPDATE);
  addVendor({.code = "ACME", .due = 12.5});
  addVendor({.code = "BEST", .due = 12.5});
  addInvoices({{"ACME", 500}, {"BEST", 700}, {"BEST", -100}});
  keys({rt::key::Down, rt::key::F(8), 0, rt::key::Up, rt::key::F(8), 279});
  runProcedure(VENDOR);
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_EQ(snap(0).row(25).find("not updated"), std::string::npos) << snap(0).text;
  EXPECT_EQ(storedDue("BEST"), 600);
  EXPECT_EQ(storedDue("ACME"), 500);
}

}  // namespace
