// Record files on the server only: a unit of work as one server transaction,
// a lost connection, and the plans of the reads.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>

#include "../parts_def.h"
#include "../storage_backend.h"
#include "../unit_fixture.h"
#include "runtime/errors.h"
#include "runtime/pg_storage.h"
#include "runtime/record_claim.h"
#include "runtime/record_file.h"
#include "runtime/unit_of_work.h"
#include "support/station_process.h"

namespace {

using rt::errorCode;
using unittest::Files;
using unittest::Part;
using testsupport::Channel;
using testsupport::Station;

// A connection of the test's own to the cluster, in the test's schema (made at
// the first query, once the test has its schema).
struct Sql {
  PGconn* c = nullptr;
  ~Sql() { PQfinish(c); }
  // The rows as "a|b" lines, or "error: ...".
  std::string operator()(const std::string& q) {
    if (!c) {
      const std::string url = testdefs::testServerUrl();
      const char* keys[] = {"dbname", "application_name", nullptr};
      const char* vals[] = {url.c_str(), "zeph-test-observer", nullptr};
      c = PQconnectdbParams(keys, vals, 1);
      EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
      PQclear(PQexec(c, ("SET search_path TO \"" + rt::serverPlace().schema + "\"").c_str()));
    }
    PGresult* r = PQexec(c, q.c_str());
    std::string out;
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
      out = std::string("error: ") + PQresultErrorMessage(r);
    for (int i = 0; i < PQntuples(r); ++i) {
      for (int j = 0; j < PQnfields(r); ++j) out += (j ? "|" : "") + std::string(PQgetvalue(r, i, j));
      out += "\n";
    }
    PQclear(r);
    return out;
  }
};

class ServerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zeph-server-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    rt::setDriveRoot(root_);
    rt::setHoldWaitSeconds(0);
    ASSERT_TRUE(testdefs::useTestBackend());
    // The stations' sessions of this test alone carry this name (libpq takes
    // it from the environment), so that ending them leaves other tests alone.
    appName_ = "zeph-test-" + std::to_string(::getpid());
    setenv("PGAPPNAME", appName_.c_str(), 1);
    Files f;
    for (rt::RecordFile* file : {&f.alpha, &f.beta, &f.gamma, &f.delta}) {
      file->create();
      ASSERT_EQ(errorCode(), 0) << rt::errorText();
    }
    Files::addPart(f.alpha, f.a, "A1", "first alpha", 1, 1.00);
    Files::addPart(f.beta, f.b, "B1", "first beta", 10, 2.50);
    Files::addPart(f.gamma, f.g, "G1", "first gamma", 1, 0.10);
    Files::addPart(f.gamma, f.g, "G2", "second gamma", 2, 0.20);
    Files::addPart(f.gamma, f.g, "G3", "third gamma", 3, 0.30);
  }
  void TearDown() override {
    unsetenv("PGAPPNAME");
    testdefs::leaveTestBackend();
    rt::setDriveRoot("");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // What the other stations see: codes (with QTY) of each file in record order.
  std::string contents() {
    return sql("SELECT string_agg(\"CODE\" || ':' || \"QTY\", ',' ORDER BY \"RECNO\") FROM \"ALPHA\"") +
           sql("SELECT string_agg(\"CODE\" || ':' || \"QTY\", ',' ORDER BY \"RECNO\") FROM \"BETA\"") +
           sql("SELECT string_agg(\"CODE\" || ':' || \"QTY\", ',' ORDER BY \"RECNO\") FROM \"GAMMA\"") +
           sql("SELECT n FROM \"GAMMA_RECORDS\"");
  }
  // Ends the server sessions of this test's stations, as a server restart does.
  std::string endSessions() {
    return sql("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = '" +
               appName_ + "'");
  }
  std::string root_, appName_;
  Sql sql;
};

// A child station that tries to hold BETA's B1 and says 'h' (held) or 'n'.
std::function<int(Channel&)> tryHoldB1() {
  return [](Channel& ch) {
    Files f;
    f.beta.open(rt::OpenMode::Shared);
    ch.say(Files::find(f.beta, f.b, "B1", true) ? 'h' : 'n');
    return 0;
  };
}

TEST_F(ServerFiles, AUnitIsOneTransactionAllOrNoneAndItsHoldsEndWithIt) {
  const std::string before = contents();
  EXPECT_EQ(before, "A1:1\nB1:10\nG1:1,G2:2,G3:3\n3\n");
  struct Case { const char* what; const char* g3Code; int code; const char* after; };
  const Case cases[] = {
      {"the last write breaks a unique key", "G1", rt::DuplicateKey, nullptr},
      {"every write done", "G3", 0, "A1:1,A3:3\nB1:7\nG1:1,G3:3\n2\n"},
  };
  for (const Case& c : cases) {
    Files f;
    ASSERT_TRUE(f.open());
    rt::UnitOfWork unit;
    ASSERT_TRUE(unittest::stageTestUnit(f, unit, c.g3Code)) << rt::errorText();
    f.beta.release();   // the unit holds B1 for itself until it ends
    {
      Station other(tryHoldB1());
      EXPECT_EQ(other.hear(), 'n') << c.what;
      other.join();
    }
    unit.commit();
    EXPECT_EQ(errorCode(), c.code) << c.what << ": " << rt::errorText();
    EXPECT_EQ(contents(), c.after ? c.after : before) << c.what;
    f.gamma.release();
    Station other(tryHoldB1());
    EXPECT_EQ(other.hear(), 'h') << c.what << ": the unit's holds end with it";
    other.join();
  }
}

TEST_F(ServerFiles, ALostConnectionIsAnErrorWithTheServersWordsNeverAWrongResult) {
  Files f;
  ASSERT_TRUE(f.open());
  ASSERT_TRUE(Files::find(f.beta, f.b, "B1"));
  // The server ends every session of the stations (as a restart does).
  EXPECT_NE(endSessions(), "0\n");
  f.b.QTY = 99;
  f.beta.put();
  EXPECT_EQ(errorCode(), rt::StorageError);
  EXPECT_NE(rt::errorText().find("CONNECTION LOST: "), std::string::npos) << rt::errorText();
  EXPECT_NE(rt::errorText().find("terminat"), std::string::npos) << rt::errorText();
  // Every later call fails the same way: the holds went with the session.
  f.b.clear();
  f.b.CODE = "B1";
  f.beta.get(testdefs::CodeKey);
  EXPECT_EQ(errorCode(), rt::StorageError);
  EXPECT_TRUE(f.b.NAME == "");
  f.alpha.set(testdefs::CodeKey);
  f.alpha.next();
  EXPECT_EQ(errorCode(), rt::StorageError);
  EXPECT_EQ(contents(), "A1:1\nB1:10\nG1:1,G2:2,G3:3\n3\n");
  // Opened again, the file works on a new session.
  f.beta.close();
  f.beta.open(rt::OpenMode::Shared);
  ASSERT_EQ(errorCode(), 0) << rt::errorText();
  EXPECT_TRUE(Files::find(f.beta, f.b, "B1"));
}

TEST_F(ServerFiles, AUnitWhoseServerSessionEndsWritesNothing) {
  Files f;
  ASSERT_TRUE(f.open());
  rt::UnitOfWork unit;
  ASSERT_TRUE(unittest::stageTestUnit(f, unit));
  EXPECT_NE(endSessions(), "0\n");
  unit.commit();
  EXPECT_EQ(errorCode(), rt::StorageError) << rt::errorText();
  EXPECT_EQ(contents(), "A1:1\nB1:10\nG1:1,G2:2,G3:3\n3\n");
}

// A file open before a fork belongs to the parent: in the child every call
// fails, and releasing or closing it there leaves the parent's session and
// hold alone.
TEST_F(ServerFiles, AChildOfForkNeverUsesItsParentsConnection) {
  Files f;
  ASSERT_TRUE(f.open());
  ASSERT_TRUE(Files::find(f.beta, f.b, "B1", true));
  const pid_t pid = fork();
  if (pid == 0) {
    f.gamma.set(testdefs::CodeKey);
    f.gamma.next();
    const bool refused = errorCode() == rt::StorageError &&
                         rt::errorText().find("another process") != std::string::npos;
    f.b.CODE = "B1";
    f.beta.get(testdefs::CodeKey);
    const bool refusedAgain = errorCode() == rt::StorageError;
    f.beta.release();
    f.beta.close();
    f.gamma.close();
    _exit(refused && refusedAgain ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child used its parent's connection";
  f.gamma.set(testdefs::CodeKey);
  f.gamma.next();
  ASSERT_EQ(errorCode(), 0) << rt::errorText();
  EXPECT_TRUE(f.g.CODE == "G1");
  Station other(tryHoldB1());
  EXPECT_EQ(other.hear(), 'n') << "the parent's hold lives on";
  other.join();
}

// A claim on a record of a server file is the server's: seen by every other
// connection (this process's too), dropped with the claiming station.
TEST_F(ServerFiles, ClaimsAreTheServersAndEndWithTheirStation) {
  const rt::FileDef& beta = unittest::unitDef(1);
  rt::RecordClaim mine;
  EXPECT_TRUE(mine.claim(beta, 1));
  EXPECT_TRUE(rt::claimedElsewhere(beta, 1));
  EXPECT_FALSE(rt::claimedElsewhere(beta, 2));
  rt::RecordClaim second;
  EXPECT_FALSE(second.claim(beta, 1));
  mine.release();
  EXPECT_FALSE(rt::claimedElsewhere(beta, 1));
  Station other([&beta](Channel& ch) {
    rt::RecordClaim c;
    ch.say(c.claim(beta, 2) ? 'c' : 'n');
    ch.hear();
    return 0;
  });
  ASSERT_EQ(other.hear(), 'c');
  EXPECT_TRUE(rt::claimedElsewhere(beta, 2));
  other.kill9();
  testdefs::settleAfterKill();
  EXPECT_FALSE(rt::claimedElsewhere(beta, 2));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/" + beta.path + ".lck")) << "nothing local";
}

// With sequential scans and sorts priced out, every read still has a plan
// without a sort: the key's index gives its order, and holds every column.
TEST_F(ServerFiles, EveryReadUsesAnIndexAndNeverSorts) {
  sql("SET enable_seqscan = off");
  sql("SET enable_sort = off");
  sql("SET enable_incremental_sort = off");
  sql("SET plan_cache_mode = force_generic_plan");
  const std::vector<std::string> queries = rt::pgReadQueries(testdefs::partsDef(), rt::serverPlace().schema);
  ASSERT_GT(queries.size(), 30u);
  testdefs::PartsRecord buf;
  rt::RecordFile parts(testdefs::partsDef(), buf);
  parts.create();
  ASSERT_EQ(errorCode(), 0);
  int n = 0;
  for (const std::string& q : queries) {
    const std::string name = "q" + std::to_string(++n);
    ASSERT_EQ(sql("PREPARE " + name + " AS " + q), "") << q;
    int params = 0;
    for (size_t at = q.find('$'); at != std::string::npos; at = q.find('$', at + 1))
      params = std::max(params, std::atoi(q.c_str() + at + 1));
    std::string args;
    for (int i = 0; i < params; ++i) args += (i ? ",NULL" : "NULL");
    const std::string plan = sql("EXPLAIN (COSTS OFF) EXECUTE " + name + (params ? "(" + args + ")" : ""));
    EXPECT_EQ(plan.find("Sort"), std::string::npos) << q << "\n" << plan;
    EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << q << "\n" << plan;
    // A read by key finds every column in the key's index (record order is the table's own).
    if (plan.find("_pkey") == std::string::npos)
      EXPECT_NE(plan.find("Index Only Scan"), std::string::npos) << q << "\n" << plan;
  }
}

// A bulk load (keys set aside) is vacuumed and analysed when it commits, so
// that reads by key are index-only scans from the start; a batch that is no
// bulk load leaves that to the server.
TEST_F(ServerFiles, ABulkLoadIsVacuumedWhenItCommits) {
  testdefs::PartsRecord buf;
  rt::RecordFile parts(testdefs::partsDef(), buf);
  parts.create();
  auto load = [&](bool bulk, int from) {
    parts.begin();
    if (bulk) parts.setKeysAside();
    for (int i = from; i < from + 40; ++i) {
      buf.clear();
      buf.CODE = "K" + std::to_string(i);
      buf.NAME = "part " + std::to_string(i);
      parts.add();
    }
    if (bulk) parts.restoreKeys();
    parts.commit();
    ASSERT_EQ(errorCode(), 0) << rt::errorText();
  };
  const std::string vacuumed =
      "SELECT last_vacuum IS NOT NULL, last_analyze IS NOT NULL FROM pg_stat_user_tables "
      "WHERE schemaname = current_schema() AND relname = 'PARTS'";
  load(false, 100);
  EXPECT_EQ(sql(vacuumed), "f|f\n");
  load(true, 200);
  EXPECT_EQ(sql(vacuumed), "t|t\n");
  // What was loaded reads back in key order.
  buf.clear();
  buf.NAME = "part 238";
  parts.setAtValue(testdefs::NameKey);
  std::string names;
  for (parts.next(); errorCode() == 0; parts.next()) names += buf.NAME.clip() + ",";
  EXPECT_EQ(names, "part 238,part 239,");
}

TEST_F(ServerFiles, TheSchemaIsTheDocumentedOne) {
  EXPECT_EQ(sql("SELECT column_name || ' ' || data_type || coalesce(' ' || collation_name, '') FROM "
                "information_schema.columns WHERE table_schema = current_schema() AND table_name = 'ALPHA' "
                "ORDER BY ordinal_position"),
            sql("SELECT 'RECNO bigint' UNION ALL SELECT 'CODE text C' UNION ALL SELECT 'NAME text C' UNION ALL "
                "SELECT 'QTY bigint' UNION ALL SELECT 'PRICE bigint' UNION ALL SELECT 'WHEN bigint' UNION ALL "
                "SELECT 'RATE double precision' UNION ALL SELECT 'FLAG bigint'"));
  EXPECT_EQ(sql("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() AND tablename = 'ALPHA' "
                "AND indexname IN ('ALPHA_NAME_QTY', 'ALPHA_CODE_KEY') ORDER BY indexname"),
            "CREATE UNIQUE INDEX \"ALPHA_CODE_KEY\" ON " + rt::serverPlace().schema +
                ".\"ALPHA\" USING btree (\"CODE\") INCLUDE (\"RECNO\", \"NAME\", \"QTY\", \"PRICE\", \"WHEN\", \"RATE\", "
                "\"FLAG\")\n"
                "CREATE INDEX \"ALPHA_NAME_QTY\" ON " + rt::serverPlace().schema +
                ".\"ALPHA\" USING btree (\"NAME\", \"QTY\", \"RECNO\") INCLUDE (\"CODE\", \"PRICE\", \"WHEN\", \"RATE\", "
                "\"FLAG\") WHERE ((\"NAME\" <> ''::text) OR (\"QTY\" <> 0))\n");
  EXPECT_EQ(sql("SELECT n FROM \"ALPHA_RECORDS\""), "1\n");
}

}  // namespace
