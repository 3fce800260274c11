// The three statement reports over small files, output to a Disk file through
// stand-in destination calls: which invoices each selects, the statement
// breaks, the blocks, wide amounts, an empty pass, one vendor's range, Esc.
#include "reports/statements.h"

#include <gtest/gtest.h>

#include "runtime/keys.h"
#include "runtime/picture.h"
#include "statement_fixture.h"

namespace {

using namespace statement_test;

class Statements : public StatementTest {
 protected:
  void SetUp() override {
    StatementTest::SetUp();
    addCompany("MAIN", "Zeph Supplies Inc", "12 Harbour Road", "Springfield", "IL", 627040000);
    addCompany("EAST", "Zeph East Branch", "4 Dock St", "Boston", "MA", 21340000);
    setLines({"Thank you for your business", "", "Questions? Call 555-0100", "", "Net 30"});
    addVendor({.code = "ACME", .name = "Acme Tools", .address = "1 Main St", .city = "Dayton", .state = "OH",
               .zip = 454020000});
    addVendor({.code = "BOLT", .name = "Bolt & Nut Co", .address = "9 Side Ave", .city = "Erie", .state = "PA",
               .zip = 165011234});
  }
  // The record numbers (first field) of the invoice lines printed, in order.
  static std::vector<int64_t> printedOrders(const std::string& out) {
    std::vector<int64_t> orders;
    bool inTable = false;
    for (const std::string& l : linesOf(out)) {
      if (l.find("--------") != std::string::npos) {
        inTable = true;
        continue;
      }
      if (inTable && rt::clip(l).empty()) inTable = false;
      if (inTable) orders.push_back(std::stoll(l.substr(0, 11)));
    }
    return orders;
  }
  // The totals of the footers as shown (blank for none).
  static std::vector<std::string> totals(const std::string& out) {
    std::vector<std::string> t;
    const std::vector<std::string> ls = linesOf(out);
    for (size_t i = 0; i + 1 < ls.size(); ++i)
      if (ls[i].find("Total Amount Due") != std::string::npos) {
        const std::string& next = ls[i].find("Total Amount Due:") != std::string::npos ? ls[i] : ls[i + 1];
        const size_t at = next.find('$');
        t.push_back(at == std::string::npos ? "" : next.substr(at, next.find(' ', at) - at));
      }
    return t;
  }
  static std::string date10(int64_t age) { return rt::formatPicture(static_cast<double>(daysAgo(age)), "@d10"); }
};

// Which invoices each report prints: an amount due above 0, at least N days
// old (STATENET, CUSTNET: exactly N is in, N - 1 is out), of the chosen vendor
// (CUSTNET); a vendor with nothing selected gets no statement.
TEST_F(Statements, EachReportPrintsTheInvoicesItSelects) {
  addInvoices({{.order = 1, .invoiceNum = 11, .vendor = "ACME", .age = 30, .dueCents = 1000},
               {.order = 2, .invoiceNum = 12, .vendor = "ACME", .age = 29, .dueCents = 2000},
               {.order = 3, .invoiceNum = 13, .vendor = "ACME", .age = 90, .dueCents = 0, .paidCents = 500},
               {.order = 4, .invoiceNum = 14, .vendor = "ACME", .age = 90, .dueCents = -300},
               {.order = 5, .invoiceNum = 15, .vendor = "BOLT", .age = 10, .dueCents = 4000},
               {.order = 6, .invoiceNum = 16, .vendor = "BOLT", .age = 31, .dueCents = 5000},
               {.order = 7, .invoiceNum = 17, .vendor = "CRUX", .age = 5, .dueCents = 700}});
  struct Case {
    const char* name;
    void (*report)();
    int32_t days;
    const char* vendor;
    std::vector<int64_t> orders;
    std::vector<std::string> totals;
  };
  const Case cases[] = {
      {"OPENINV", reports::OPENINV, 30, "", {1, 2, 5, 6, 7}, {"$30.00", "$90.00", "$7.00"}},
      {"STATENET 30", reports::STATENET, 30, "", {1, 6}, {"$10.00", "$50.00"}},
      {"STATENET 0", reports::STATENET, 0, "", {1, 2, 5, 6, 7}, {"$30.00", "$90.00", "$7.00"}},
      {"CUSTNET BOLT 30", reports::CUSTNET, 30, "BOLT", {6}, {"$50.00"}},
      {"CUSTNET ACME 0", reports::CUSTNET, 0, "ACME", {1, 2}, {"$30.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mem.NetDays = c.days;
    Mem.StatementVendor = c.vendor;
    Mem.Action = 2;
    runProcedure(c.report);
    const std::string out = output();
    EXPECT_EQ(printedOrders(out), c.orders) << out;
    EXPECT_EQ(totals(out), c.totals);
    EXPECT_EQ(count(out, "Payment To"), static_cast<int>(c.totals.size()));
    EXPECT_EQ(Mem.Action, 0);
    EXPECT_EQ(Mem.NetDays, c.days);   // left as the caller set it
  }
}

// Two vendors: each statement has its own header (title in bold, the company of
// the vendor's first selected invoice, the vendor), its lines, its total and the
// footer with the statement lines; a missing company or vendor is a blank block.
TEST_F(Statements, EachVendorsStatementHasItsOwnBlocksLinesAndTotal) {
  addInvoices({{.order = 1001, .invoiceNum = 501, .vendor = "ACME", .age = 40, .dueCents = 0, .company = "MAIN"},
               {.order = 1002, .invoiceNum = 502, .vendor = "ACME", .age = 45, .dueCents = 12550,
                .paidCents = 2000, .company = "EAST"},
               {.order = 1003, .invoiceNum = 503, .vendor = "ACME", .age = 31, .dueCents = 7500, .company = "MAIN"},
               {.order = 1004, .invoiceNum = 504, .vendor = "GONE", .age = 60, .dueCents = 100, .company = "NONE"}});
  Mem.NetDays = 30;
  runProcedure(reports::STATENET);
  const std::vector<std::string> l = linesOf(output());
  ASSERT_GE(l.size(), 112u) << output();
  const std::string title = "                 ^[EV  E  N  D  O  R      S  T  A  T  E  M  E  N  T^[F";
  const std::string today = rt::formatPicture(static_cast<double>(rt::today()), "@dL21");
  // Page 1: ACME, from the EAST company (its first selected invoice's).
  EXPECT_EQ(l[1], title);
  EXPECT_EQ(l[4], "           **  Payment From  **");
  EXPECT_EQ(l[6], "\xB3 Zeph East Branch" + std::string(25, ' ') + "\xB3            " + rt::clip(today));
  EXPECT_EQ(l[7], "\xB3 4 Dock St" + std::string(32, ' ') + "\xB3");
  EXPECT_EQ(l[8], "\xB3 Boston                    MA 02134       \xB3");
  EXPECT_EQ(l[13], "         **   Payment To    **");
  EXPECT_EQ(l[15], "\xB3 ACME" + std::string(38, ' ') + "\xB3");
  EXPECT_EQ(l[16], "\xB3 Acme Tools" + std::string(32, ' ') + "\xB3");
  EXPECT_EQ(l[18], "\xB3 Dayton               OH 45402             \xB3");
  EXPECT_EQ(l[24], "  Record # Invoice # Inv Date       Inv Amount      Amount Paid    Amount Due");
  EXPECT_EQ(l[26], "      1002       502 " + date10(45) + "        $145.50           $20.00       $125.50");
  EXPECT_EQ(l[27], "      1003       503 " + date10(31) + "         $75.00            $0.00        $75.00");
  EXPECT_EQ(l[28 + 19], "^[E");
  EXPECT_EQ(l[28 + 21], " \xBA  Thank you for your business   \xBA             \xBA" + std::string(25, ' ') + "\xBA");
  EXPECT_EQ(l[28 + 24], " \xBA" + std::string(32, ' ') + "\xBA             \xBA               $200.50   \xBA");
  EXPECT_EQ(l[28 + 25], " \xBA             Net 30             \xBA             \xBA" + std::string(25, ' ') + "\xBA");
  EXPECT_EQ(l[28 + 27], "^[F");
  EXPECT_EQ(l[28 + 28], "\f");   // the page ends: the next statement does not fit
  // Page 2: a vendor and a company not on file: blank blocks, its own total.
  const size_t p2 = 56;   // its first (empty) line shares the form feed's
  EXPECT_EQ(l[p2 + 1], title);
  EXPECT_EQ(l[p2 + 6], "\xB3" + std::string(42, ' ') + "\xB3            " + rt::clip(today));
  EXPECT_EQ(l[p2 + 15], "\xB3 GONE" + std::string(38, ' ') + "\xB3");
  EXPECT_EQ(l[p2 + 16], "\xB3" + std::string(43, ' ') + "\xB3");
  EXPECT_EQ(l[p2 + 26], "      1004       504 " + date10(60) + "          $1.00            $0.00         $1.00");
  EXPECT_EQ(totals(output()), (std::vector<std::string>{"$200.50", "$1.00"}));
}

// The other two layouts: OPENINV's boxed bold title, its "Payments From" and its
// total beside the label; CUSTNET's blocks at column 8, its lines a column on,
// its statement lines at column 7 and its total in a box inside a box.
TEST_F(Statements, OpenInvoicesAndOneVendorsStatementHaveTheirOwnFraming) {
  addInvoices({{.order = 7, .invoiceNum = 70, .vendor = "ACME", .age = 3, .dueCents = 4250, .company = "MAIN"}});
  struct Case {
    const char* name;
    void (*report)();
    std::vector<std::pair<size_t, std::string>> lines;   // line index, text
  };
  const std::string line = "7        70 " + date10(3) + "         $42.50            $0.00        $42.50";
  const Case cases[] = {
      {"OPENINV",
       reports::OPENINV,
       {{0, std::string(15, ' ') + "^[E\xDA" + std::string(48, '\xC4') + "\xBF"},
        {1, std::string(15, ' ') + "\xB3 V  E  N  D  O  R     S  T  A  T  E  M  E  N  T \xB3"},
        {2, std::string(15, ' ') + "\xC0" + std::string(48, '\xC4') + "\xD9^[F"},
        {5, "           **  Payments From  **"},
        {16, "\xB3 Acme Tools" + std::string(32, ' ') + "\xB3"},
        {27, "         " + line},
        {27 + 20, " \xBA  Thank you for your business   \xBA    \xBA" + std::string(38, ' ') + "\xBA"},
        {27 + 22, " \xBA    Questions? Call 555-0100    \xBA    \xBATotal Amount Due:              $42.50 \xBA"}}},
      {"CUSTNET",
       reports::CUSTNET,
       {{4, "       **  Payment From  **"},
        {13, "       **  Payment To    **"},
        {26, "          " + line},
        {26 + 22, "    \xBA  Thank you for your business   \xBA          \xBA \xC9" + std::string(21, '\xCD') +
                      "\xBB \xBA"},
        {26 + 25, "    \xBA" + std::string(32, ' ') + "\xBA          \xBA \xBA              $42.50 \xBA \xBA"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mem.NetDays = 0;
    Mem.StatementVendor = "ACME";
    runProcedure(c.report);
    const std::vector<std::string> l = linesOf(output());
    for (const auto& [at, text] : c.lines) {
      ASSERT_LT(at, l.size());
      EXPECT_EQ(l[at], text) << "line " << at << "\n" << output();
    }
  }
}

// Every amount shows whole at its field's largest value, 100,000.00 included;
// a vendor's total beyond one invoice's range too.
TEST_F(Statements, AmountsShowWholeUpToTheirFieldsRange) {
  addInvoices({{.order = 999999999, .invoiceNum = 999999999, .vendor = "ACME", .age = 1, .dueCents = 999999999,
                .totalCents = 999999999, .paidCents = 99999999999},
               {.order = 2, .invoiceNum = 2, .vendor = "ACME", .age = 1, .dueCents = 10000000,
                .totalCents = -10000000, .paidCents = -99999999999}});
  for (void (*report)() : {reports::OPENINV, reports::STATENET, reports::CUSTNET}) {
    Mem.NetDays = 0;
    Mem.StatementVendor = "ACME";
    runProcedure(report);
    const std::string out = output();
    EXPECT_EQ(out.find("***"), std::string::npos) << out;   // no amount in stars
    EXPECT_NE(out.find(" 999999999 999999999 "), std::string::npos);
    EXPECT_NE(out.find("$9,999,999.99  $999,999,999.99 $9,999,999.99"), std::string::npos) << out;
    EXPECT_NE(out.find("-$100,000.00 -$999,999,999.99   $100,000.00"), std::string::npos) << out;
    EXPECT_EQ(totals(out), (std::vector<std::string>{"$10,099,999.99"}));
  }
}

// Nothing selected: no header, no line, one footer with the statement lines
// and no total.
TEST_F(Statements, APassThatSelectsNothingPrintsOneFooterWithoutATotal) {
  addInvoices({{.order = 1, .invoiceNum = 1, .vendor = "ACME", .age = 3, .dueCents = 500}});
  Mem.NetDays = 30;
  runProcedure(reports::STATENET);
  const std::string out = output();
  EXPECT_EQ(count(out, "Payment"), 0) << out;
  EXPECT_EQ(count(out, "Thank you for your business"), 1);
  EXPECT_EQ(totals(out), (std::vector<std::string>{""}));
}

// CUSTNET starts at the vendor's first invoice of the key and stops after its
// last: the pass reads the vendor's invoices only, whatever lies around them.
TEST_F(Statements, OneVendorsStatementReadsThatVendorsInvoicesOnly) {
  std::vector<Invoice> all;
  for (int i = 1; i <= 40; ++i) {
    const char* vendor = i <= 20 ? "ACME" : i <= 22 ? "BOLT" : "CRUX";
    all.push_back({.order = i, .invoiceNum = i, .vendor = vendor, .age = i == 21 ? 2 : 60, .dueCents = 100});
  }
  addInvoices(all);
  Mem.NetDays = 30;
  Mem.StatementVendor = "BOLT";
  runProcedure(reports::CUSTNET);
  EXPECT_EQ(printedOrders(output()), (std::vector<int64_t>{22}));
  ASSERT_EQ(g_dest.statusAtClean.size(), 1u);
  EXPECT_EQ(g_dest.statusAtClean[0], "40 Records, 2 Processed, 1 Printed,  <Esc> to Abort");
}

// Esc during the run: the statement under way gets its footer, then the cancel
// banner; no other vendor's statement is started.
TEST_F(Statements, EscEndsThePassAfterTheFooterOfTheStatementUnderWay) {
  addInvoices({{.order = 1, .invoiceNum = 1, .vendor = "ACME", .age = 60, .dueCents = 100},
               {.order = 2, .invoiceNum = 2, .vendor = "ACME", .age = 60, .dueCents = 200},
               {.order = 3, .invoiceNum = 3, .vendor = "BOLT", .age = 60, .dueCents = 300}});
  keys({rt::key::Esc});   // waiting when the first record has been read
  Mem.NetDays = 0;
  runProcedure(reports::STATENET);
  const std::string out = output();
  EXPECT_EQ(printedOrders(out), (std::vector<int64_t>{1})) << out;
  EXPECT_EQ(totals(out), (std::vector<std::string>{"$1.00"}));
  EXPECT_EQ(count(out, "Payment To"), 1);
  EXPECT_EQ(g_dest.cancels, 1);
  EXPECT_LT(out.find("Thank you"), out.find("REPORT CANCELLED"));
}

}  // namespace
