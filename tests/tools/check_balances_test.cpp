// zeph-data check and check --repair on the balances: vendors whose VEN.DUE is
// not the sum of their invoices' amounts due, payments whose invoice is gone,
// and the repair, which writes every balance or none.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/record_file.h"
#include "tool_runner.h"

namespace {

using tooltest::TempDir;

// The first column of every row, one a line; errors as "error: ...".
std::string sql(const std::string& db, const std::string& statements) {
  sqlite3* c = nullptr;
  sqlite3_open(db.c_str(), &c);
  // A lock another connection holds on the file is waited out for up to two seconds before a
  // statement fails.
  sqlite3_busy_timeout(c, 2000);
  std::string out;
  const char* tail = statements.c_str();
  // Each prepare compiles one statement and moves `tail` past it, so a text like "ATTACH ...;
  // SELECT ..." runs in order on one connection and the SELECT sees the attached file.
  while (*tail) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c, tail, -1, &st, &tail) != SQLITE_OK) {
      out += std::string("error: ") + sqlite3_errmsg(c) + "\n";
      break;
    }
    // Blanks or a comment after the last semicolon compile to no statement without being an error.
    if (!st) break;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out += std::string(t ? reinterpret_cast<const char*>(t) : "NULL") + "\n";
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(c);
  return out;
}

bool has(const tooltest::Result& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

// The same directory goes through a clean check, damage, a check that only reports, a repair
// blocked by a held record, a repair that succeeds and a last check. Each stage relies on the
// state the one before it left, so their order matters.
TEST(CheckBalances, ReportsWrongBalancesAndLostInvoicesAndRepairsAllBalancesOrNone) {
  TempDir dir;
  ASSERT_EQ(dir.run({"demo", "--vendors", "3", "--invoices", "12", "--today", "2024-06-30"}).exitCode, 0);
  const std::string vendors = (dir.path() / "MENU/DATA/VENDORS.DAT").string();
  const std::string payments = (dir.path() / "MENU/DATA/PAYMENTP.DAT").string();
  const std::string orderap = (dir.path() / "MENU/DATA/ORDERAP.DAT").string();
  // Vendors whose balance is not the sum of their invoices.
  const std::string wrong = "ATTACH '" + orderap + "' AS o; SELECT CODE FROM VENDORS v WHERE DUE <> "
                            "(SELECT coalesce(sum(AMTDUE), 0) FROM o.ORDERAP WHERE CUS_CODE = v.CODE) ORDER BY CODE";

  auto clean = dir.run({"check"});
  EXPECT_EQ(clean.exitCode, 0) << clean.out;
  EXPECT_TRUE(has(clean, "BALANCES VEN.DUE against the invoices' OR2.AMTDUE: 3 vendors, ok\n")) << clean.out;
  EXPECT_TRUE(has(clean, "PAYMENTS the invoices the payments name: ok\n")) << clean.out;
  ASSERT_EQ(sql(vendors, wrong), "");

  // Another program changes two balances by 12.34 and moves a payment to an invoice that is not on file.
  ASSERT_EQ(sql(vendors, "UPDATE VENDORS SET DUE = DUE + 1234 WHERE RECNO IN (1, 3)"), "");
  ASSERT_EQ(sql(payments, "UPDATE PAYMENTP SET \"ORDER\" = 999999 WHERE RECNO = 1"), "");
  // One vendor code to a line in code order, each with its own newline, so counting newlines
  // counts the vendors.
  const std::string codes = sql(vendors, wrong);
  ASSERT_EQ(std::count(codes.begin(), codes.end(), '\n'), 2) << codes;
  const std::string first = codes.substr(0, codes.find('\n'));
  // All the balances in one string: comparing it later shows whether any one of them was written.
  const std::string stored = sql(vendors, "SELECT group_concat(DUE) FROM VENDORS");

  auto found = dir.run({"check"});
  EXPECT_EQ(found.exitCode, 1);
  EXPECT_TRUE(has(found, "BALANCES VEN.DUE against the invoices' OR2.AMTDUE: PROBLEMS:\n    vendor \"" + first +
                             "\": VEN.DUE is "))
      << found.out;
  EXPECT_TRUE(has(found, "invoice 999999 is not on file\n")) << found.out;
  // Two balances and one payment make the three.
  EXPECT_TRUE(has(found, "3 balance or payment problems\n")) << found.out;
  EXPECT_FALSE(has(found, "All files are sound")) << found.out;
  EXPECT_EQ(sql(vendors, "SELECT group_concat(DUE) FROM VENDORS"), stored) << "check alone wrote";

  {
    // A station holds the second vendor past the repair's wait: no balance is written.
    rt::setDriveRoot(dir.path().string());
    VendorsRecord ven;
    rt::RecordFile station(data::vendorsDef(), ven);
    station.open(rt::OpenMode::Shared);
    // The text is first code, newline, second code, newline. With codes of four characters it is
    // 10 long, and substr(5, 10 - 4 - 2) takes the four characters of the second.
    ven.CODE = codes.substr(first.size() + 1, codes.size() - first.size() - 2);
    station.hold();
    station.get(VendorsRecord::VEND_KEY);
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    // The station stays open until this run has returned, so the record is held for the whole of
    // the repair's short wait.
    auto held = dir.run({"check", "--repair", "--wait", "0.2"});
    EXPECT_EQ(held.exitCode, 1);
    EXPECT_TRUE(has(held, "    not repaired, nothing written: vendor \"" + ven.CODE.clip() + "\": RECORD IS ALREADY HELD"))
        << held.out;
    // The first vendor was free to be repaired, yet its balance must be unchanged too: one held
    // record stops them all.
    EXPECT_EQ(sql(vendors, "SELECT group_concat(DUE) FROM VENDORS"), stored);
    station.close();
    // The root was set for the station opened inside this test process; it is set back so that
    // later tests do not resolve files under this directory.
    rt::setDriveRoot("");
  }

  auto repaired = dir.run({"check", "--repair"});
  EXPECT_EQ(repaired.exitCode, 1) << "the lost invoice is still a problem";
  EXPECT_TRUE(has(repaired, "BALANCES VEN.DUE against the invoices' OR2.AMTDUE: 2 balances repaired\n    vendor \"" +
                                first + "\": VEN.DUE "))
      << repaired.out;
  EXPECT_TRUE(has(repaired, " -> ")) << repaired.out;
  // Of the three problems the two balances are gone. The payment stays, because the repair
  // corrects balances and does not touch payments.
  EXPECT_TRUE(has(repaired, "1 balance or payment problem\n")) << repaired.out;
  EXPECT_EQ(sql(vendors, wrong), "");

  auto after = dir.run({"check"});
  EXPECT_TRUE(has(after, "BALANCES VEN.DUE against the invoices' OR2.AMTDUE: 3 vendors, ok\n")) << after.out;
  EXPECT_TRUE(has(after, "invoice 999999 is not on file\n")) << after.out;
}

TEST(CheckBalances, AWaitThatIsNotANumberIsRefused) {
  TempDir dir;
  // The value is refused as a usage error with exit code 2, which sets it apart from the 1 that
  // stands for problems found in the data.
  auto r = dir.run({"check", "--repair", "--wait", "soon"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--wait takes seconds from 0 to 3600, not \"soon\""), std::string::npos) << r.err;
}

}  // namespace
