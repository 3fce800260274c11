/*
 * Makes writes to several SQLite databases succeed or fail as one unit, by way of a journal
 * database. commitThroughJournal does the writes inside open transactions, records each row's
 * before and after images in the journal, and only then commits the files one by one. Once the
 * journal has committed, a process that dies leaves enough behind for recoverThroughJournal to
 * finish the unit. Recovery compares the rows as they stand with the images and rolls the unit
 * forward, or back when it is marked UNDO or cannot go forward. A lock on the unit's number keeps
 * recovery away while its process lives.
 */
#include "runtime/unit_journal.h"

#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "runtime/errors.h"
#include "runtime/sqlite_values.h"
#include "runtime/station_lock.h"

namespace rt {
namespace {

using sqlite::Value;
using Op = JournalWrite::Op;

// Milliseconds SQLite waits for another connection's lock, on the journal and on the files of a
// commit; recovery opens the data files with the caller's wait instead.
constexpr int kBusyMs = 5000;

// AUTOINCREMENT keeps a unit number from being used again, so a number's lock cannot come to mean
// a later unit. WRITE counts from 1 within a unit. VALUE has no declared type, so a value is
// stored in the type it was bound with.
const char* kSchema[] = {
    "CREATE TABLE \"UNITS\" (\"UNIT\" INTEGER PRIMARY KEY AUTOINCREMENT, "
    "\"STATE\" TEXT NOT NULL CHECK (\"STATE\" IN ('APPLY', 'UNDO')), "
    "\"STARTED\" TEXT NOT NULL, \"STATION\" INTEGER NOT NULL, "
    "\"PROBLEM\" TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE \"UNIT_WRITES\" (\"UNIT\" INTEGER NOT NULL, \"WRITE\" INTEGER NOT NULL, "
    "\"PATH\" TEXT NOT NULL, \"TABLE\" TEXT NOT NULL, "
    "\"OP\" TEXT NOT NULL CHECK (\"OP\" IN ('ADD', 'PUT', 'DELETE')), "
    "\"RECNO\" INTEGER NOT NULL, PRIMARY KEY (\"UNIT\", \"WRITE\"))",
    "CREATE TABLE \"UNIT_VALUES\" (\"UNIT\" INTEGER NOT NULL, \"WRITE\" INTEGER NOT NULL, "
    "\"IMAGE\" TEXT NOT NULL CHECK (\"IMAGE\" IN ('BEFORE', 'AFTER')), "
    "\"NAME\" TEXT NOT NULL, \"VALUE\", PRIMARY KEY (\"UNIT\", \"WRITE\", \"IMAGE\", \"NAME\"))",
};

const char* opName(Op op) { return op == Op::Add ? "ADD" : op == Op::Put ? "PUT" : "DELETE"; }

// A row as it is, or as it is to be: absent, or every column but RECNO.
struct Image {
  bool present = false;
  sqlite::Row columns;
};

// Only the columns the image names are compared, so extra columns in the current row do not
// matter, while a missing one makes the rows differ. Two absent rows are the same.
bool sameRow(const Image& current, const Image& image) {
  if (current.present != image.present) return false;
  for (const auto& [name, value] : image.columns) {
    auto it = std::find_if(current.columns.begin(), current.columns.end(),
                           [&](const auto& c) { return c.first == name; });
    if (it == current.columns.end() || !sqlite::same(it->second, value)) return false;
  }
  return true;
}

class Statement {
 public:
  // A failed prepare leaves st_ null and the code in rc_; callers look at ok() before they bind or
  // step. Finalizing a null statement does nothing.
  Statement(sqlite3* db, const std::string& sql) {
    rc_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &st_, nullptr);
  }
  ~Statement() { sqlite3_finalize(st_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  int rc() const { return rc_; }
  sqlite3_stmt* get() const { return st_; }
  int step() { return sqlite3_step(st_); }
  // Needed between two uses of one statement: SQLite refuses new bindings until the last run is
  // reset, and clearing them keeps an old value from slipping into the next row.
  void reset() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }

 private:
  sqlite3_stmt* st_ = nullptr;
  int rc_ = SQLITE_OK;
};

// One connection of the journal's own to a database.
class Connection {
 public:
  Connection() = default;
  ~Connection() { close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int open(const std::string& path, bool create, int busyMs) {
    close();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    // The handle usually exists even after a failed open and stays in db_, so that error() can
    // give SQLite's message; close() frees it.
    if (rc != SQLITE_OK) return rc;
    // Extended codes tell a duplicate key from other broken constraints, which codeOf relies on.
    // synchronous=FULL has each commit synced to disk before it returns, so the journal's commit
    // is there before the first data file's.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyMs);
    return exec("PRAGMA synchronous=FULL");
  }
  void close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  sqlite3* db() const { return db_; }
  int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  bool inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }
  // SQLite ends the transaction by itself after some errors, such as a full disk, and a second
  // ROLLBACK would then fail. The check also makes the call harmless on a connection that was
  // never opened.
  void rollback() {
    if (inTransaction()) exec("ROLLBACK");
  }
  std::string error() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }
  // The reason (errors.h) for a failure with result `rc`, before a rollback resets it.
  std::string_view reason(int rc) const { return sqlite::reason(rc, db_ ? sqlite3_system_errno(db_) : 0); }

 private:
  sqlite3* db_ = nullptr;
};

// The run time's code for an SQLite failure.
int codeOf(int rc) {
  if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) return DuplicateKey;
  return StorageError;
}

int readRow(sqlite3* db, const std::string& table, int64_t recno, Image& out) {
  out = Image{};
  Statement st(db, "SELECT * FROM " + sqlite::name(table) + " WHERE \"RECNO\" = ?");
  if (!st.ok()) return st.rc();
  sqlite3_bind_int64(st.get(), 1, recno);
  const int rc = st.step();
  // A missing row is no error: the image stays absent and the caller decides what that means.
  if (rc == SQLITE_DONE) return SQLITE_OK;
  if (rc != SQLITE_ROW) return rc;
  out.present = true;
  for (int c = 0; c < sqlite3_column_count(st.get()); ++c) {
    const char* name = sqlite3_column_name(st.get(), c);
    if (!name || strcasecmp(name, "RECNO") == 0) continue;
    out.columns.emplace_back(name, sqlite::exact(st.get(), c));
  }
  return SQLITE_OK;
}

// Makes row `recno` of `table` equal `target`: deleted, rewritten (when
// `present`, the row is there now) or inserted (at `recno`, or at the number
// SQLite gives when `recno` is 0).
int writeRow(sqlite3* db, const std::string& table, int64_t recno, const Image& target, bool present) {
  // Parameter 1 is the record number and columns start at 2. For columns A and B an update reads
  // SET A = ?2, B = ?3 WHERE RECNO = ?1, and an insert takes ?1, ?2, ?3. `present` must be right:
  // an UPDATE or DELETE that matches no row still ends in SQLITE_DONE and counts as done.
  const std::string t = sqlite::name(table);
  std::string sql;
  if (!target.present) {
    sql = "DELETE FROM " + t + " WHERE \"RECNO\" = ?1";
  } else if (present) {
    sql = "UPDATE " + t + " SET ";
    for (size_t i = 0; i < target.columns.size(); ++i)
      sql += (i ? ", " : "") + sqlite::name(target.columns[i].first) + " = ?" + std::to_string(i + 2);
    sql += " WHERE \"RECNO\" = ?1";
  } else {
    std::string cols = "\"RECNO\"", params = "?1";
    for (size_t i = 0; i < target.columns.size(); ++i) {
      cols += ", " + sqlite::name(target.columns[i].first);
      params += ", ?" + std::to_string(i + 2);
    }
    sql = "INSERT INTO " + t + " (" + cols + ") VALUES (" + params + ")";
  }
  Statement st(db, sql);
  if (!st.ok()) return st.rc();
  if (recno != 0) sqlite3_bind_int64(st.get(), 1, recno);
  else sqlite3_bind_null(st.get(), 1);
  if (target.present)
    for (size_t i = 0; i < target.columns.size(); ++i)
      sqlite::bind(st.get(), static_cast<int>(i) + 2, target.columns[i].second);
  const int rc = st.step();
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

struct Step {
  std::string path;     // as journaled
  std::string table;
  Op op = Op::Add;
  // May be 0 for an Add until the insert has given the record its number; the journal holds the
  // number given.
  int64_t recno = 0;
  Image before, after;
};

struct Unit {
  // 0 while the unit is not in the journal; insert sets it back to 0 when it fails.
  int64_t id = 0;
  std::string state = "APPLY";
  std::string started;
  int64_t station = 0;
  std::vector<Step> steps;

  std::string label() const {
    return "unit " + std::to_string(id) + " (begun " + started + " UTC by process " +
           std::to_string(station) + ")";
  }
};

class Journal {
 public:
  // Opens the journal; `create` makes it (its directory and tables) when missing.
  int open(const std::string& path, bool create, std::string& detail) {
    if (create) {
      std::error_code ec;
      const auto dir = std::filesystem::path(path).parent_path();
      if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    }
    path_ = path;
    int rc = conn_.open(path, create, kBusyMs);
    if (rc != SQLITE_OK) {
      reason_ = conn_.reason(rc);
      return fail(StorageError, conn_.error(), detail);
    }
    if (!create) return 0;   // to read it first: made by a station, so in WAL mode already
    // insert locks the unit number without opening the lock file itself, so it must be open before
    // any unit is written.
    if (!lockOpen(detail)) return StorageError;
    // The journal mode cannot be changed to WAL inside a transaction, so this precedes BEGIN. Of
    // two stations that start together, the second waits at BEGIN IMMEDIATE and then finds the
    // tables made.
    rc = conn_.exec("PRAGMA journal_mode=WAL");
    if (rc == SQLITE_OK) rc = conn_.exec("BEGIN IMMEDIATE");
    bool have = false;
    if (rc == SQLITE_OK) rc = hasTables(have);
    for (size_t i = 0; rc == SQLITE_OK && !have && i < std::size(kSchema); ++i) rc = conn_.exec(kSchema[i]);
    if (rc == SQLITE_OK) rc = conn_.exec("COMMIT");
    if (rc != SQLITE_OK) {
      std::string why = conn_.error();
      reason_ = conn_.reason(rc);
      conn_.rollback();
      return fail(StorageError, why, detail);
    }
    return 0;
  }

  // The units in the journal, oldest first (none when it has no tables yet).
  int ids(std::vector<int64_t>& out, std::string& detail) {
    out.clear();
    bool have = false;
    if (hasTables(have) != SQLITE_OK) return fail(StorageError, conn_.error(), detail);
    if (!have) return 0;
    Statement st(conn_.db(), "SELECT \"UNIT\" FROM \"UNITS\" ORDER BY \"UNIT\"");
    int rc = st.ok() ? SQLITE_OK : st.rc();
    // A row sets rc back to SQLITE_OK to keep the loop going; it ends with SQLITE_DONE or with the
    // error, and a failed prepare skips it.
    while (rc == SQLITE_OK && (rc = st.step()) == SQLITE_ROW) {
      out.push_back(sqlite3_column_int64(st.get(), 0));
      rc = SQLITE_OK;
    }
    return rc == SQLITE_DONE ? 0 : fail(StorageError, conn_.error(), detail);
  }

  // Writes the unit in one transaction and gives it its id; its lock is taken
  // before the commit, so no other station ever sees it unlocked while it lives.
  int insert(Unit& u, std::string& detail) {
    int rc = conn_.exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) {
      Statement st(conn_.db(),
                   "INSERT INTO \"UNITS\" (\"STATE\", \"STARTED\", \"STATION\") "
                   "VALUES ('APPLY', datetime('now'), ?)");
      rc = st.ok() ? SQLITE_OK : st.rc();
      if (rc == SQLITE_OK) {
        sqlite3_bind_int64(st.get(), 1, static_cast<int64_t>(getpid()));
        rc = st.step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(conn_.db());
      }
    }
    if (rc == SQLITE_OK) {
      u.id = sqlite3_last_insert_rowid(conn_.db());
      if (!lock_.tryLockRecord(u.id)) {
        conn_.rollback();
        u.id = 0;
        reason_ = "FILE BUSY";
        return fail(StorageError, "the journal's unit number is locked by another station", detail);
      }
      rc = insertWrites(u);
    }
    if (rc == SQLITE_OK) rc = conn_.exec("COMMIT");
    if (rc != SQLITE_OK) {
      std::string why = conn_.error();
      reason_ = conn_.reason(rc);
      conn_.rollback();
      if (u.id) lock_.unlockRecord(u.id);
      u.id = 0;
      return fail(StorageError, "cannot write the unit journal: " + why, detail);
    }
    return 0;
  }

  // The unit `id` with its writes and images; `found` false when it is gone.
  int load(int64_t id, Unit& u, bool& found, std::string& detail) {
    found = false;
    u = Unit{};
    {
      Statement st(conn_.db(),
                   "SELECT \"STATE\", \"STARTED\", \"STATION\" FROM \"UNITS\" WHERE \"UNIT\" = ?");
      if (!st.ok()) return fail(StorageError, conn_.error(), detail);
      sqlite3_bind_int64(st.get(), 1, id);
      const int rc = st.step();
      if (rc == SQLITE_DONE) return 0;
      if (rc != SQLITE_ROW) return fail(StorageError, conn_.error(), detail);
      u.id = id;
      u.state = text(st.get(), 0);
      u.started = text(st.get(), 1);
      u.station = sqlite3_column_int64(st.get(), 2);
    }
    Statement w(conn_.db(),
                "SELECT \"PATH\", \"TABLE\", \"OP\", \"RECNO\" FROM \"UNIT_WRITES\" "
                "WHERE \"UNIT\" = ? ORDER BY \"WRITE\"");
    if (!w.ok()) return fail(StorageError, conn_.error(), detail);
    sqlite3_bind_int64(w.get(), 1, id);
    int rc;
    while ((rc = w.step()) == SQLITE_ROW) {
      Step s;
      s.path = text(w.get(), 0);
      s.table = text(w.get(), 1);
      const std::string op = text(w.get(), 2);
      s.op = op == "ADD" ? Op::Add : op == "PUT" ? Op::Put : Op::Delete;
      s.recno = sqlite3_column_int64(w.get(), 3);
      // An absent image has no rows in UNIT_VALUES, so presence follows from the operation: an ADD
      // has nothing before it, a DELETE nothing after it.
      s.before.present = s.op != Op::Add;
      s.after.present = s.op != Op::Delete;
      u.steps.push_back(std::move(s));
    }
    if (rc != SQLITE_DONE) return fail(StorageError, conn_.error(), detail);
    // Ordering by rowid gives the columns back in the order insertWrites stored them.
    Statement v(conn_.db(),
                "SELECT \"WRITE\", \"IMAGE\", \"NAME\", \"VALUE\" FROM \"UNIT_VALUES\" "
                "WHERE \"UNIT\" = ? ORDER BY \"WRITE\", \"IMAGE\", rowid");
    if (!v.ok()) return fail(StorageError, conn_.error(), detail);
    sqlite3_bind_int64(v.get(), 1, id);
    while ((rc = v.step()) == SQLITE_ROW) {
      const int64_t write = sqlite3_column_int64(v.get(), 0);
      // WRITE counts from 1 and steps from 0, so write 3 is steps[2]. With two steps, a 3 is
      // refused rather than read past the end.
      if (write < 1 || write > static_cast<int64_t>(u.steps.size()))
        return fail(StorageError, u.label() + " has values of a write it does not have", detail);
      Step& s = u.steps[static_cast<size_t>(write - 1)];
      Image& image = text(v.get(), 1) == "BEFORE" ? s.before : s.after;
      image.columns.emplace_back(text(v.get(), 2), sqlite::exact(v.get(), 3));
    }
    if (rc != SQLITE_DONE) return fail(StorageError, conn_.error(), detail);
    found = true;
    return 0;
  }

  // Runs outside a transaction, so the UPDATE commits by itself: on SQLITE_OK the new state holds
  // for whoever recovers the unit next.
  int setState(int64_t id, const char* state) {
    return update("UPDATE \"UNITS\" SET \"STATE\" = ?2 WHERE \"UNIT\" = ?1", id, state);
  }
  int setProblem(int64_t id, const std::string& problem) {
    return update("UPDATE \"UNITS\" SET \"PROBLEM\" = ?2 WHERE \"UNIT\" = ?1", id, problem);
  }

  // Deletes the unit's rows in one transaction: the unit is finished.
  int remove(int64_t id) {
    int rc = conn_.exec("BEGIN IMMEDIATE");
    // One transaction covers the three tables: a unit is either still whole in the journal or
    // gone, so recovery does not load half of one.
    for (const char* table : {"UNIT_VALUES", "UNIT_WRITES", "UNITS"}) {
      if (rc != SQLITE_OK) break;
      Statement st(conn_.db(), std::string("DELETE FROM \"") + table + "\" WHERE \"UNIT\" = ?");
      rc = st.ok() ? SQLITE_OK : st.rc();
      if (rc == SQLITE_OK) {
        sqlite3_bind_int64(st.get(), 1, id);
        rc = st.step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(conn_.db());
      }
    }
    if (rc == SQLITE_OK) rc = conn_.exec("COMMIT");
    if (rc != SQLITE_OK) conn_.rollback();
    return rc;
  }

  // The lock file is opened when first needed: most passes find no unit at all.
  bool lockOpen(std::string& detail) {
    if (lock_.isOpen() || lock_.open(path_ + ".lck")) return true;
    detail = std::string("cannot open the journal's lock file: ") + std::strerror(errno);
    reason_ = systemErrorReason(errno);
    return false;
  }
  bool tryLock(int64_t id) {
    std::string ignored;
    // A lock file that cannot be opened counts as a lock not gained, and recovery leaves the unit.
    return lockOpen(ignored) && lock_.tryLockRecord(id);
  }
  void unlock(int64_t id) { lock_.unlockRecord(id); }
  std::string error() const { return conn_.error(); }
  std::string_view reason() const { return reason_; }   // of the last failure of open or insert

 private:
  static int fail(int code, const std::string& why, std::string& detail) {
    detail = why;
    return code;
  }
  static std::string text(sqlite3_stmt* st, int col) {
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? reinterpret_cast<const char*>(t) : "";
  }

  // UNITS stands for the three tables, as open() creates them in one transaction. A journal file
  // can exist without them, when its maker stopped before that commit.
  int hasTables(bool& have) {
    have = false;
    Statement st(conn_.db(), "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'UNITS'");
    if (!st.ok()) return st.rc();
    const int rc = st.step();
    if (rc != SQLITE_ROW) return rc;
    have = sqlite3_column_int64(st.get(), 0) > 0;
    return SQLITE_OK;
  }

  int insertWrites(const Unit& u) {
    Statement w(conn_.db(),
                "INSERT INTO \"UNIT_WRITES\" (\"UNIT\", \"WRITE\", \"PATH\", \"TABLE\", \"OP\", \"RECNO\") "
                "VALUES (?, ?, ?, ?, ?, ?)");
    Statement v(conn_.db(),
                "INSERT INTO \"UNIT_VALUES\" (\"UNIT\", \"WRITE\", \"IMAGE\", \"NAME\", \"VALUE\") "
                "VALUES (?, ?, ?, ?, ?)");
    if (!w.ok()) return w.rc();
    if (!v.ok()) return v.rc();
    // The two statements are reused for each row. SQLITE_STATIC lets SQLite read the strings in
    // place, as the unit outlives the step. An absent image has no columns and so adds no values.
    for (size_t i = 0; i < u.steps.size(); ++i) {
      const Step& s = u.steps[i];
      const int64_t write = static_cast<int64_t>(i) + 1;
      sqlite3_bind_int64(w.get(), 1, u.id);
      sqlite3_bind_int64(w.get(), 2, write);
      sqlite3_bind_text(w.get(), 3, s.path.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(w.get(), 4, s.table.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(w.get(), 5, opName(s.op), -1, SQLITE_STATIC);
      sqlite3_bind_int64(w.get(), 6, s.recno);
      int rc = w.step();
      w.reset();
      if (rc != SQLITE_DONE) return rc;
      for (const auto& [image, which] : {std::pair{&s.before, "BEFORE"}, std::pair{&s.after, "AFTER"}}) {
        for (const auto& [name, value] : image->columns) {
          sqlite3_bind_int64(v.get(), 1, u.id);
          sqlite3_bind_int64(v.get(), 2, write);
          sqlite3_bind_text(v.get(), 3, which, -1, SQLITE_STATIC);
          sqlite3_bind_text(v.get(), 4, name.c_str(), -1, SQLITE_STATIC);
          sqlite::bind(v.get(), 5, value);
          rc = v.step();
          v.reset();
          if (rc != SQLITE_DONE) return rc;
        }
      }
    }
    return SQLITE_OK;
  }

  int update(const char* sql, int64_t id, const std::string& value) {
    Statement st(conn_.db(), sql);
    if (!st.ok()) return st.rc();
    sqlite3_bind_int64(st.get(), 1, id);
    sqlite3_bind_text(st.get(), 2, value.c_str(), -1, SQLITE_STATIC);
    const int rc = st.step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  std::string path_;
  Connection conn_;
  StationLock lock_;
  std::string_view reason_;
};

// One data file of a unit while it is committed or recovered.
struct Target {
  std::string name;     // as journaled
  Connection conn;
  StationLock lock;     // recovery's locks (open mode, rows)
  // Set by commitThroughJournal after the file's COMMIT; undoCommitted touches only such files and
  // clears it again.
  bool committed = false;
};
using Targets = std::map<std::string, Target>;   // by path: the order files are locked in

enum class At { Before, After, Other };

// Where each write of `files` stands: its record still as before the unit, as
// after it, or neither. The writes of one record go together (a file that reuses
// numbers may delete its last record and add one that takes the number), so each
// is judged by the record's state before its first write and after its last.
int classify(Targets& files, const Unit& u, const std::vector<std::string>& paths,
             std::vector<At>& at, std::string& why) {
  const size_t n = u.steps.size();
  at.assign(n, At::Other);
  std::vector<bool> judged(n, false);
  for (size_t i = 0; i < n; ++i) {
    if (judged[i] || !files.count(paths[i])) continue;
    const Step& first = u.steps[i];
    // Example: write 1 deletes record 7 and write 2 adds one that also gets 7. Both are judged
    // together: a row equal to write 2's after image means After, one equal to write 1's before
    // image means Before.
    std::vector<size_t> same{i};
    for (size_t j = i + 1; j < n; ++j)
      if (paths[j] == paths[i] && u.steps[j].table == first.table && u.steps[j].recno == first.recno)
        same.push_back(j);
    Connection& c = files[paths[i]].conn;
    Image now;
    if (int rc = readRow(c.db(), first.table, first.recno, now)) {
      why = first.table + ": " + c.error();
      return rc;
    }
    // After is tested first, so a write that changed nothing, with equal images, counts as done
    // and is not replayed.
    const At where = sameRow(now, u.steps[same.back()].after) ? At::After
                     : sameRow(now, first.before)              ? At::Before
                                                               : At::Other;
    for (size_t j : same) {
      at[j] = where;
      judged[j] = true;
    }
  }
  return SQLITE_OK;
}

// Inside the target's open transaction, replays the writes of its records that
// stand before the unit (`forward`), or undoes, newest first, those that stand
// after it, each write from its own images. Records that stand neither way are
// left as they are, and named in `notes`.
int settle(Target& t, const std::string& path, const Unit& u, const std::vector<std::string>& paths,
           const std::vector<At>& at, bool forward, std::vector<std::string>* notes, std::string& why) {
  const size_t n = u.steps.size();
  for (size_t k = 0; k < n; ++k) {
    // With three writes this gives 0, 1, 2 going forward and 2, 1, 0 going back.
    const size_t i = forward ? k : n - 1 - k;
    if (paths[i] != path) continue;
    const Step& s = u.steps[i];
    if (at[i] == At::Other && notes) {
      const std::string note = u.label() + ": " + s.table + " record " + std::to_string(s.recno) +
                               " was changed by another program; it is left as it is";
      if (std::find(notes->begin(), notes->end(), note) == notes->end()) notes->push_back(note);
    }
    if (at[i] != (forward ? At::Before : At::After)) continue;
    // `current` is the row as this write's own images say it must be now, and picks INSERT or
    // UPDATE. Undoing a delete of record 7 followed by an add that took 7: the add goes first and
    // deletes the new row, then the delete finds none and inserts the old one at 7.
    const Image& target = forward ? s.after : s.before;
    const Image& current = forward ? s.before : s.after;
    if (int rc = writeRow(t.conn.db(), s.table, s.recno, target, current.present)) {
      why = s.table + " record " + std::to_string(s.recno) + ": " + t.conn.error();
      return rc;
    }
  }
  return SQLITE_OK;
}

std::string resolved(const std::string& root, const std::string& name) {
  // Root /data and name A.DB give /data/A.DB, and root /data/ gives the same; an absolute name or
  // an empty root leaves the name as it is.
  if (name.empty() || name.front() == '/' || root.empty()) return name;
  return root.back() == '/' ? root + name : root + "/" + name;
}

// Gives the committed files of a unit whose commit failed their before images back.
bool undoCommitted(Journal& journal, const Unit& u, Targets& files, const std::vector<std::string>& paths,
                   std::string& why) {
  // The mark goes first: should the process die between two files, recovery reads UNDO and goes on
  // backwards instead of replaying the unit.
  if (journal.setState(u.id, "UNDO") != SQLITE_OK) {
    why = "cannot mark the unit for undoing: " + journal.error();
    return false;
  }
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    Target& t = it->second;
    // Files not committed have been rolled back already and hold their old rows. Each committed
    // one is judged and undone inside its own write transaction, so no other program changes its
    // records between the two.
    if (!t.committed) continue;
    std::vector<At> at;
    int rc = t.conn.exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = classify(files, u, paths, at, why);
    else why = t.conn.error();
    if (rc == SQLITE_OK) rc = settle(t, it->first, u, paths, at, false, nullptr, why);
    if (rc == SQLITE_OK) rc = t.conn.exec("COMMIT");
    if (rc != SQLITE_OK) {
      if (why.empty()) why = t.conn.error();
      t.conn.rollback();
      // The files not reached keep their new rows; the unit, marked UNDO, stays for recovery.
      return false;
    }
    t.committed = false;
  }
  return true;
}

// ---- recovery ----

class Recovery {
 public:
  Recovery(Journal& journal, Unit& unit, const std::string& root,
           const std::vector<std::string>& openHere, int busyMs, UnitRecovery& report)
      : journal_(journal), u_(unit), root_(root), openHere_(openHere), busyMs_(busyMs), r_(report) {}

  void run() {
    for (const Step& s : u_.steps) {
      paths_.push_back(resolved(root_, s.path));
      files_[paths_.back()].name = s.path;
    }
    std::string why;
    bool problem = false;
    if (!lockFiles(why, problem)) return leave(why, problem);
    bool back = u_.state == "UNDO";
    std::string reason;
    // At most two passes: one forward and, should a write fail, one back. A unit that starts out
    // as UNDO, or turns back inside the first pass, gets a single one.
    for (int pass = 0; pass < 2; ++pass) {
      // All files are locked for writing before any record is judged, so what classify sees still
      // holds when settle writes.
      if (!begin(why)) return leave(why, true);
      std::vector<At> at;
      if (classify(files_, u_, paths_, at, why) != SQLITE_OK) return leave(why, true);
      // One record that stands neither way turns the whole unit back; replaying the rest would
      // leave the unit half done.
      if (!back && std::find(at.begin(), at.end(), At::Other) != at.end()) {
        back = true;
        reason = "a record it writes was changed by another program";
      }
      if (back && u_.state != "UNDO") {
        if (journal_.setState(u_.id, "UNDO") != SQLITE_OK)
          return leave("cannot mark it for undoing: " + journal_.error(), true);
        u_.state = "UNDO";
      }
      bool ok = true;
      for (auto& [path, t] : files_) {
        if (settle(t, path, u_, paths_, at, !back, back ? &r_.notes : nullptr, why) != SQLITE_OK) {
          ok = false;
          break;
        }
      }
      if (ok) break;
      // Drops what this pass wrote, so that the pass back judges the records afresh.
      rollbackAll();
      if (back) return leave(why, true);
      back = true;   // what cannot be written forward is undone
      reason = "it could not be rolled forward (" + why + ")";
    }
    for (auto& [path, t] : files_) {
      // Files commit one at a time. If a later one fails, those before it keep their rows, and the
      // next recovery finds their records in place and goes on with the rest.
      if (t.conn.exec("COMMIT") != SQLITE_OK) {
        why = t.name + ": " + t.conn.error();
        rollbackAll();
        return leave(why, true);
      }
    }
    if (journal_.remove(u_.id) != SQLITE_OK)
      return leave("its files are done but the journal cannot be cleared: " + journal_.error(), true);
    if (back) {
      ++r_.back;
      r_.notes.push_back(u_.label() + ": rolled back" + (reason.empty() ? "" : ", since " + reason));
    } else {
      ++r_.forward;
    }
  }

 private:
  bool openedHere(const std::string& path) const {
    return std::find(openHere_.begin(), openHere_.end(), path) != openHere_.end();
  }

  bool lockFiles(std::string& why, bool& problem) {
    for (auto& [path, t] : files_) {
      struct stat st {};
      // `problem` tells a fault, which leave() also records in the journal, from a file or record
      // merely in use, which a later pass may find free.
      problem = true;
      if (::stat(path.c_str(), &st) != 0) {
        why = t.name + " is missing";
        return false;
      }
      if (!t.lock.open(path + ".lck")) {
        why = t.name + ": cannot open its lock file: " + std::strerror(errno);
        return false;
      }
      problem = false;
      // A file the caller already has open is not asked for the open-mode lock, only for its
      // record locks.
      if (!openedHere(path) && !t.lock.lockMode(false)) {
        why = t.name + " is open exclusively by a station";
        return false;
      }
      for (size_t i = 0; i < u_.steps.size(); ++i) {
        if (paths_[i] == path && !t.lock.tryLockRecord(u_.steps[i].recno)) {
          why = t.name + " record " + std::to_string(u_.steps[i].recno) + " is held by a station";
          return false;
        }
      }
      if (t.conn.open(path, false, busyMs_) != SQLITE_OK) {
        why = t.name + ": " + t.conn.error();
        problem = true;
        return false;
      }
    }
    return true;
  }

  bool begin(std::string& why) {
    // Goes by path order, as commitThroughJournal does, so that two processes which need the same
    // files cannot each hold one the other waits for.
    for (auto& [path, t] : files_) {
      if (t.conn.exec("BEGIN IMMEDIATE") != SQLITE_OK) {
        why = t.name + ": " + t.conn.error();
        rollbackAll();
        return false;
      }
    }
    return true;
  }

  void rollbackAll() {
    for (auto& [path, t] : files_) t.conn.rollback();
  }

  // The unit stays for a later pass; a failure is noted in its PROBLEM too.
  void leave(const std::string& why, bool problem) {
    rollbackAll();
    ++r_.left;
    const std::string line = u_.label() + ": left unfinished, since " + why;
    if (problem) {
      journal_.setProblem(u_.id, why);
      r_.problems.push_back(line);
    } else {
      r_.notes.push_back(line);
    }
  }

  Journal& journal_;
  Unit& u_;
  const std::string& root_;
  const std::vector<std::string>& openHere_;
  int busyMs_;
  UnitRecovery& r_;
  std::vector<std::string> paths_;   // per step: the database it writes
  Targets files_;
};

}  // namespace

std::string unitJournalPath(const std::string& root) { return resolved(root, kUnitJournal); }

std::vector<std::string> unitJournalSchema() { return {std::begin(kSchema), std::end(kSchema)}; }

// Returns 0, or an error code with `detail` set. A failure before the journal commits rolls every
// file back; a failure to commit a file after it undoes the files already committed, or leaves the
// unit to recovery. For an Add the number given goes back into `writes`.
int commitThroughJournal(const std::string& root, std::vector<JournalWrite>& writes,
                         std::string& detail, std::string_view& reason) {
  detail.clear();
  reason = {};
  if (writes.empty()) return 0;
  Journal journal;
  if (int c = journal.open(unitJournalPath(root), true, detail)) {
    detail = "the unit journal " + unitJournalPath(root) + ": " + detail;
    reason = journal.reason();
    return c;
  }
  Targets files;
  std::vector<std::string> paths;
  for (const JournalWrite& w : writes) {
    paths.push_back(w.path);
    files[w.path].name = w.name;
  }
  // Rolls every file back; `failed` is the reason for a StorageError, taken before.
  auto abandon = [&](int code, const std::string& why, std::string_view failed = {}) {
    for (auto& [path, t] : files) t.conn.rollback();
    detail = why;
    reason = failed;
    return code;
  };
  // 1. Every file's write lock, in path order.
  for (auto& [path, t] : files) {
    int rc = t.conn.open(path, false, kBusyMs);
    if (rc == SQLITE_OK) rc = t.conn.exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return abandon(StorageError, t.name + ": " + t.conn.error(), t.conn.reason(rc));
  }
  // 2. The writes, with their images.
  Unit unit;
  for (size_t i = 0; i < writes.size(); ++i) {
    JournalWrite& w = writes[i];
    Target& t = files[w.path];
    sqlite3* db = t.conn.db();
    Step s;
    s.path = w.name;
    s.table = w.def->name;
    s.op = w.op;
    s.recno = w.recordNumber;
    int rc = SQLITE_OK;
    if (w.op != Op::Add) {
      // Read under the file's write lock, so the image is exactly what the write below replaces.
      rc = readRow(db, s.table, s.recno, s.before);
      if (rc == SQLITE_OK && !s.before.present)
        return abandon(RecordNotFound, s.table + " record " + std::to_string(s.recno) + " is gone");
    }
    Image target;
    target.present = w.op != Op::Delete;
    if (target.present) target.columns = sqlite::recordRow(*w.def, *w.record);
    if (rc == SQLITE_OK) rc = writeRow(db, s.table, s.recno, target, w.op == Op::Put);
    if (rc == SQLITE_OK && w.op == Op::Add) s.recno = sqlite3_last_insert_rowid(db);
    // The after image is read back rather than taken from `target`, so it holds every column but
    // RECNO and the values as the database stored them; classify compares against just such a row
    // later.
    if (rc == SQLITE_OK && w.op != Op::Delete) rc = readRow(db, s.table, s.recno, s.after);
    if (rc != SQLITE_OK) return abandon(codeOf(rc), s.table + ": " + t.conn.error(), t.conn.reason(rc));
    w.recordNumber = s.recno;
    unit.steps.push_back(std::move(s));
  }
  // 3. The commit point.
  std::string why;
  // The data files' transactions are still open here: if the process dies before this commit,
  // SQLite drops their writes and no unit is left.
  if (int c = journal.insert(unit, why)) return abandon(c, why, journal.reason());
  // 4. The files, one by one.
  for (auto& [path, t] : files) {
    if (int rc = t.conn.exec("COMMIT"); rc != SQLITE_OK) {
      why = t.name + ": " + t.conn.error();
      reason = t.conn.reason(rc);
      // With files A, B and C, where A is committed and B fails: B and C are rolled back here, and
      // A, no longer in a transaction, gets its old rows back from undoCommitted.
      for (auto& [p, other] : files) other.conn.rollback();
      std::string undoWhy;
      const bool undone = undoCommitted(journal, unit, files, paths, undoWhy);
      if (undone) journal.remove(unit.id);   // a leftover is finished by recovery: all rows are back
      journal.unlock(unit.id);
      detail = undone ? why : why + "; " + undoWhy + "; the unit is left to recovery";
      return StorageError;
    }
    t.committed = true;
  }
  // 5. Finished. Should clearing the journal fail, recovery finds every row
  // written and clears it.
  journal.remove(unit.id);
  // Unlocked after the removal, so that recovery does not take up a unit that is just being
  // cleared.
  journal.unlock(unit.id);
  return 0;
}

// One unit's trouble does not stop the pass: it is counted in `left` and reported, and the next is
// tried. A journal that cannot be read ends the pass at once.
UnitRecovery recoverThroughJournal(const std::string& root, const std::vector<std::string>& openHere,
                                   int busyMs) {
  UnitRecovery report;
  const std::string path = unitJournalPath(root);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return report;   // no unit was ever begun here
  Journal journal;
  std::string detail;
  std::vector<int64_t> ids;
  if (journal.open(path, false, detail) || journal.ids(ids, detail)) {
    report.problems.push_back("the unit journal " + path + ": " + detail);
    return report;
  }
  for (int64_t id : ids) {
    if (!journal.tryLock(id)) {
      ++report.left;
      report.notes.push_back("unit " + std::to_string(id) + ": its station is at work on it");
      continue;
    }
    Unit unit;
    // Stays false when the unit's station finished and removed it after the ids were read; such a
    // unit is not counted.
    bool found = false;
    if (journal.load(id, unit, found, detail)) {
      ++report.left;
      report.problems.push_back("unit " + std::to_string(id) + ": " + detail);
    } else if (found) {
      Recovery(journal, unit, root, openHere, busyMs, report).run();
    }
    journal.unlock(id);
  }
  return report;
}

}  // namespace rt
