// The demo company (deterministic, consistent between its files) and check (finds
// damage that other programs or a crash can leave).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "check_cases.h"
#include "data/records_defs.h"
#include "runtime/dates.h"
#include "support/pty.h"
#include "tool_runner.h"

namespace {

using tooltest::TempDir;

// These paths are relative to the company's root and are joined to the test directory's path
// before use.
const char* kOrders = "MENU/DATA/ORDERAP.DAT";
const char* kPayments = "MENU/DATA/PAYMENTP.DAT";
const char* kVendors = "MENU/DATA/VENDORS.DAT";

// The fixed "today" keeps the dates the same whatever day the tests run, so the seed is the only
// thing that varies. Other tests count on the 40 vendors and 400 invoices, as in "there are 40
// records" and "400 of 400".
std::vector<std::string> demo(const std::string& seed) {
  return {"demo", "--vendors", "40", "--invoices", "400", "--seed", seed, "--today", "2024-06-30"};
}

TEST(Demo, SameSeedGivesTheSameCompanyAndAnotherSeedAnother) {
  TempDir a, b, c;
  auto ra = a.run(demo("7"));
  ASSERT_EQ(ra.exitCode, 0) << ra.err;
  EXPECT_NE(ra.out.find("40 vendors"), std::string::npos) << ra.out;
  EXPECT_NE(ra.out.find("400 invoices"), std::string::npos);
  ASSERT_EQ(b.run(demo("7")).exitCode, 0);
  ASSERT_EQ(c.run(demo("8")).exitCode, 0);
  for (const rt::FileDef* def : data::allFileDefs()) {
    // Files kept outside the drive root and the logon files are left out of the comparison.
    if (def->base != rt::FileBase::DriveRoot || data::isLogonFile(*def)) continue;
    SCOPED_TRACE(def->name);
    auto ea = a.run({"export", def->name});
    ASSERT_EQ(ea.exitCode, 0) << ea.err;
    // The exported text is compared, not the database files, so what counts is the records'
    // content and order.
    EXPECT_EQ(ea.out, b.run({"export", def->name}).out);
  }
  EXPECT_NE(a.run({"export", "VENDORS"}).out, c.run({"export", "VENDORS"}).out);
  EXPECT_NE(a.run({"export", "ORDERAP"}).out, c.run({"export", "ORDERAP"}).out);
}

TEST(Demo, FilesAgreeWithEachOther) {
  TempDir dir;
  ASSERT_EQ(dir.run(demo("3")).exitCode, 0);
  EXPECT_EQ(dir.run({"check"}).exitCode, 0);
  EXPECT_EQ(dir.run({"export", "CONTROL"}).out, "HEADING\nHARBOR LANE HARDWARE\n");
  // Every vendor's balance is the sum of its invoices' amounts due.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / kVendors).c_str(), &db), SQLITE_OK);
  // The other files are attached to the vendors' connection under short names, so that one query
  // can compare records across files. A table without a prefix, like VENDORS, is then the one in
  // the main file.
  std::string attach = "ATTACH '" + (dir.path() / kOrders).string() + "' AS o; ATTACH '" +
                       (dir.path() / kPayments).string() + "' AS p; ATTACH '" +
                       (dir.path() / "MENU/DATA/PRODUCTS.DAT").string() + "' AS pr; ATTACH '" +
                       (dir.path() / "MENU/INFO.DAT").string() + "' AS i; ATTACH '" +
                       (dir.path() / "MENU/DATA/NETCODE.DAT").string() + "' AS n";
  ASSERT_EQ(sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // A query that fails or gives no row counts as -1, which satisfies neither the checks for
  // exactly 0 nor those for more than 0, so a broken query cannot pass as "nothing wrong".
  auto count = [&](const char* q) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, q, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
  };
  EXPECT_EQ(count("SELECT count(*) FROM VENDORS v WHERE DUE <> (SELECT coalesce(sum(AMTDUE), 0) "
                  "FROM o.ORDERAP WHERE CUS_CODE = v.CODE)"), 0);
  // Some balances must be above zero, or the comparison before this would also hold for a company
  // where nothing is owed.
  EXPECT_GT(count("SELECT count(*) FROM VENDORS WHERE DUE > 0"), 0);
  // Each invoice: paid + due = total; payments add up to what was paid.
  EXPECT_EQ(count("SELECT count(*) FROM o.ORDERAP WHERE AMTPAID + AMTDUE <> TOTAL"), 0);
  // For an invoice without payments sum() gives NULL, and a comparison with NULL would leave the
  // row uncounted. coalesce makes it 0, so an invoice marked as paid without any payment is found.
  EXPECT_EQ(count("SELECT count(*) FROM o.ORDERAP r WHERE AMTPAID <> (SELECT coalesce(sum(AMTDUE), 0) "
                  "FROM p.PAYMENTP WHERE \"ORDER\" = r.\"ORDER\" AND CUS_CODE = r.CUS_CODE)"), 0);
  EXPECT_GT(count("SELECT count(*) FROM o.ORDERAP WHERE AMTDUE > 0"), 0);     // open ones
  EXPECT_GT(count("SELECT count(*) FROM o.ORDERAP WHERE AMTDUE = 0"), 0);     // paid ones
  // References resolve: vendors of invoices and products, companies, terms.
  EXPECT_EQ(count("SELECT count(*) FROM o.ORDERAP WHERE CUS_CODE NOT IN (SELECT CODE FROM VENDORS)"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM pr.PRODUCTS WHERE DISTRIBUTOR NOT IN (SELECT CODE FROM VENDORS)"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM o.ORDERAP WHERE COMPCODE NOT IN (SELECT CODE FROM i.INFO)"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM VENDORS WHERE NETCODE NOT IN (SELECT CODE FROM n.NETCODE)"), 0);
  // With no products at all, the check of their vendors would pass without testing anything.
  EXPECT_GT(count("SELECT count(*) FROM pr.PRODUCTS"), 0);
  // Vendor statuses are the ones the vendor form offers, both of them used.
  const std::string statuses = std::string("('") + data::kVendorActive + "', '" + data::kVendorNonActive + "')";
  EXPECT_EQ(count(("SELECT count(*) FROM VENDORS WHERE TYPEMUS NOT IN " + statuses).c_str()), 0);
  EXPECT_GT(count((std::string("SELECT count(*) FROM VENDORS WHERE TYPEMUS = '") + data::kVendorNonActive + "'").c_str()), 0);
  // Dates fall in the six months before "today".
  std::string today = std::to_string(rt::dayNumber(2024, 6, 30));
  // Dates are stored as day numbers, so they compare as integers. The earliest day allowed is
  // 2024-06-30 less 181 days, which is 2024-01-01, since June 30 is day 182 of a leap year.
  EXPECT_EQ(count(("SELECT count(*) FROM o.ORDERAP WHERE DATE > " + today + " OR DATE < " + today +
                   " - 181").c_str()), 0);
  EXPECT_EQ(count(("SELECT count(*) FROM p.PAYMENTP WHERE DATE > " + today).c_str()), 0);
  sqlite3_close(db);
}

// --products N: exactly N products, spread over the vendors with about one
// vendor in ten carrying none; the default of 0 to 4 each is left as it was.
TEST(Demo, ProductsInAllAreSpreadOverTheVendorsWithSomeCarryingNone) {
  TempDir dir, plain;
  auto r = dir.run({"demo", "--vendors", "200", "--invoices", "0", "--products", "3000", "--today", "2024-06-30"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("3000 products"), std::string::npos) << r.out;
  EXPECT_EQ(dir.run({"check"}).exitCode, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / kVendors).c_str(), &db), SQLITE_OK);
  const std::string attach = "ATTACH '" + (dir.path() / "MENU/DATA/PRODUCTS.DAT").string() + "' AS pr";
  ASSERT_EQ(sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  auto count = [&](const char* q) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, q, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
  };
  EXPECT_EQ(count("SELECT count(*) FROM pr.PRODUCTS"), 3000);
  EXPECT_EQ(count("SELECT count(*) FROM pr.PRODUCTS WHERE DISTRIBUTOR NOT IN (SELECT CODE FROM VENDORS)"), 0);
  // Vendors that no product names.
  const int64_t without = count("SELECT count(*) FROM VENDORS WHERE CODE NOT IN (SELECT DISTRIBUTOR FROM pr.PRODUCTS)");
  // One in ten of 200 vendors would be 20; the bounds from 5 to 40 leave room for chance in the
  // spread.
  EXPECT_GE(without, 5);
  EXPECT_LE(without, 40);
  // If at least 5 vendors carry none, the other 195 or fewer share 3000 products, about 15.4 or
  // more each, so the fullest one has at least 16.
  EXPECT_GT(count("SELECT max(n) FROM (SELECT count(*) AS n FROM pr.PRODUCTS GROUP BY DISTRIBUTOR)"), 15);
  sqlite3_close(db);
  auto p = plain.run({"demo", "--vendors", "200", "--invoices", "0", "--today", "2024-06-30"});
  ASSERT_EQ(p.exitCode, 0) << p.err;
  // At 0 to 4 products each, 200 vendors can have 800 at most, so this count can only come from
  // the option.
  EXPECT_EQ(p.out.find("3000 products"), std::string::npos);
  // A fresh directory, so that the refusal is about the number and not about a company already
  // there.
  TempDir bad;
  auto refused = bad.run({"demo", "--products", "-1"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("--products must be a whole number from 0"), std::string::npos) << refused.err;
}

TEST(Demo, RefusesADirectoryThatHoldsACompany) {
  TempDir dir;
  ASSERT_EQ(dir.run({"init"}).exitCode, 0);
  // The "-" makes import read the CSV from standard input, which is the second argument here.
  ASSERT_EQ(dir.run({"import", "VENDORS", "-"}, "CODE\nMINE\n").exitCode, 0);
  auto r = dir.run(demo("1"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("already holds a company"), std::string::npos) << r.err;
  EXPECT_EQ(dir.run({"export", "VENDORS"}).out.find("MINE") != std::string::npos, true);
  // A demo company's heading is HARBOR LANE HARDWARE, so this one shows that the refused run did
  // not replace the control file either.
  EXPECT_EQ(dir.run({"export", "CONTROL"}).out, "HEADING\nACCOUNTS PAYABLE\n");
}

// Damage made through plain SQL, and what check must say about it: the cases
// of local files only, then the stored values that the server is checked for too.
struct Damage {
  std::string name;
  // Path from the company's root, with the extension.
  std::string file;
  // SQL run on that file; when it is empty the file is deleted instead.
  std::string statement;
  // A part of the line check must print, matched anywhere in its output.
  std::string says;
};

std::vector<Damage> damages() {
  std::vector<Damage> out = {
      {"dropped key index", "MENU/DATA/ORDERAP.DAT", "DROP INDEX ORDERAP_COMP", "key index ORDERAP_COMP is missing"},
      {"index of its own", "MENU/DATA/VENDORS.DAT", "CREATE INDEX mine ON VENDORS (CITY)",
       "index mine is not a key of VENDORS"},
      {"changed key index", "MENU/DATA/VENDORS.DAT",
       "DROP INDEX VENDORS_VNAME_KEY; CREATE INDEX VENDORS_VNAME_KEY ON VENDORS (NAME, CITY)",
       "key index VENDORS_VNAME_KEY differs"},
      {"wrong record count", "MENU/DATA/VENDORS.DAT", "UPDATE VENDORS_RECORDS SET n = n + 5",
       "the record count says 45 but there are 40 records"},
      {"text in a number", "MENU/DATA/ORDERAP.DAT", "UPDATE ORDERAP SET TOTAL = 'lots' WHERE RECNO = 9",
       "record 9, field TOTAL: is not a whole number"},
      {"control file missing", "MENU/CONTROL.DAT", "", "missing, and the program cannot create it"},
  };
  // The shared cases give only the bare file name, since the server's tables have no path: VENDORS
  // becomes MENU/DATA/VENDORS.DAT here.
  for (const checkcases::ValueDamage& d : checkcases::kValueDamage)
    out.push_back({d.name, std::string("MENU/DATA/") + d.file + ".DAT", d.statement, d.says});
  return out;
}

// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class Check : public ::testing::TestWithParam<Damage> {};

// The company is checked before the damage as well, so what the second check reports can only come
// from the damage.
TEST_P(Check, FindsDamageAndExitsNonZero) {
  const Damage& d = GetParam();
  TempDir dir;
  ASSERT_EQ(dir.run(demo("5")).exitCode, 0);
  auto clean = dir.run({"check"});
  ASSERT_EQ(clean.exitCode, 0) << clean.out;
  EXPECT_NE(clean.out.find("All files are sound"), std::string::npos);
  if (!d.statement.empty()) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / d.file).c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    ASSERT_EQ(sqlite3_exec(db, d.statement.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << msg;
    // The connection is closed before check runs as another process on the same file.
    sqlite3_close(db);
  } else {
    std::filesystem::remove(dir.path() / d.file);
  }
  auto r = dir.run({"check"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find(d.says), std::string::npos) << r.out;
  // Exactly one file: damage in one must not make check report the others too.
  EXPECT_NE(r.out.find("1 file with problems"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Table, Check, ::testing::ValuesIn(damages()), [](const auto& info) {
  // GoogleTest allows only letters, digits and underscores in these names, so "dropped key index"
  // becomes dropped_key_index. Two cases whose names differ only in other characters would clash.
  std::string n = info.param.name;
  // isalnum is undefined for negative values, which a plain char can have, hence the cast.
  for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// This plain test can share the name Check with the parameterized ones because those are
// registered as Table/Check.
TEST(Check, ADatabaseThatIsNotOneIsAProblem) {
  TempDir dir;
  ASSERT_EQ(dir.run({"init"}).exitCode, 0);
  // A SQLite database starts with a fixed header, so a file filled with the letter x is refused as
  // not being one.
  tooltest::writeFile(dir.path() / "MENU/DATA/SHIP.DAT", std::string(8192, 'x'));
  auto r = dir.run({"check"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("SHIP     MENU/DATA/SHIP.DAT: PROBLEMS:"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// Long work shows its progress on stderr when that is a terminal, and only then.
TEST(Demo, ShowsProgressOnATerminalOnly) {
  TempDir quiet, shown;
  auto r = quiet.run(demo("2"));
  ASSERT_EQ(r.exitCode, 0);
  // In this run stderr is captured rather than a terminal, so not even an erased progress line may
  // appear in it.
  EXPECT_EQ(r.err, "");
  Pty terminal;
  ASSERT_TRUE(terminal.ok());
  auto args = demo("2");
  args.insert(args.end(), {"--root", shown.path().string()});
  // The terminal's slave end is handed to the program in place of the captured stderr, and what it
  // wrote is read from the other end after it has finished.
  auto t = TempDir::runIn(shown.path(), args, "", terminal.slaveFd());
  ASSERT_EQ(t.exitCode, 0);
  std::string screen = terminal.drain();
  EXPECT_NE(screen.find("Invoices: 400 of 400 (100%)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Vendors: 40 of 40"), std::string::npos) << screen;
  // The four characters are a carriage return, which goes back to the first column, and ESC [ K,
  // which erases from there to the end of the line.
  EXPECT_EQ(screen.substr(screen.size() - 4), "\r\033[K") << "the line is erased at the end";
}

}  // namespace
