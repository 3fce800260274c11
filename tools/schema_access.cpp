/*
 * Looks up the named indexes and triggers of one table in the SQLite schema, then drops them in a
 * single transaction, so that either all of them go or none does. It works over a connection of
 * its own, closed on every path.
 */
#include "schema_access.h"

#include <sqlite3.h>

#include <vector>

#include "runtime/record_file.h"

std::string dropKeysForLoad(const rt::FileDef& def) {
  sqlite3* db = nullptr;
  std::string path = rt::resolvePath(def);
  std::string error;
  // A failed open can still leave a handle, so the message is copied out first and the handle
  // closed after.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return error;
  }
  sqlite3_busy_timeout(db, 5000);
  std::vector<std::string> drops;
  sqlite3_stmt* st = nullptr;
  // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY have a null sql and cannot be
  // dropped, hence the filter.
  const char* sql =
      "SELECT type, name FROM sqlite_master WHERE tbl_name = ?1 AND sql IS NOT NULL "
      "AND type IN ('index', 'trigger')";
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, def.name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      drops.push_back((type == "index" ? "DROP INDEX \"" : "DROP TRIGGER \"") + name + "\"");
    }
  }
  // The SELECT must be finished before the drops, as SQLite refuses to drop an index while a
  // statement is still reading.
  sqlite3_finalize(st);
  // With an index k1 and a trigger t1 the script is BEGIN IMMEDIATE;DROP INDEX "k1";DROP TRIGGER
  // "t1";COMMIT; and with neither it is an empty transaction.
  std::string all = "BEGIN IMMEDIATE;";
  for (const std::string& d : drops) all += d + ";";
  all += "COMMIT;";
  char* msg = nullptr;
  if (sqlite3_exec(db, all.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    error = "cannot set the keys of " + def.name + " aside: " + (msg ? msg : "unknown error");
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  sqlite3_free(msg);
  sqlite3_close(db);
  return error;
}
