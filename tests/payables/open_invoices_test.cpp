// The open-invoice lookup (MAN) as the payment form uses it: the vendor's open
// invoices in invoice-number order with their total, where it opens, Enter and
// Esc with the caller's buffers given back, the locator, the empty list, and
// the reads kept to the vendor's own range of the key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/open_files.h"
#include "payables/payment_lists.h"
#include "payment_lists_fixture.h"
#include "runtime/dates.h"
#include "runtime/keys.h"
#include "screens/table_probe.h"
#include "services/globals.h"

namespace {

namespace key = rt::key;
constexpr int kReject = 279;
constexpr int kTop = 8, kRows = 12;   // the list's lines (the window is at row 1, column 1)

std::vector<std::string> orders(const Snapshot& s) { return listLines(s, kTop, kRows, 3, 8); }
std::vector<std::string> invoiceNums(const Snapshot& s) { return listLines(s, kTop, kRows, 13, 9); }
int barLine(const Snapshot& s) { return barAt(s, kTop, kRows, 3); }
// The invoice number on the line under the bar.
int64_t underBar(const Snapshot& s) {
  const int line = barLine(s);
  return line == 0 ? -1 : std::stoll(invoiceNums(s).at(static_cast<size_t>(line - 1)));
}

class OpenInvoices : public PaymentListsTest {
 protected:
  // MAN as the payment form's invoice field calls it: the vendor in the
  // VENDORS buffer, the typed number in a cleared ORDERAP buffer.
  void lookup(std::string_view vendor, int64_t typed = 0) {
    VEN.clear();
    VEN.CODE = vendor;
    OR2.clear();
    OR2.ORDER = typed;
    Mem.Action = 4;
    runProcedure(payables::MAN);
  }
  // `n` open invoices of one vendor: orders from `firstOrder`, invoice numbers
  // first, first + step, ...
  static std::vector<Invoice> many(const std::string& vendor, int n, int64_t firstOrder, int64_t first,
                                   int64_t step) {
    std::vector<Invoice> v;
    for (int i = 0; i < n; ++i)
      v.push_back({.order = firstOrder + i, .invoiceNum = first + i * step, .vendor = vendor, .dueCents = 1000});
    return v;
  }
};

// The window, the vendor's open invoices only (not those of a vendor whose code
// starts the same, not paid or overpaid ones, not one without an invoice
// number), in invoice-number order (equal numbers in the order stored), and a
// total that counts every open invoice of the vendor.
TEST_F(OpenInvoices, ListsTheVendorsOpenInvoicesInInvoiceNumberOrderWithTheirTotal) {
  addVendor({.code = "V1", .name = "First Vendor"});
  addVendors({"V0", "V10"});
  const int64_t day = rt::dayNumber(2026, 3, 15);
  addInvoices({
      {.order = 101, .invoiceNum = 300, .vendor = "V1", .dueCents = 5000, .totalCents = 10000},
      {.order = 102, .invoiceNum = 100, .vendor = "V1", .dueCents = 1234, .totalCents = 123456, .date = day,
       .company = "ACME"},
      {.order = 103, .invoiceNum = 200, .vendor = "V10", .dueCents = 999},
      {.order = 104, .invoiceNum = 150, .vendor = "V1", .dueCents = 0},
      {.order = 105, .invoiceNum = 120, .vendor = "V1", .dueCents = -500},
      {.order = 106, .invoiceNum = 0, .vendor = "V1", .dueCents = 700},
      {.order = 107, .invoiceNum = 250, .vendor = "V1", .dueCents = 100},
      {.order = 108, .invoiceNum = 100, .vendor = "V1", .dueCents = 50},
      {.order = 109, .invoiceNum = 90, .vendor = "V0", .dueCents = 10},
  });
  keys({0, key::Down, 0, kReject});
  lookup("V1");
  ASSERT_EQ(snaps().size(), 2u);
  const Snapshot& s = snap(0);
  EXPECT_EQ(s.at(2, 30, 13), "Open Invoices");
  EXPECT_EQ(s.at(4, 3, 16), "Invoice Locator:");
  EXPECT_EQ(s.at(4, 44, 8), "PAYABLES");
  EXPECT_EQ(rt::clip(s.at(6, 3, 68)), "Invoice # Comp Inv#   Inv Date       Inv Total  Amount Due  Company");
  EXPECT_EQ(s.at(21, 29, 19), "Total Open Invoices");
  EXPECT_EQ(s.at(24, 23, 28), "  Press Escape When Finish  ");
  EXPECT_EQ(orders(s), (std::vector<std::string>{"     102", "     108", "     107", "     101"}));
  EXPECT_EQ(rt::clip(s.at(kTop, 3, 68)), "     102        100   03/15/2026      $1234.56      $12.34  ACME");
  EXPECT_EQ(barLine(s), 1);
  EXPECT_EQ(s.at(20, 8, 5), "Name:");
  EXPECT_EQ(rt::clip(s.at(20, 15, 8)), "V1");
  EXPECT_EQ(rt::clip(s.at(20, 25, 35)), "First Vendor");
  EXPECT_EQ(s.at(22, 33, 11), "     $70.84");   // 50.00 + 12.34 + 7.00 + 1.00 + 0.50
  EXPECT_EQ(barLine(snap(1)), 2);
  EXPECT_EQ(Mem.Action, 4);
}

// The list opens on the invoice whose number was typed when it is one of the
// vendor's open invoices (with the invoices before it above it), else on the
// vendor's first open invoice.
TEST_F(OpenInvoices, OpensOnTheTypedInvoiceWhenItIsListedElseOnTheFirst) {
  struct Case {
    const char* what;
    int64_t typed;
    std::string firstLine;
    int bar;
  };
  const Case cases[] = {
      {"listed", 1009, "    1006", 4},
      {"nothing typed", 0, "    1000", 1},
      {"not on file", 555, "    1000", 1},
      {"paid", 3000, "    1000", 1},
      {"another vendor's", 2000, "    1000", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    addVendors({"V1", "V2"});
    std::vector<Invoice> invoices = many("V1", 20, 1000, 10, 10);
    invoices.push_back({.order = 2000, .invoiceNum = 95, .vendor = "V2", .dueCents = 100});
    invoices.push_back({.order = 3000, .invoiceNum = 96, .vendor = "V1", .dueCents = 0});
    addInvoices(invoices);
    keys({0, kReject});
    lookup("V1", c.typed);
    ASSERT_EQ(snaps().size(), 1u);
    EXPECT_EQ(orders(snap(0)).front(), c.firstLine);
    EXPECT_EQ(barLine(snap(0)), c.bar);
  }
}

// Enter chooses the highlighted invoice: it is left in the ORDERAP buffer and
// current; Esc leaves the ORDERAP buffer and current record as the caller had
// them. Either way the caller's VENDORS buffer and current record come back.
TEST_F(OpenInvoices, EnterLeavesTheChosenInvoiceAndGivesTheCallersOtherBuffersBack) {
  struct Case {
    int key;
    int16_t action;
  };
  for (const Case& c : {Case{key::Enter, 0}, Case{kReject, 4}}) {
    SCOPED_TRACE(c.key);
    TearDown();
    SetUp();
    addVendors({"V0", "V1"});
    addInvoices({{.order = 7, .invoiceNum = 70, .vendor = "V0", .dueCents = 100},
                 {.order = 11, .invoiceNum = 110, .vendor = "V1", .dueCents = 100},
                 {.order = 12, .invoiceNum = 120, .vendor = "V1", .dueCents = 200}});
    // The caller (the form) has both files open, VEN on its vendor with an
    // edit of its own, ORDERAP on another invoice with the typed number put in.
    int32_t vendorsHere = 0, invoicesHere = 0;
    OPEN_(VENDORS, Mem.VendorsOpen, vendorsHere, VEN, "VENDORS");
    OPEN_(ORDERAP, Mem.OrderApOpen, invoicesHere, OR2, "ORDERAP");
    VEN.CODE = "V1";
    VENDORS.get(VendorsRecord::VEND_KEY);
    ASSERT_EQ(rt::errorCode(), 0);
    VEN.NAME = "Typed but not saved";
    const int64_t vendorAt = VENDORS.pointer();
    const std::vector<uint8_t> vendor = VEN.bytes();
    OR2.ORDER = 7;
    ORDERAP.get(OrderapRecord::ORDER_KEY);
    ASSERT_EQ(rt::errorCode(), 0);
    const int64_t invoiceAt = ORDERAP.pointer();
    OR2.ORDER = 999;
    const std::vector<uint8_t> invoice = OR2.bytes();

    keys({key::Down, c.key});
    Mem.Action = 4;
    runProcedure(payables::MAN);
    EXPECT_EQ(Mem.Action, c.action);
    EXPECT_TRUE(VEN.sameAs(vendor));
    EXPECT_EQ(VENDORS.pointer(), vendorAt);
    if (c.action == 0) {
      EXPECT_EQ(OR2.ORDER.get(), 12);
      EXPECT_EQ(OR2.AMTDUE.scaled(), 200);
      EXPECT_EQ(ORDERAP.pointer(), 3);   // the chosen one is current (stored third)
    } else {
      EXPECT_TRUE(OR2.sameAs(invoice));
      EXPECT_EQ(ORDERAP.pointer(), invoiceAt);
    }
    EXPECT_TRUE(Mem.VendorsOpen && Mem.OrderApOpen);   // the caller's files stay open
    CLOSE_(ORDERAP, Mem.OrderApOpen, invoicesHere);
    CLOSE_(VENDORS, Mem.VendorsOpen, vendorsHere);
    EXPECT_FALSE(keysLeft());
  }
}

// A vendor with nothing to pick (only paid, overpaid or unnumbered invoices;
// none at all; a blank code) says "No open invoices" over the window until a
// key is pressed, then leaves as Esc does.
TEST_F(OpenInvoices, SaysNoOpenInvoicesWhenThereIsNothingToPick) {
  for (const char* vendor : {"V1", "V2", ""}) {
    SCOPED_TRACE(vendor);
    TearDown();
    SetUp();
    addVendors({"V1", "V2", "V3"});
    addInvoices({{.order = 1, .invoiceNum = 10, .vendor = "V1", .dueCents = 0},
                 {.order = 2, .invoiceNum = 20, .vendor = "V1", .dueCents = -100},
                 {.order = 3, .invoiceNum = 0, .vendor = "V1", .dueCents = 100},
                 {.order = 4, .invoiceNum = 30, .vendor = "V3", .dueCents = 100}});
    keys({0, 'x'});
    lookup(vendor, 4);
    ASSERT_EQ(snaps().size(), 1u);
    const Snapshot& s = snap(0);
    EXPECT_NE(s.row(25).find("No open invoices"), std::string::npos) << s.text;
    EXPECT_EQ(s.at(2, 30, 13), "Open Invoices");
    EXPECT_TRUE(orders(s).empty());
    EXPECT_EQ(Mem.Action, 4);
    EXPECT_EQ(OR2.ORDER.get(), 4);   // the typed number as it was
    EXPECT_FALSE(keysLeft());
  }
}

// The locator takes digits (a letter beeps and changes nothing) and finds the
// vendor's first open invoice whose number is not lower, or its last one; the
// invoices of a vendor whose numbers lie in between are never shown.
TEST_F(OpenInvoices, TheLocatorFindsTheVendorsFirstInvoiceNotLower) {
  addVendors({"V1", "V2"});
  std::vector<Invoice> invoices = many("V1", 20, 1000, 10, 10);   // 10, 20, ... 200
  for (const Invoice& i : many("V2", 20, 2000, 15, 10)) invoices.push_back(i);   // 15, 25, ...
  addInvoices(invoices);
  keys({0, '1', '5', '5', 0, 'x', 0, key::Esc, '9', '9', '9', '9', 0, kReject});
  lookup("V1");
  ASSERT_EQ(snaps().size(), 4u);
  EXPECT_EQ(rt::clip(snap(1).at(4, 20, 9)), "155");
  EXPECT_EQ(underBar(snap(1)), 160);
  EXPECT_EQ(std::stoll(invoiceNums(snap(1))[static_cast<size_t>(barLine(snap(1)) - 2)]), 150);
  EXPECT_EQ(snap(2).text, snap(1).text);
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(underBar(snap(3)), 200);
  for (const Snapshot* s : {&snap(1), &snap(3)})
    for (const std::string& n : invoiceNums(*s)) EXPECT_EQ(std::stoll(n) % 10, 0) << n;
}

// A vendor whose invoice numbers interleave with those of two large neighbours:
// opening (the total included) and every key read about the vendor's own
// invoices, never the neighbours' hundreds.
TEST_F(OpenInvoices, ReadsOnlyTheVendorsOwnInvoices) {
  addVendors({"A", "M", "Z"});
  std::vector<Invoice> invoices = many("A", 300, 1, 1, 1);
  for (const Invoice& i : many("M", 25, 1000, 2, 12)) invoices.push_back(i);
  for (const Invoice& i : many("Z", 300, 2000, 1, 1)) invoices.push_back(i);
  addInvoices(invoices);
  std::vector<int64_t> reads;
  for (int i = 0; i < 9; ++i) atNextIdle([&] { reads.push_back(screens::tableReads()); });
  keys({0, key::PgDn, 0, key::PgDn, 0, key::PgDn, 0, key::CtrlPgUp, 0, key::PgUp, 0, key::CtrlPgDn, 0,
        '9', '9', '9', 0, key::Esc, '1', 0, kReject});
  lookup("M");
  ASSERT_EQ(snaps().size(), 9u);
  EXPECT_EQ(orders(snap(0)).front(), "    1000");
  EXPECT_EQ(orders(snap(2)).back(), "    1024");
  EXPECT_EQ(orders(snap(3)), orders(snap(2)));   // nothing past the vendor's last invoice
  EXPECT_EQ(orders(snap(4)), orders(snap(5)));   // nothing before its first
  EXPECT_EQ(snap(0).at(22, 33, 11), "    $250.00");
  ASSERT_EQ(reads.size(), 9u);
  // A page is 12 lines: the total (26 reads) and a page fill with its lines
  // drawn at opening, about as much for a search; the neighbours hold 600.
  EXPECT_LT(reads[0], 70);
  for (size_t i = 1; i < reads.size(); ++i) EXPECT_LT(reads[i] - reads[i - 1], 50) << i;
}

}  // namespace
