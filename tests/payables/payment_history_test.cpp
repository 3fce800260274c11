// The vendor's payment history (HISTORY, F5 on the payment form): the window
// with its column rules, the vendor's payments by invoice number and then
// receipt number, the invoice locator, and the reads kept to the vendor's own
// range of the key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payables/payment_lists.h"
#include "payment_lists_fixture.h"
#include "runtime/dates.h"
#include "runtime/keys.h"
#include "screens/table_probe.h"
#include "services/globals.h"

namespace {

namespace key = rt::key;
constexpr int kReject = 279;
// The window is at screen row 1, column 16.
int WC(int col) { return 16 + col - 1; }
constexpr int kTop = 8, kRows = 15;

std::vector<std::string> orders(const Snapshot& s) { return listLines(s, kTop, kRows, WC(15), 8); }
std::vector<std::string> invoiceNums(const Snapshot& s) { return listLines(s, kTop, kRows, WC(27), 9); }
int barLine(const Snapshot& s) { return barAt(s, kTop, kRows, WC(4)); }
int64_t underBar(const Snapshot& s) {
  const int line = barLine(s);
  return line == 0 ? -1 : std::stoll(invoiceNums(s).at(static_cast<size_t>(line - 1)));
}

class PaymentHistory : public PaymentListsTest {
 protected:
  // HISTORY as F5 on the payment form calls it: the payment on the form in the
  // PAYMENTP buffer.
  void historyOf(std::string_view vendor) {
    IN2.clear();
    IN2.CUS_CODE = vendor;
    IN2.RECIEPTNUM = 999;
    Mem.Action = 1;
    runProcedure(payables::HISTORY);
  }
};

// The window, its rules, and the vendor's own payments (not those of a vendor
// whose code starts the same) by invoice number, equal invoice numbers by
// receipt number, whatever order they were stored in.
TEST_F(PaymentHistory, ListsTheVendorsPaymentsByInvoiceThenReceiptNumber) {
  addVendors({"V1", "V10"});
  const int64_t day = rt::dayNumber(2026, 3, 15);
  addPayments({
      {.receipt = 9, .vendor = "V1", .invoiceNum = 100, .order = 19},
      {.receipt = 5, .vendor = "V1", .invoiceNum = 200, .order = 15},
      {.receipt = 2, .vendor = "V1", .invoiceNum = 100, .order = 12, .cents = 123456, .date = day},
      {.receipt = 4, .vendor = "V10", .invoiceNum = 150, .order = 14},
      {.receipt = 3, .vendor = "V1", .invoiceNum = 300, .order = 13},
      {.receipt = 7, .vendor = "V1", .invoiceNum = 100, .order = 17},
  });
  keys({0, kReject});
  historyOf("V1");
  ASSERT_EQ(snaps().size(), 1u);
  const Snapshot& s = snap(0);
  EXPECT_EQ(s.at(2, WC(26), 15), "Payment History");
  EXPECT_EQ(s.at(4, WC(4), 16), "Invoice Locator:");
  EXPECT_EQ(s.at(6, WC(2), 63), "   Vendor  │ Invoice # │ Comp Inv# │ Pymt Date  │ Amount Paid  ");
  EXPECT_EQ(s.at(24, WC(16), 35), "  Press Escape when Finish Viewing ");
  EXPECT_EQ(orders(s), (std::vector<std::string>{"      12", "      17", "      19", "      15", "      13"}));
  EXPECT_EQ(s.at(kTop, WC(2), 63), "  V1       │       12  │       100 │ 03/15/2026 │    $1234.56  ");
  for (int c : {13, 25, 37, 50}) {
    EXPECT_EQ(s.at(5, WC(c), 1), "┬") << c;
    EXPECT_EQ(s.at(kTop + kRows - 1, WC(c), 1), "│") << c;   // on blank lines too
    EXPECT_EQ(s.at(23, WC(c), 1), "┴") << c;
  }
  EXPECT_EQ(barLine(s), 1);
}

// The locator finds the vendor's first payment whose invoice number is not
// lower, or its last payment; the next vendor's payments never show.
TEST_F(PaymentHistory, TheLocatorFindsTheVendorsFirstInvoiceNotLower) {
  addVendors({"V1", "V2"});
  std::vector<Payment> payments;
  for (int i = 1; i <= 30; ++i) {
    payments.push_back({.receipt = i, .vendor = "V1", .invoiceNum = 10 * i, .order = i});
    payments.push_back({.receipt = 100 + i, .vendor = "V2", .invoiceNum = 10 * i + 5, .order = 100 + i});
  }
  addPayments(payments);
  keys({0, '1', '5', '5', 0, key::Esc, '9', '9', '9', 0, kReject});
  historyOf("V1");
  ASSERT_EQ(snaps().size(), 3u);
  EXPECT_EQ(rt::clip(snap(1).at(4, WC(21), 9)), "155");
  EXPECT_EQ(underBar(snap(1)), 160);
  EXPECT_EQ(underBar(snap(2)), 300);
  for (const Snapshot* s : {&snap(1), &snap(2)})
    for (const std::string& n : invoiceNums(*s)) EXPECT_EQ(std::stoll(n) % 10, 0) << n;
}

// Paging through a vendor between two with many payments reads about a page
// a key, never the neighbours' payments one by one.
TEST_F(PaymentHistory, ReadsOnlyTheVendorsOwnPayments) {
  addVendors({"A", "M", "Z"});
  std::vector<Payment> payments;
  for (int i = 1; i <= 300; ++i) payments.push_back({.receipt = i, .vendor = "A", .invoiceNum = i});
  for (int i = 1; i <= 40; ++i) payments.push_back({.receipt = 1000 + i, .vendor = "M", .invoiceNum = 7 * i});
  for (int i = 1; i <= 300; ++i) payments.push_back({.receipt = 2000 + i, .vendor = "Z", .invoiceNum = i});
  addPayments(payments);
  std::vector<int64_t> reads;
  for (int i = 0; i < 6; ++i) atNextIdle([&] { reads.push_back(screens::tableReads()); });
  keys({0, key::PgDn, 0, key::PgDn, 0, key::PgDn, 0, key::CtrlPgUp, 0, key::PgUp, 0, kReject});
  historyOf("M");
  ASSERT_EQ(snaps().size(), 6u);
  EXPECT_EQ(underBar(snap(0)), 7);
  EXPECT_EQ(std::stoll(invoiceNums(snap(3)).back()), 280);
  EXPECT_EQ(invoiceNums(snap(3)), invoiceNums(snap(2)));
  EXPECT_EQ(invoiceNums(snap(5)), invoiceNums(snap(4)));
  ASSERT_EQ(reads.size(), 6u);
  for (size_t i = 0; i < reads.size(); ++i) EXPECT_LT(reads[i] - (i ? reads[i - 1] : 0), 60) << i;
}

}  // namespace
