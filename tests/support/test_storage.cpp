#include "support/test_storage.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "runtime/file_def.h"
#include "runtime/record_file.h"
#include "runtime/storage_place.h"

namespace testdefs {

namespace {

// The schema the test is in ("" when on local files).
std::string& currentSchema() {
  static std::string schema;
  return schema;
}

std::string quotedName(const std::string& name) { return "\"" + name + "\""; }

// Runs `sql` on the cluster (in `schema` when given): the rows, or `error`.
std::string runSql(const std::string& schema, const std::string& sql, std::string& error) {
  const std::string url = testServerUrl();
  const char* keys[] = {"dbname", "application_name", nullptr};
  const char* vals[] = {url.c_str(), "zeph-test-observer", nullptr};
  PGconn* c = PQconnectdbParams(keys, vals, 1);
  std::string out;
  if (PQstatus(c) != CONNECTION_OK) {
    error = PQerrorMessage(c);
    PQfinish(c);
    return out;
  }
  if (!schema.empty()) PQclear(PQexec(c, ("SET search_path TO " + quotedName(schema)).c_str()));
  PGresult* r = PQexec(c, sql.c_str());
  if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK) error = PQresultErrorMessage(r);
  for (int row = 0; row < PQntuples(r); ++row) {
    for (int col = 0; col < PQnfields(r); ++col)
      out += (col ? "|" : "") + std::string(PQgetisnull(r, row, col) ? "NULL" : PQgetvalue(r, row, col));
    out += "\n";
  }
  PQclear(r);
  PQfinish(c);
  return out;
}

}  // namespace

std::string testServerUrl() {
  if (const char* u = std::getenv("ZEPH_TEST_PG_URL"); u && *u) return u;
#ifdef ZEPH_BUILD_DIR
  std::ifstream in(std::string(ZEPH_BUILD_DIR) + "/pg-cluster/pg-url");
  std::string url;
  if (in && std::getline(in, url)) return url;
#endif
  return {};
}

bool suiteOnServer() {
  static const bool on = [] {
    const char* s = std::getenv("ZEPH_TEST_STORAGE");
    return s && std::string_view(s) == "pg";
  }();
  return on;
}

bool filesOnServer() { return rt::serverPlace().onServer(); }

bool enterTestSchema() {
  const std::string url = testServerUrl();
  if (url.empty()) {
    ADD_FAILURE() << "no test cluster: scripts/pg-cluster.sh start did not run (pg-cluster/pg-url missing)";
    return false;
  }
  // The process and a clock reading: a schema an earlier run failed to drop is
  // never taken over by a later process of the same number.
  static int serial = 0;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  rt::ServerPlace place;
  place.url = url;
  place.schema = "t" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + "_" +
                 std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count() % 1000000000);
  rt::setServerPlace(place);
  currentSchema() = place.schema;
  return true;
}

void leaveTestSchema() {
  rt::setServerPlace({});
  if (currentSchema().empty()) return;
  // A file the test left open in a transaction keeps the drop waiting: after a
  // while the schema is left behind (the cluster goes at the end of the run)
  // and the test fails with the server's words.
  std::string error;
  runSql("", "SET client_min_messages = warning; SET lock_timeout = '3s'; DROP SCHEMA IF EXISTS " +
             quotedName(currentSchema()) + " CASCADE", error);
  if (!error.empty()) ADD_FAILURE() << "the test's schema " << currentSchema() << " was not dropped: " << error;
  currentSchema().clear();
}

std::string serverSql(const std::string& sql, std::string& error) {
  return runSql(rt::serverPlace().schema, sql, error);
}

namespace {

// Runs `sql` on the file's SQLite database, as another program would.
void localSql(const rt::FileDef& def, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(rt::resolvePath(def).c_str(), &db) != SQLITE_OK) {
    ADD_FAILURE() << rt::resolvePath(def) << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return;
  }
  sqlite3_busy_timeout(db, 2000);
  char* msg = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << " in " << sql;
  sqlite3_free(msg);
  sqlite3_close(db);
}

// Runs `sql` in the test's schema; a failure fails the test.
void schemaSql(const std::string& sql) {
  std::string error;
  serverSql("SET client_min_messages = warning; " + sql, error);
  EXPECT_EQ(error, "") << " in " << sql;
}

}  // namespace

void removeCompanyFiles(const std::string& root) {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(root) / "MENU", ignored);
  if (filesOnServer()) schemaSql("DROP SCHEMA IF EXISTS " + quotedName(rt::serverPlace().schema) + " CASCADE");
}

bool anyCompanyFile(const std::string& root) {
  std::error_code ignored;
  if (std::filesystem::exists(std::filesystem::path(root) / "MENU", ignored)) return true;
  if (!filesOnServer()) return false;
  std::string error;
  const std::string n =
      runSql("", "SELECT count(*) FROM pg_tables WHERE schemaname = '" + rt::serverPlace().schema + "'", error);
  EXPECT_EQ(error, "");
  return n != "0\n";
}

void removeStoredFile(const rt::FileDef& def) {
  if (def.base == rt::FileBase::DriveRoot && filesOnServer()) {
    schemaSql("DROP TABLE IF EXISTS " + quotedName(def.name) + ", " + quotedName(def.name + "_RECORDS") +
              " CASCADE; DROP FUNCTION IF EXISTS " + quotedName(def.name + "_RECORDS_COUNT") + "() CASCADE");
    return;
  }
  std::error_code ignored;
  std::filesystem::remove(rt::resolvePath(def), ignored);
}

void refuseRewrites(const rt::FileDef& def, bool on) {
  if (def.base == rt::FileBase::DriveRoot && filesOnServer()) {
    schemaSql(on ? "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; "
                   "END$$; CREATE TRIGGER refuse BEFORE UPDATE ON " + quotedName(def.name) +
                   " FOR EACH ROW EXECUTE FUNCTION refuse()"
                 : "DROP TRIGGER refuse ON " + quotedName(def.name) + "; DROP FUNCTION refuse()");
    return;
  }
  localSql(def, on ? "CREATE TRIGGER refuse BEFORE UPDATE ON " + quotedName(def.name) +
                         " BEGIN SELECT RAISE(ABORT, 'refused'); END"
                   : std::string("DROP TRIGGER refuse"));
}

void settleAfterKill() {
  if (filesOnServer()) usleep(300 * 1000);
}

}  // namespace testdefs
