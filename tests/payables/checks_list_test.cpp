// The checks a vendor received (CHECKS, F7 on the payment form): the window,
// the vendor's payments by check number with its box, the check locator with
// one payment shown above the one found, keys that change nothing, and the
// reads kept to the vendor's own range of the key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payables/payment_lists.h"
#include "payment_lists_fixture.h"
#include "runtime/keys.h"
#include "screens/table_probe.h"
#include "services/globals.h"

namespace {

namespace key = rt::key;
constexpr int kReject = 279;
// The window is at screen row 2, column 11: a window position as a screen one.
int WR(int row) { return 2 + row - 1; }
int WC(int col) { return 11 + col - 1; }
constexpr int kRows = 8;

std::vector<std::string> checks(const Snapshot& s) { return listLines(s, WR(12), kRows, WC(4), 10); }
int barLine(const Snapshot& s) { return barAt(s, WR(12), kRows, WC(4)); }
std::string underBar(const Snapshot& s) {
  const int line = barLine(s);
  return line == 0 ? "" : checks(s).at(static_cast<size_t>(line - 1));
}

class ChecksList : public PaymentListsTest {
 protected:
  // CHECKS as F7 on the payment form calls it: the vendor in the VENDORS buffer.
  void checksOf(std::string_view vendor) {
    VEN.clear();
    VEN.CODE = vendor;
    Mem.Action = 2;
    runProcedure(payables::CHECKS);
  }
  static std::vector<Payment> many(const std::string& vendor, const std::string& prefix, int n, int64_t receipt) {
    std::vector<Payment> v;
    for (int i = 1; i <= n; ++i) {
      char check[16];
      std::snprintf(check, sizeof check, "%s%03d", prefix.c_str(), i);
      v.push_back({.receipt = receipt + i, .vendor = vendor, .cents = 100, .check = check});
    }
    return v;
  }
};

// The window, the vendor box and the vendor's own payments (not those of a
// vendor whose code starts the same) in check-number order, whatever the order
// they were stored in.
TEST_F(ChecksList, ListsTheVendorsPaymentsByCheckNumber) {
  addVendor({.code = "V1", .name = "First Vendor", .phone1 = 2175551234});
  addVendors({"V10"});
  addPayments({
      {.receipt = 1, .vendor = "V1", .invoiceNum = 500, .order = 71, .check = "2002", .checkDate = "03/15/26",
       .company = "ACME"},
      {.receipt = 2, .vendor = "V10", .check = "1500"},
      {.receipt = 3, .vendor = "V1", .invoiceNum = 400, .order = 72, .check = "1001"},
      {.receipt = 4, .vendor = "V1", .invoiceNum = 300, .order = 73, .check = "3003"},
  });
  keys({0, key::Down, 0, kReject});
  checksOf("V1");
  ASSERT_EQ(snaps().size(), 2u);
  const Snapshot& s = snap(0);
  EXPECT_EQ(s.at(WR(1), WC(16), 29), "[  Check Maintenance Table  ]");
  EXPECT_EQ(s.at(WR(3), WC(5), 14), "Check Locator:");
  EXPECT_EQ(s.at(WR(5), WC(25), 13), " Vendor Info ");
  EXPECT_EQ(rt::clip(s.at(WR(6), WC(10), 8)), "V1");
  EXPECT_EQ(rt::clip(s.at(WR(6), WC(20), 35)), "First Vendor");
  EXPECT_EQ(s.at(WR(7), WC(22), 21), "Phone: (217) 555-1234");
  EXPECT_EQ(rt::clip(s.at(WR(10), WC(4), 54)), "Check #      Chk Date  Comp Inv#    Invoice #  Company");
  EXPECT_EQ(s.at(WR(22), WC(25), 11), "Esc to Exit");
  EXPECT_EQ(checks(s), (std::vector<std::string>{"1001", "2002", "3003"}));
  EXPECT_EQ(barLine(s), 1);
  EXPECT_EQ(rt::clip(s.at(WR(13), WC(4), 55)), "2002         03/15/26        500          71   ACME");
  EXPECT_EQ(barLine(snap(1)), 2);
}

// Typing a check number finds the vendor's first check not lower, with one
// check above it; a number past the vendor's last finds its last, and the
// next vendor's checks never show.
TEST_F(ChecksList, TheLocatorFindsTheVendorsFirstCheckNotLowerWithOneAbove) {
  addVendors({"V1", "V2"});
  std::vector<Payment> payments = many("V1", "C", 20, 0);
  for (const Payment& p : many("V2", "C1", 5, 100)) payments.push_back(p);   // C1001 ... between V1's
  addPayments(payments);
  keys({0, 'C', '0', '0', '7', 0, key::Esc, 'Z', 0, kReject});
  checksOf("V1");
  ASSERT_EQ(snaps().size(), 3u);
  EXPECT_EQ(rt::clip(snap(1).at(WR(3), WC(20), 10)), "C007");
  EXPECT_EQ(underBar(snap(1)), "C007");
  EXPECT_EQ(barLine(snap(1)), 2);
  EXPECT_EQ(checks(snap(1)).front(), "C006");
  EXPECT_EQ(underBar(snap(2)), "C020");
  for (const Snapshot* s : {&snap(1), &snap(2)})
    for (const std::string& c : checks(*s)) EXPECT_EQ(c.size(), 4u) << c;   // V1's own
}

// Paging through a vendor between two with many checks reads about a page a
// key, never the neighbours' checks one by one.
TEST_F(ChecksList, ReadsOnlyTheVendorsOwnChecks) {
  addVendors({"A", "M", "Z"});
  std::vector<Payment> payments = many("A", "A", 300, 0);
  for (const Payment& p : many("M", "M", 20, 1000)) payments.push_back(p);
  for (const Payment& p : many("Z", "Z", 300, 2000)) payments.push_back(p);
  addPayments(payments);
  std::vector<int64_t> reads;
  for (int i = 0; i < 6; ++i) atNextIdle([&] { reads.push_back(screens::tableReads()); });
  keys({0, key::PgDn, 0, key::PgDn, 0, key::PgDn, 0, key::CtrlPgUp, 0, key::PgUp, 0, kReject});
  checksOf("M");
  ASSERT_EQ(snaps().size(), 6u);
  EXPECT_EQ(checks(snap(0)).front(), "M001");
  EXPECT_EQ(checks(snap(3)).back(), "M020");
  EXPECT_EQ(checks(snap(3)), checks(snap(2)));
  EXPECT_EQ(checks(snap(5)), checks(snap(4)));
  ASSERT_EQ(reads.size(), 6u);
  for (size_t i = 0; i < reads.size(); ++i) EXPECT_LT(reads[i] - (i ? reads[i - 1] : 0), 40) << i;
}

}  // namespace
