// zeph-data check finishes the units of work a stopped station left in the
// journal. The units here are written with plain SQL in the format the README
// documents, as another program of the package would see them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "runtime/unit_journal.h"
#include "tool_runner.h"

namespace {

using tooltest::TempDir;

std::string exec(const std::string& db, const std::string& sql) {
  sqlite3* c = nullptr;
  sqlite3_open(db.c_str(), &c);
  char* msg = nullptr;
  std::string error;
  if (sqlite3_exec(c, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) error = msg ? msg : "failed";
  sqlite3_free(msg);
  sqlite3_close(c);
  return error;
}

std::string query(const std::string& db, const std::string& sql) {
  sqlite3* c = nullptr;
  sqlite3_open(db.c_str(), &c);
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out += std::string(t ? reinterpret_cast<const char*>(t) : "NULL") + "\n";
    }
  sqlite3_finalize(st);
  sqlite3_close(c);
  return out;
}

// Journals, as a stopped station leaves it, unit 1: a rewrite of vendor record
// 1 giving it `city` (its before image as the record is now, with CITY `was`
// when given) and the deletion of vendor record 2, in the file at `path`.
void leaveUnit(const TempDir& dir, const std::string& city, const std::string& was = "",
               const std::string& path = "MENU/DATA/VENDORS.DAT") {
  const std::string journal = rt::unitJournalPath(dir.path().string());
  for (const std::string& sql : rt::unitJournalSchema()) ASSERT_EQ(exec(journal, sql), "");
  const std::string vendors = (dir.path() / "MENU/DATA/VENDORS.DAT").string();
  ASSERT_EQ(exec(journal, "INSERT INTO UNITS VALUES (1, 'APPLY', '2024-06-30 12:00:00', 4242, '');"
                 "INSERT INTO UNIT_WRITES VALUES (1, 1, '" + path + "', 'VENDORS', 'PUT', 1),"
                 " (1, 2, '" + path + "', 'VENDORS', 'DELETE', 2);"),
            "");
  // One UNIT_VALUES row per column of the two records, from the table's own columns.
  const std::string columns =
      query(vendors, "SELECT name FROM pragma_table_info('VENDORS') WHERE name <> 'RECNO'");
  std::string sql = "ATTACH '" + vendors + "' AS v; BEGIN;";
  size_t at = 0;
  while (at < columns.size()) {
    const size_t end = columns.find('\n', at);
    const std::string c = columns.substr(at, end - at);
    at = end + 1;
    const std::string value = "(SELECT \"" + c + "\" FROM v.VENDORS WHERE RECNO = %R)";
    auto of = [&](int recno) {
      std::string v = value;
      v.replace(v.find("%R"), 2, std::to_string(recno));
      return v;
    };
    const std::string before = c == "CITY" && !was.empty() ? "'" + was + "'" : of(1);
    const std::string after = c == "CITY" ? "'" + city + "'" : of(1);
    sql += "INSERT INTO UNIT_VALUES VALUES (1, 1, 'BEFORE', '" + c + "', " + before + ");"
           "INSERT INTO UNIT_VALUES VALUES (1, 1, 'AFTER', '" + c + "', " + after + ");"
           "INSERT INTO UNIT_VALUES VALUES (1, 2, 'BEFORE', '" + c + "', " + of(2) + ");";
  }
  ASSERT_EQ(exec(journal, sql + "COMMIT;"), "");
}

TEST(CheckUnits, FinishesAUnitAStoppedStationLeft) {
  struct Case {
    const char* what;
    std::string was;             // CITY in the before image; "" = as on file
    std::string path;
    int exitCode;
    const char* says;
    bool written;
  };
  const Case cases[] = {
      {"every record as it was: completed", "", "MENU/DATA/VENDORS.DAT", 0,
       "UNITS    MENU/DATA/UNITS.JNL: 1 unfinished unit rolled forward\n", true},
      {"a record changed since: undone", "ELSEWHERE", "MENU/DATA/VENDORS.DAT", 0,
       "VENDORS record 1 was changed by another program", false},
      {"a file that is not there: left, a problem", "", "MENU/DATA/NOWHERE.DAT", 1,
       "UNITS    MENU/DATA/UNITS.JNL: PROBLEMS:\n    unit 1 (begun 2024-06-30 12:00:00 UTC by process 4242): "
       "left unfinished, since MENU/DATA/NOWHERE.DAT is missing",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_EQ(dir.run({"demo", "--vendors", "3", "--invoices", "3", "--today", "2024-06-30"}).exitCode, 0);
    auto clean = dir.run({"check"});
    EXPECT_NE(clean.out.find("UNITS    MENU/DATA/UNITS.JNL: none (no unit of work was begun here)"),
              std::string::npos)
        << clean.out;
    const std::string vendors = (dir.path() / "MENU/DATA/VENDORS.DAT").string();
    const std::string before = query(vendors, "SELECT RECNO || ' ' || CITY FROM VENDORS ORDER BY RECNO");
    leaveUnit(dir, "NEW TOWN", c.was, c.path);

    auto r = dir.run({"check"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    const std::string now = query(vendors, "SELECT RECNO || ' ' || CITY FROM VENDORS ORDER BY RECNO");
    if (c.written) {
      EXPECT_EQ(now.substr(0, now.find('\n')), "1 NEW TOWN");
      EXPECT_EQ(now.find("\n2 "), std::string::npos) << now;
      EXPECT_NE(r.out.find("All files are sound"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(now, before);
    }
    const std::string units = query(rt::unitJournalPath(dir.path().string()), "SELECT count(*) FROM UNITS");
    EXPECT_EQ(units, c.exitCode == 0 ? "0\n" : "1\n");
    if (c.exitCode == 0) {
      auto again = dir.run({"check"});
      EXPECT_NE(again.out.find("UNITS    MENU/DATA/UNITS.JNL: no unfinished unit\n"), std::string::npos)
          << again.out;
    }
  }
}

}  // namespace
