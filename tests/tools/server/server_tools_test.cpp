// zeph-data on a company whose files are on the server: init --db, demo,
// export, check, and copy between local files and the server, all or nothing.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>

#include "../../runtime/storage_backend.h"
#include "../check_cases.h"
#include "../tool_runner.h"

namespace {

using tooltest::TempDir;

// Runs zeph-data as a child process on companies whose tables live in a PostgreSQL schema, and
// checks the outcome both through the tool's own output and by direct SQL. Each test makes
// temporary directories and a schema of its own, and the fixture supplies the server's address.
// State passes from one step to the next only through those directories and the schema, so the
// commands must run in the order written. Several tests give a local company the same data, and
// its output is then the expected value for the server's.
bool has(const tooltest::Result& r, const std::string& text) {
  return r.out.find(text) != std::string::npos || r.err.find(text) != std::string::npos;
}

// The process id keeps two runs on one cluster apart, but tests in one process share it, so each
// passes a word of its own: "co" in process 4321 gives "co4321". Keep the word in small letters,
// because serverSql puts the name into SET unquoted and PostgreSQL folds it.
std::string uniqueSchema(const char* what) { return std::string(what) + std::to_string(::getpid()); }

// Rows of a query in `schema`, one "a|b" a line.
std::string serverSql(const std::string& schema, const std::string& q) {
  PGconn* c = PQconnectdb(testdefs::testServerUrl().c_str());
  // The setting lasts as long as this connection, which serves one call, so the next call must
  // name its schema again.
  PQclear(PQexec(c, ("SET search_path TO " + schema).c_str()));
  PGresult* r = PQexec(c, q.c_str());
  std::string out;
  // A failure becomes part of the result, so a comparison with "" or "0\n" fails and prints the
  // server's own words. A statement that succeeds without rows gives "".
  if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
    out = std::string("error: ") + PQresultErrorMessage(r);
  for (int i = 0; i < PQntuples(r); ++i) {
    for (int j = 0; j < PQnfields(r); ++j) out += (j ? "|" : "") + std::string(PQgetvalue(r, i, j));
    out += "\n";
  }
  PQclear(r);
  PQfinish(c);
  return out;
}

// Gives the first column of each row, one a line. It also serves for writes: an INSERT does its
// work in the first step, which returns no row, so the result is "". A statement that does not
// prepare gives "" as well.
std::string localSql(const std::string& db, const std::string& q) {
  sqlite3* c = nullptr;
  sqlite3_open(db.c_str(), &c);
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(c, q.c_str(), -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW)
      out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "\n";
  sqlite3_finalize(st);
  sqlite3_close(c);
  return out;
}

// Every record of the files that carry the company's money, as exported.
std::string exports(const TempDir& dir) {
  std::string out;
  for (const char* f : {"VENDORS", "ORDERAP", "PAYMENTP", "CONTROL", "ADS"}) {
    tooltest::Result r = dir.run({"export", f});
    // Not fatal, so the remaining files are still exported and the caller's comparison shows how
    // far the two companies differ.
    EXPECT_EQ(r.exitCode, 0) << f << ": " << r.err;
    out += r.out;
  }
  return out;
}

class ServerTools : public ::testing::Test {
 protected:
  void SetUp() override {
    url_ = testdefs::testServerUrl();
    // A fatal failure here keeps the test body from running. libpq would take an empty address as
    // a request for its defaults and might reach some other database.
    ASSERT_FALSE(url_.empty()) << "no test cluster: scripts/pg-cluster.sh start did not run";
  }
  std::string url_;
};

// The records travel from local files to the server and from there to a second local company.
// Comparing both ends with the first company shows which direction lost something.
TEST_F(ServerTools, ACompanyGoesToTheServerAndBackWithEveryRecord) {
  TempDir local, server, back, taken;
  ASSERT_EQ(local.run({"demo", "--vendors", "4", "--invoices", "30", "--today", "2024-06-30"}).exitCode, 0);
  const std::string schema = uniqueSchema("co");
  // The source is the local company, the target the server's schema.
  auto up = tooltest::TempDir::runIn(local.path(), {"copy", server.path().string(), "--db", url_, "--schema", schema,
                                               "--root", local.path().string()}, "");
  ASSERT_EQ(up.exitCode, 0) << up.err;
  EXPECT_TRUE(has(up, "(server schema " + schema + ")")) << up.out;
  // The target directory keeps the configuration but no data files. The commands that follow give
  // only --root and still reach the schema, so they depend on what the copy left here.
  EXPECT_TRUE(std::filesystem::exists(server.path() / "MENU/SERVER.CFG"));
  EXPECT_FALSE(std::filesystem::exists(server.path() / "MENU/DATA/VENDORS.DAT"));
  auto check = server.run({"check"});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  EXPECT_TRUE(has(check, "VENDORS  server table " + schema + ".VENDORS: 4 records, ok")) << check.out;
  // The exports are compared as whole texts, so a changed value, a missing record or another order
  // of records fails.
  EXPECT_EQ(exports(server), exports(local));
  // Vacuumed and analysed at once, so that reads by key are index-only scans.
  EXPECT_EQ(serverSql(schema, "SELECT count(*) FROM pg_stat_user_tables WHERE schemaname = '" + schema +
                              "' AND relname IN ('VENDORS', 'ORDERAP', 'PAYMENTP') "
                              "AND last_vacuum IS NOT NULL AND last_analyze IS NOT NULL"),
            "3\n");
  // Record numbers are the same: the server's RECNO column against the local files'.
  EXPECT_EQ(serverSql(schema, "SELECT string_agg(\"RECNO\"::text, ',' ORDER BY \"RECNO\") FROM \"PAYMENTP\"") ,
            localSql((local.path() / "MENU/DATA/PAYMENTP.DAT").string(),
                     "SELECT group_concat(RECNO, ',') FROM (SELECT RECNO FROM PAYMENTP ORDER BY RECNO)"));

  // The copy has to make its target directory itself. This remove works on an empty directory
  // only, so it must come before anything is run in back.
  std::filesystem::remove(back.path());
  // Without --db and with no configuration at the target, the copy goes to local files; the source
  // is the company named by --root.
  auto down = tooltest::TempDir::runIn(server.path(), {"copy", back.path().string(), "--root", server.path().string()}, "");
  ASSERT_EQ(down.exitCode, 0) << down.err;
  EXPECT_TRUE(std::filesystem::exists(back.path() / "MENU/DATA/VENDORS.DAT"));
  EXPECT_EQ(exports(back), exports(local));
  EXPECT_EQ(back.run({"check"}).exitCode, 0);

  // A local target that holds files already, and a server schema with records: refused, nothing written.
  auto again = tooltest::TempDir::runIn(server.path(), {"copy", back.path().string(), "--root", server.path().string()}, "");
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_TRUE(has(again, "holds files already")) << again.err;
  // The target is the server company again, found through its directory, and its schema still
  // holds the records of the first copy.
  auto twice = tooltest::TempDir::runIn(local.path(), {"copy", server.path().string(), "--root", local.path().string()}, "");
  EXPECT_EQ(twice.exitCode, 1);
  EXPECT_TRUE(has(twice, "holds records on the server already; nothing was copied")) << twice.err;
  // The refused copy must not have added or altered a record, so the server still equals its
  // source.
  EXPECT_EQ(exports(server), exports(local));
}

TEST_F(ServerTools, ACopyThatFailsOnALaterFileLeavesTheEarlierOnesAsTheyWere) {
  TempDir local, target;
  ASSERT_EQ(local.run({"demo", "--vendors", "3", "--invoices", "10", "--today", "2024-06-30"}).exitCode, 0);
  const std::string schema = uniqueSchema("half");
  // init writes CONTROL's and ADS's first records: the copy reaches them after VENDORS.
  ASSERT_EQ(target.run({"init", "--db", url_, "--schema", schema}).exitCode, 0);
  auto copy = tooltest::TempDir::runIn(local.path(), {"copy", target.path().string(), "--root", local.path().string()}, "");
  EXPECT_EQ(copy.exitCode, 1);
  EXPECT_TRUE(has(copy, "nothing was copied")) << copy.err;
  // Read over a new connection after the tool has ended, so only committed rows could show. The
  // source has 3 vendors and 10 invoices, so a copy committed file by file would give 3 here.
  EXPECT_EQ(serverSql(schema, "SELECT count(*) FROM \"VENDORS\""), "0\n");
  EXPECT_EQ(serverSql(schema, "SELECT count(*) FROM \"ORDERAP\""), "0\n");
}

TEST_F(ServerTools, CheckFindsWhatAnotherProgramBrokeInTheServersTables) {
  TempDir dir;
  const std::string schema = uniqueSchema("chk");
  // init ties the directory to the schema; demo and check then need no --db.
  ASSERT_EQ(dir.run({"init", "--db", url_, "--schema", schema}).exitCode, 0);
  ASSERT_EQ(dir.run({"demo", "--vendors", "3", "--invoices", "10", "--today", "2024-06-30"}).exitCode, 0);
  // The check passes before the damage, so the exit code 1 further down comes from the statements
  // below.
  EXPECT_EQ(dir.run({"check"}).exitCode, 0);
  // PostgreSQL runs the statements of one PQexec call as a single transaction, so either all of
  // the damage is there or none. 70000 has five digits for a field of three, the stored count
  // becomes 7 for 3 records, and a key of ORDERAP goes.
  serverSql(schema, "UPDATE \"VENDORS\" SET \"RETURNCHKS\" = 70000 WHERE \"RECNO\" = 2;"
                    "UPDATE \"VENDORS_RECORDS\" SET n = 7; DROP INDEX \"ORDERAP_" "ORDER_KEY\"");
  auto check = dir.run({"check"});
  EXPECT_EQ(check.exitCode, 1) << check.out;
  EXPECT_TRUE(has(check, "the record count says 7 but there are 3 records")) << check.out;
  EXPECT_TRUE(has(check, "record 2, field RETURNCHKS: 70000 does not fit DECIMAL(3,0)")) << check.out;
  EXPECT_TRUE(has(check, "ORDERAP: its keys differ from the definition")) << check.out;
  EXPECT_TRUE(has(check, "    duplicate vendor invoices are looked for once the keys are rebuilt\n")) << check.out;
}

// The lines check prints under a file's heading (its problems, the duplicate
// invoices), whichever backend the file is on.
std::string linesUnder(const std::string& out, const std::string& file) {
  // The newline in front and the blank behind make this match a whole name at the start of a line:
  // "VENDORS" does not find a heading "VENDORS_RECORDS".
  const size_t head = out.find("\n" + file + " ");
  // Differs from "", which means that the heading is there with nothing under it.
  if (head == std::string::npos) return "no heading " + file;
  std::string lines;
  // Starts on the line after the heading and stops at the first line not indented by four blanks.
  // From "\nORDERAP x\n    a\nADS y\n" it takes "    a\n".
  for (size_t at = out.find('\n', head + 1) + 1; at < out.size() && out.compare(at, 4, "    ") == 0;) {
    const size_t end = out.find('\n', at);
    lines += out.substr(at, end + 1 - at);
    at = end + 1;
  }
  return lines;
}

TEST_F(ServerTools, CheckListsStoredDuplicateInvoicesAsWithLocalFiles) {
  TempDir local, server;
  ASSERT_EQ(local.run({"init"}).exitCode, 0);
  ASSERT_EQ(server.run({"init", "--db", url_, "--schema", uniqueSchema("dup")}).exitCode, 0);
  for (const TempDir* dir : {&local, &server})
    ASSERT_EQ(dir->run({"import", "ORDERAP", "-", "--allow-duplicate-invoices"}, checkcases::kDuplicateInvoicesCsv)
                  .exitCode,
              0);
  const auto onServer = server.run({"check"});
  // Duplicates let in on purpose are listed but do not count as a problem, so the exit code stays
  // 0.
  EXPECT_EQ(onServer.exitCode, 0) << onServer.out;
  // The fixed text comes first: comparing the backends with each other alone would also pass if
  // both were wrong in the same way.
  EXPECT_EQ(linesUnder(onServer.out, "ORDERAP"), checkcases::kDuplicateInvoicesListed) << onServer.out;
  EXPECT_EQ(linesUnder(onServer.out, "ORDERAP"), linesUnder(local.run({"check"}).out, "ORDERAP"));
}

// Every value case of the local check, made on one company on each backend by
// the same statements: the same lines under each file.
TEST_F(ServerTools, CheckFindsStoredValuesThatDoNotFitAsWithLocalFiles) {
  TempDir local, server;
  const std::string schema = uniqueSchema("val");
  // The same seed and date give both companies the same records, so a statement that names a
  // record damages the same one on each.
  const std::vector<std::string> demo{"demo", "--vendors", "3", "--invoices", "10", "--seed", "5", "--today",
                                      "2024-06-30"};
  ASSERT_EQ(local.run(demo).exitCode, 0);
  ASSERT_EQ(server.run({"init", "--db", url_, "--schema", schema}).exitCode, 0);
  ASSERT_EQ(server.run(demo).exitCode, 0);
  // A password in the clear, as another program would write it.
  for (const TempDir* dir : {&local, &server}) ASSERT_EQ(dir->run({"user", "add", "Ann Smith"}, "pw\n").exitCode, 0);
  // Record 1 is the user added above, so this one takes number 2. The names are quoted because
  // PostgreSQL would fold them to small letters; SQLite accepts the same text.
  const std::string clear = "INSERT INTO \"USER_\" (\"RECNO\", \"SEQNO\", \"LNAME\", \"PASSWORD\") VALUES (2, 2, 'Jones', 'HUNTER2')";
  localSql((local.path() / "MENU/USER_.DAT").string(), clear);
  // An empty result means the insert succeeded, since an error would come back as text.
  EXPECT_EQ(serverSql(schema, clear), "");
  for (const checkcases::ValueDamage& d : checkcases::kValueDamage) {
    localSql((local.path() / "MENU/DATA" / (std::string(d.file) + ".DAT")).string(), d.statement);
    EXPECT_EQ(serverSql(schema, d.statement), "") << d.name;
  }
  const auto onServer = server.run({"check"}), onLocal = local.run({"check"});
  EXPECT_EQ(onServer.exitCode, 1) << onServer.out;
  for (const checkcases::ValueDamage& d : checkcases::kValueDamage)
    EXPECT_TRUE(has(onServer, "    " + std::string(d.says) + "\n")) << d.name << "\n" << onServer.out;
  EXPECT_TRUE(has(onServer, "record 2, field PASSWORD: a password in the clear")) << onServer.out;
  for (const char* file : {"VENDORS", "ORDERAP", "USER_"}) {
    // Without this, two empty results would pass the comparison that follows.
    EXPECT_NE(linesUnder(onServer.out, file), "") << file;
    EXPECT_EQ(linesUnder(onServer.out, file), linesUnder(onLocal.out, file)) << file;
  }
  // The total equals the number of files compared above, so a problem reported for a fourth file
  // would show here.
  EXPECT_TRUE(has(onServer, "3 files with problems")) << onServer.out;
}

}  // namespace
