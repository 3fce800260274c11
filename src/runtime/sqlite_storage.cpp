/*
 * Keeps the records of one file definition in an SQLite table, with an index for each key, a
 * one-row count table fed by triggers, and a lock file through which stations share records and
 * the file. An object is opened or created first. Reads keep a logical position (pos_) apart from
 * the running statement (cur_), so the statement can be dropped and the next read starts a new one
 * from the position. Adding, replacing and removing drop the cursor, share the file lock and step
 * a cached statement. A bulk load drops the keys inside a batch and rebuilds them before its end.
 */
#include "runtime/sqlite_storage.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <vector>

#include "runtime/cp437.h"
#include "runtime/errors.h"
#include "runtime/sqlite_values.h"
#include "runtime/station_lock.h"
#include "runtime/storage_settings.h"

namespace rt {
namespace {

using Clock = std::chrono::steady_clock;
// How long a read statement may sit unused before the next call drops it. In WAL mode an open read
// statement pins its snapshot, so a program that pauses longer than this sees the other stations'
// newer records when it reads on.
constexpr auto kSnapshotIdle = std::chrono::milliseconds(100);
// SQLite keeps retrying a busy database for this long before a statement fails. Record and file
// locks have waits of their own, which the caller passes in.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kDefaultCacheKiB = 2000;
// 16 shifted left by 20 bits is 16777216 bytes, that is 16 MiB.
constexpr int64_t kWalSizeLimit = int64_t{16} << 20;

using sqlite::isAscii;
using sqlite::storageText;
using sqlite::Value;
using Values = std::vector<Value>;

// The value of one field of a record as a key column value. For positioning, a
// highest value sorts after everything stored and a lowest value before: a
// STRING ending in 0xFF bytes becomes its prefix followed by a 0xFF byte (above
// every UTF-8 text with that prefix), one ending in 0x00 bytes its prefix; a
// number at its type's extreme becomes an infinity.
void fieldValue(const Record& r, int field, bool forPosition, Value& v) {
  const FieldDef& f = r.def().fields[field];
  switch (f.type) {
    case FieldType::String: {
      std::string_view bytes(reinterpret_cast<const char*>(r.data() + f.offset),
                             static_cast<size_t>(f.size));
      v.type = Value::Text;
      if (forPosition) {
        // The bytes A, B, 0xFF, 0xFF become the text AB followed by one 0xFF byte. UTF-8 text has
        // no 0xFF byte and SQLite compares text byte by byte, so this sorts after whatever else
        // starts with AB.
        size_t end = bytes.size();
        while (end > 0 && static_cast<unsigned char>(bytes[end - 1]) == 0xFF) --end;
        if (end < bytes.size()) {
          v.s = cp437::toStorageUtf8(bytes.substr(0, end));
          v.s.push_back('\xFF');
          return;
        }
        while (end > 0 && bytes[end - 1] == '\0') --end;
        // Without its zero bytes the value is just the prefix, and a prefix sorts before every
        // longer text that starts with it.
        bytes = bytes.substr(0, end);
      }
      storageText(bytes, v.s);
      return;
    }
    case FieldType::Real: {
      const double d = r.getReal(field);
      v.type = Value::Real;
      v.d = d;
      // An infinity lies beyond every finite number a column can hold, so a position at the type's
      // limit stands outside the records, even one that holds the limit itself.
      if (forPosition && d == std::numeric_limits<double>::max()) v.d = HUGE_VAL;
      if (forPosition && d == std::numeric_limits<double>::lowest()) v.d = -HUGE_VAL;
      return;
    }
    default: {
      const int64_t i = r.getInt(field);
      v.type = Value::Int;
      v.i = i;
      // The value changes from Int to Real here because the integer type has nothing beyond its
      // own limit; SQLite compares the two kinds by their numeric value. The test for fieldMin
      // below zero leaves out types that start at 0: there 0 stays an ordinary value.
      if (forPosition && i == rt::fieldMax(f)) { v.type = Value::Real; v.d = HUGE_VAL; }
      if (forPosition && rt::fieldMin(f) < 0 && i == rt::fieldMin(f)) { v.type = Value::Real; v.d = -HUGE_VAL; }
    }
  }
}

// Statement shapes per key (the record order uses the same slots on RECNO).
enum Shape {
  // The Fwd shapes run in rising order, the Bwd shapes in falling order. EqAfter and EqBefore walk
  // the duplicates of one key value from a record number on, GetEq finds one record, DupEq another
  // record with the same value. The order gives the slot in stmts_, and kShapes, the count, also
  // stands for "no statement" in a cursor.
  FwdAll, FwdGe, FwdGt, FwdEqAfter,
  BwdAll, BwdLe, BwdLt, BwdEqBefore,
  GetEq, DupEq,
  kShapes
};

// The ready-made SQL pieces of one key, built once in the constructor and put together by
// shapeSql(). A key of a single field goes without the brackets.
struct KeySql {
  std::string index;    // quoted index name
  std::string tuple;    // ("A","B") or "A"
  std::string params;   // (?,?) or ?
  // Both orders end in RECNO, so records with equal keys come in the order of their numbers and
  // desc is the exact reverse of asc.
  std::string asc, desc;
  std::string cond;     // partial-index condition, empty when the key indexes every record
  std::string create;
  int arity = 0;
};

struct Statement {
  sqlite3_stmt* st = nullptr;
};

// One data file on one SQLite connection. pos_ is the place the program reads from, cur_ the
// statement that serves it at the moment. held_, unitHolds_, fileLocked_ and batchShared_ mirror
// what lock_ has locked and must change together with it. The definition is kept by reference and
// must outlive the object.
class SqliteStorage final : public Storage {
 public:
  SqliteStorage(const FileDef& def, std::string path);
  ~SqliteStorage() override { close(); }

  int open(OpenMode mode, bool checkKeys) override;
  int create() override;
  // The flag is set for this one call of create(), which looks at it once it has the exclusive
  // lock and the write transaction.
  int createIfMissing() override {
    keepExisting_ = true;
    const int c = create();
    keepExisting_ = false;
    return c;
  }
  int build() override;
  void close() override;
  bool isOpen() const override { return db_ != nullptr; }
  OpenMode mode() const override { return mode_; }

  void setPosition(int key, PositionKind kind, const Record* value, int64_t recno) override;
  int key() const override { return pos_.key; }
  int read(Direction d, Record& out, int64_t& recno) override;
  int peek(Direction d, int64_t& recno) override;
  int skip(int64_t n) override;
  // The position stays. Dropping the cursor makes the next read start a new statement from it,
  // with what the database holds by then.
  void refresh() override { resetCursor(); }

  int getByKey(int key, Record& io, int64_t& recno) override;
  int getByRecord(int64_t recno, Record& out) override;

  int add(const Record& r, int64_t& recno) override;
  int put(int64_t recno, const Record& r) override;
  int remove(int64_t recno) override;
  int count(int64_t& n) override;
  int getSide(int64_t recno, int column, std::string& out) override;
  int putSide(int64_t recno, int column, std::string_view value) override;
  int duplicate(int key, const Record& r, int64_t except, bool& found) override;

  int holdRecord(int64_t recno, double waitSeconds) override;
  void releaseRecord() override;
  int64_t heldRecord() const override { return held_; }
  int holdForUnit(int64_t recno, double waitSeconds) override;
  void releaseUnitHold(int64_t recno) override;
  // In held_ the number 0 means that nothing is held, so 0 must not count as a held record.
  bool holds(int64_t recno) const override {
    return recno != 0 && (held_ == recno || unitHolds_.count(recno) != 0);
  }

  // A batch gets a large page cache, so a bulk load does not spill pages to the
  // log again and again; the file's own cache size comes back at its end.
  int begin() override {
    // The share is taken before the transaction starts and given back if BEGIN fails. A station
    // that has the whole file locked thus keeps this one from starting a batch; with the file lock
    // in its own hands the object needs no share.
    if (!fileLocked_ && !batchShared_) {
      if (!lock_.shareFile()) return FileLocked;
      batchShared_ = true;
    }
    if (int c = execWrite("BEGIN IMMEDIATE")) {
      endShare();
      return c;
    }
    // A negative cache_size counts in KiB, a positive one in pages. The batch works with any cache
    // size, so the result is not looked at.
    exec("PRAGMA cache_size=" + std::to_string(-storageSettings().batchCacheKiB));
    return 0;
  }
  int commit() override { return endBatch("COMMIT"); }
  int rollback() override { return endBatch("ROLLBACK"); }

  int setKeysAside() override;
  int restoreKeys(int& key, int64_t& recno) override;
  int firstRepeat(int key, const std::vector<int>& alsoEqual, int64_t from, int64_t& recno,
                  int64_t& earlier) override;

  void cacheHint(int kib) override;
  const std::string& errorDetail() const override { return detail_; }
  std::string_view errorReason() const override { return reason_; }

  int lockFile(double waitSeconds) override;
  void unlockFile() override;
  bool fileLocked() const override { return fileLocked_; }
  int removeMatching(int key, int fields, const Record& value, int64_t& removed,
                     const std::function<void(int64_t)>& progress) override;

  const std::vector<std::string>& schema() const { return schema_; }
  // Lists the SQL of the record order (-1) and then of each key. The record order has no shapes
  // for duplicates; those come back empty and are left out.
  std::vector<std::string> readQueries() const {
    std::vector<std::string> out;
    for (int k = -1; k < static_cast<int>(keys_.size()); ++k)
      for (int s = 0; s < kShapes; ++s)
        if (std::string q = shapeSql(k, static_cast<Shape>(s)); !q.empty()) out.push_back(q);
    return out;
  }

 private:
  // Where the next read starts, independent of a running statement. A fresh position (onRecord
  // false) stands at a value or record, and the next read may give that record; after a read
  // onRecord is true and the next read goes on past it. `values` is the key at that place and
  // stays empty in record order.
  struct Position {
    PositionKind kind = PositionKind::Ends;
    bool onRecord = false;   // on a record read: strictly after/before it
    int key = -1;
    Values values;
    int64_t recno = 0;
  };
  // The running read. It goes through up to two statements, `st` first and then the shape in
  // `then`. rowReady means that st stands on a row peek() or read() stepped to and nobody has
  // taken yet. done means nothing follows in this direction; the cursor stays active, so that a
  // repeated read does not search again.
  struct Cursor {
    bool active = false;
    Direction dir = Direction::Forward;
    sqlite3_stmt* st = nullptr;
    Shape then = kShapes;    // second phase after the duplicates, or none
    Values bound;            // values the first phase binds (the statement reads them as it steps)
    Values seek;             // values the second phase binds
    bool rowReady = false;   // stepped onto a row not yet taken
    bool done = false;
    Clock::time_point used;
  };

  int fail(int rc);
  // For failures that have no SQLite code. Clearing reason_ keeps the reason of an earlier failure
  // from being reported with this text.
  int failText(int code, std::string text) {
    detail_ = std::move(text);
    reason_ = {};
    return code;
  }
  int configure();
  int checkTable();
  int addMissingSideColumns();
  int makeOwnerOnly();
  int keyObjects(std::vector<std::string>& drops);
  std::string keyCondition(int key, const char* alias) const;
  int lowestRepeat(int key, int64_t& recno);
  bool keysMatch();
  int lockFor(OpenMode mode);
  void finalizeAll();
  int execWrite(const char* sql);
  // A COMMIT that finds the database busy leaves the transaction open. The share is therefore
  // given back just when SQLite is in autocommit mode again; otherwise another station could lock
  // the file around an unfinished batch.
  int endBatch(const char* sql) {
    const int c = execWrite(sql);
    cacheHint(cacheKiB_);
    if (sqlite3_get_autocommit(db_)) endShare();
    return c;
  }
  // The whole-file lock and the range delete (storage.h); the write guard.
  struct WriteShare {
    // Stays null when the write runs under the file lock or a batch's share, so that the
    // destructor leaves those alone.
    StationLock* lock = nullptr;
    ~WriteShare() {
      if (lock) lock->unshareFile();
    }
  };
  int shareForWrite(WriteShare& share);
  void endShare() {
    if (batchShared_) lock_.unshareFile();
    batchShared_ = false;
  }
  int lockRemoveStep(const std::vector<int64_t>& recnos, bool& ownHeld);
  void unlockRemoveStep(const std::vector<int64_t>& recnos);
  int exec(const std::string& sql);

  sqlite3_stmt* statement(int key, Shape s);
  sqlite3_stmt* prepare(const std::string& sql);
  std::string shapeSql(int key, Shape s) const;

  void resetCursor();
  void touch();
  int startCursor(Direction d);
  int stepCursor();
  void takeRow(Record& out, int64_t& recno);
  void decodeRow(sqlite3_stmt* st, Record& out) const;
  void rowKeyValues(sqlite3_stmt* st, int key, Values& out) const;
  void keyValues(int key, const Record& r, bool forPosition, Values& out) const;
  bool blankInKey(int key, const Record& r) const;
  void bindRecord(sqlite3_stmt* st, const Record& r);
  int guardWrite(int64_t recno, bool& lockedHere);

  const FileDef& def_;
  std::string path_;
  std::string table_, countTable_;
  std::vector<int> stored_;          // stored field indexes; column j + 1 of every row
  std::vector<int> column_;          // field index -> row column, -1 for GROUPs
  std::string columns_;              // "RECNO","A","B"...
  std::vector<KeySql> keys_;
  std::vector<std::string> sideMissing_;   // side columns the open table lacks
  std::vector<sqlite3_stmt*> sideGet_, sidePut_;
  std::vector<std::string> schema_;  // create statements
  std::map<std::string, std::string> expected_;  // index/trigger name -> sql

  sqlite3* db_ = nullptr;
  OpenMode mode_ = OpenMode::Shared;
  StationLock lock_;
  int64_t held_ = 0;
  bool keepExisting_ = false;        // create() of createIfMissing()
  bool fileLocked_ = false;          // this object has the whole file locked
  bool batchShared_ = false;         // a begin() without the file lock shares it until its end
  std::map<int64_t, int> unitHolds_;   // record number -> how many unit holds
  std::vector<sqlite3_stmt*> stmts_;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* count_ = nullptr;
  Values bound_;                     // bound values of a write, kept until it steps
  int cacheKiB_ = 0;                 // the caller's cache hint, 0 = default
  Position pos_;
  Cursor cur_;
  // Takes the records that skip() reads past, whose contents nobody needs.
  Record scratch_;
  std::string detail_;
  std::string_view reason_;   // of the failure detail_ describes (errors.h)
};

// Resets a one-shot statement when it goes out of scope.
struct ResetOnExit {
  // A statement left on a row keeps its read transaction open, and values bound without a copy
  // would be gone while the statement still points at them. Both end here, whichever way the
  // method returns.
  sqlite3_stmt* st;
  ~ResetOnExit() {
    if (st) { sqlite3_reset(st); sqlite3_clear_bindings(st); }
  }
};

// The same text serves CREATE TABLE and ALTER TABLE ADD COLUMN. SQLite adds a NOT NULL column to a
// table only with a default that is not null, so the DEFAULT has to stay.
std::string sideColumnSql(const SideColumnDef& c) {
  return sqlite::name(c.name) + (c.integer ? " INTEGER NOT NULL DEFAULT 0" : " TEXT NOT NULL DEFAULT ''");
}

// Makes SQL that differs just in its layout compare equal: a run of blanks, tabs and line ends
// becomes one space, and those at either end vanish. The space is written when a further character
// follows, which is what drops the trailing ones.
std::string normalized(std::string s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') { space = true; continue; }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// Works out the SQL and the column layout from the definition and touches no file, so the schema
// can be had from an object that is not opened. The order of schema_ is fixed: 0 the table, 1 the
// count table, 2 its row, 3 and 4 the triggers, then one index for each key. build() and
// restoreKeys() rely on these places.
SqliteStorage::SqliteStorage(const FileDef& def, std::string path)
    : def_(def), path_(std::move(path)), scratch_(def) {
  table_ = sqlite::name(def.name);
  countTable_ = sqlite::name(def.name + "_RECORDS");
  column_.assign(def.fields.size(), -1);
  columns_ = "\"RECNO\"";
  // AUTOINCREMENT keeps SQLite from giving the number of a deleted record to a new one. A
  // definition with `reuse` does without it.
  std::string tableSql = "CREATE TABLE " + table_ + " (\"RECNO\" INTEGER PRIMARY KEY" +
                         (def.reuse ? "" : " AUTOINCREMENT");
  for (size_t i = 0; i < def.fields.size(); ++i) {
    const FieldDef& f = def.fields[i];
    if (f.type == FieldType::Group) continue;
    // Column 0 of a row is RECNO, so the stored fields count from 1, and a group takes no column.
    // The fields STRING, GROUP, REAL get the columns 1, -1, 2.
    column_[i] = static_cast<int>(stored_.size()) + 1;
    stored_.push_back(static_cast<int>(i));
    columns_ += "," + sqlite::name(f.name);
    const char* decl = f.type == FieldType::String ? " TEXT NOT NULL DEFAULT ''"
                       : f.type == FieldType::Real ? " REAL NOT NULL DEFAULT 0"
                                                   : " INTEGER NOT NULL DEFAULT 0";
    tableSql += ", " + sqlite::name(f.name) + decl;
  }
  for (const SideColumnDef& c : def.sideColumns) tableSql += ", " + sideColumnSql(c);
  tableSql += ")";
  schema_.push_back(tableSql);
  schema_.push_back("CREATE TABLE " + countTable_ + " (n INTEGER NOT NULL)");
  schema_.push_back("INSERT INTO " + countTable_ + " VALUES (0)");
  // The triggers change the count in the same transaction as the insert or delete, so a rollback
  // takes back both, and count() reads one row instead of scanning the table.
  const std::string addTrigger = "CREATE TRIGGER " + sqlite::name(def.name + "_RECORDS_ADD") +
                                 " AFTER INSERT ON " + table_ + " BEGIN UPDATE " + countTable_ +
                                 " SET n = n + 1; END";
  const std::string delTrigger = "CREATE TRIGGER " + sqlite::name(def.name + "_RECORDS_DELETE") +
                                 " AFTER DELETE ON " + table_ + " BEGIN UPDATE " + countTable_ +
                                 " SET n = n - 1; END";
  schema_.push_back(addTrigger);
  schema_.push_back(delTrigger);
  expected_[def.name + "_RECORDS_ADD"] = normalized(addTrigger);
  expected_[def.name + "_RECORDS_DELETE"] = normalized(delTrigger);

  for (const KeyDef& k : def.keys) {
    KeySql ks;
    ks.arity = static_cast<int>(k.fields.size());
    const std::string indexName = def.name + "_" + k.name;
    ks.index = sqlite::name(indexName);
    std::string cols, params, asc, desc, cond;
    // For a string A and a number B this gives the list A, B, the marks ?, ? and the condition A
    // <> '' OR B <> 0. With that condition a record is left out of the index only when all its key
    // fields are blank.
    for (size_t j = 0; j < k.fields.size(); ++j) {
      const FieldDef& f = def.fields[k.fields[j]];
      const std::string c = sqlite::name(f.name);
      const std::string sep = j ? ", " : "";
      cols += sep + c;
      params += sep + "?";
      asc += c + ", ";
      desc += c + " DESC, ";
      cond += (j ? " OR " : "") + c + (f.type == FieldType::String ? " <> ''" : " <> 0");
    }
    // Several fields are compared as one SQLite row value: (A, B) > (?, ?) goes by A first and by
    // B among equal A, in the order of the index.
    ks.tuple = ks.arity > 1 ? "(" + cols + ")" : cols;
    ks.params = ks.arity > 1 ? "(" + params + ")" : params;
    ks.asc = asc + "\"RECNO\"";
    ks.desc = desc + "\"RECNO\" DESC";
    if (k.blanksLeftOut) ks.cond = "(" + cond + ")";
    ks.create = std::string("CREATE ") + (k.unique ? "UNIQUE " : "") + "INDEX " + ks.index +
                " ON " + table_ + " (" + cols + ")" + (ks.cond.empty() ? "" : " WHERE " + ks.cond);
    // The map goes by the bare name, as sqlite_master lists it, while the SQL holds the quoted
    // one.
    expected_[indexName] = normalized(ks.create);
    schema_.push_back(ks.create);
    keys_.push_back(std::move(ks));
  }
  stmts_.assign((keys_.size() + 1) * kShapes, nullptr);
  sideGet_.assign(def.sideColumns.size(), nullptr);
  sidePut_.assign(def.sideColumns.size(), nullptr);
}

// Turns an SQLite result into a storage error code and keeps its text and reason for the caller.
// Call it before any further SQLite call on the connection: the message and the system error
// number belong to the latest one.
int SqliteStorage::fail(int rc) {
  detail_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  reason_ = sqlite::reason(rc, db_ ? sqlite3_system_errno(db_) : 0);
  // SQLite reports a write that found no room as a plain I/O error when it was
  // the write log or its index that could not grow: say what the user can mend.
  if ((rc & 0xFF) == SQLITE_FULL ||
      ((rc & 0xFF) == SQLITE_IOERR && db_ && sqlite3_system_errno(db_) == ENOSPC))
    detail_ = "the disk is full";
  // The low byte is the primary result code, the bits above it make the extended one. The tests
  // for a duplicate key need the extended code, which configure() turns on. Other constraints,
  // such as NOT NULL, are plain storage errors.
  switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT:
      if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) return DuplicateKey;
      return StorageError;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return AccessDenied;
    default:
      return StorageError;
  }
}

int SqliteStorage::exec(const std::string& sql) {
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? 0 : fail(rc);
}

int SqliteStorage::execWrite(const char* sql) {
  if (!db_) return FileNotOpen;
  // In WAL mode a transaction that began as a reader cannot turn into a writer once another
  // connection has written. Dropping the cursor ends its read, so that BEGIN starts from the
  // newest state.
  resetCursor();
  return exec(sql);
}

// Extended codes come first, since fail() needs them to tell a duplicate key from other
// constraints. WAL lets stations read while one writes, and synchronous=FULL syncs the log at each
// commit, so that a committed record outlasts a power cut.
int SqliteStorage::configure() {
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (int c = exec("PRAGMA journal_mode=WAL")) return c;
  if (int c = exec("PRAGMA synchronous=FULL")) return c;
  // A large batch (an import) grows the write log; once checkpointed it is cut
  // back to this size instead of keeping its largest size on disk for ever.
  if (int c = exec("PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimit))) return c;
  return exec("PRAGMA mmap_size=" + std::to_string(storageSettings().mapBytes));
}

// The lock file stands beside the database, and its mode lock decides whether stations share the
// file or one has it alone. When the mode is refused the lock file is closed again and the caller
// gets AccessDenied.
int SqliteStorage::lockFor(OpenMode mode) {
  if (!lock_.open(path_ + ".lck")) {
    detail_ = std::string("cannot open lock file: ") + std::strerror(errno);
    reason_ = systemErrorReason(errno);
    return errno == EACCES || errno == EROFS ? AccessDenied : StorageError;
  }
  if (!lock_.lockMode(mode == OpenMode::Exclusive)) {
    lock_.close();
    return AccessDenied;
  }
  return 0;
}

// Takes the mode lock, opens the database and compares table and keys with the definition. With
// checkKeys, keys or side columns that do not fit give KeysMustBeRebuilt and the file is closed
// again; to mend them, open it with checkKeys false and call build().
int SqliteStorage::open(OpenMode mode, bool checkKeys) {
  if (db_) return FileAlreadyOpen;
  struct stat st {};
  // This comes before the lock and the database, so a missing file is told apart as FileNotFound.
  if (::stat(path_.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileNotFound;
    return failText(errno == EACCES ? AccessDenied : StorageError, std::strerror(errno));
  }
  if (int c = lockFor(mode)) return c;
  const int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  int c = rc == SQLITE_OK ? configure() : fail(rc);
  if (!c) c = checkTable();
  if (!c && checkKeys && (!sideMissing_.empty() || !keysMatch())) c = KeysMustBeRebuilt;
  // SQLite usually leaves a handle even when opening fails, and it must be closed too. close()
  // also gives back the mode lock.
  if (c) {
    const std::string keep = detail_;
    close();
    detail_ = keep;
    return c;
  }
  mode_ = mode;
  return 0;
}

// Columns are matched by name, whatever their order, and columns the definition does not know are
// let pass. A missing field is BadRecord, while a missing side column is just noted in
// sideMissing_, because build() can add it.
int SqliteStorage::checkTable() {
  sqlite3_stmt* st = prepare("SELECT name, pk FROM pragma_table_info(" + sqlite::text(def_.name) + ")");
  if (!st) return fail(sqlite3_errcode(db_));
  std::vector<std::string> names;
  bool recno = false;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // RECNO has to be the primary key: searches, updates and the order among equal keys go by it.
    // pk is 1 for the first column of a primary key.
    if (name == "RECNO" && sqlite3_column_int(st, 1) == 1) recno = true;
    names.push_back(name);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return fail(rc);
  if (names.empty()) return FileNotFound;  // a database without this file's table
  if (!recno) return failText(BadRecord, def_.name + " has no RECNO column");
  for (int f : stored_) {
    const std::string& name = def_.fields[f].name;
    if (std::find(names.begin(), names.end(), name) == names.end())
      return failText(BadRecord, def_.name + " has no column " + name);
  }
  sideMissing_.clear();
  for (const SideColumnDef& c : def_.sideColumns)
    if (std::find(names.begin(), names.end(), c.name) == names.end()) sideMissing_.push_back(c.name);
  return 0;
}

// A file made before a side column was defined (or by a program that leaves it
// out) gets it, blank in every record. Inside build()'s transaction.
int SqliteStorage::addMissingSideColumns() {
  for (const SideColumnDef& c : def_.sideColumns)
    if (std::find(sideMissing_.begin(), sideMissing_.end(), c.name) != sideMissing_.end())
      if (int e = exec("ALTER TABLE " + table_ + " ADD COLUMN " + sideColumnSql(c))) return e;
  return 0;
}

// The database and its lock file, readable and writable by the owner alone,
// before SQLite opens it: SQLite gives its -wal and -shm files the database's mode.
int SqliteStorage::makeOwnerOnly() {
  for (const std::string& p : {path_, path_ + ".lck"}) {
    const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return failText(errno == EACCES ? AccessDenied : StorageError, p + ": " + std::strerror(errno));
    // The mode given to open() counts just for a file it creates, so a file that was there before
    // gets its mode here.
    const int rc = ::fchmod(fd, 0600);
    const int err = errno;
    ::close(fd);
    if (rc != 0) return failText(StorageError, p + ": " + std::strerror(err));
  }
  return 0;
}

// Compares the table's stored indexes and triggers with expected_ in both directions: a missing, a
// changed and an extra one each give false. The count table must hold exactly one row; without
// that table the query cannot be prepared, which gives false too. Indexes SQLite makes by itself
// have no SQL and are left out.
bool SqliteStorage::keysMatch() {
  sqlite3_stmt* st = prepare(
      "SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ?1 AND sql IS NOT NULL "
      "AND type IN ('index', 'trigger') UNION ALL "
      "SELECT 'count', name, (SELECT count(*) FROM " + countTable_ + ") FROM sqlite_master "
      "WHERE type = 'table' AND name = ?2");
  if (!st) return false;
  sqlite3_bind_text(st, 1, def_.name.c_str(), -1, SQLITE_TRANSIENT);
  const std::string countName = def_.name + "_RECORDS";
  sqlite3_bind_text(st, 2, countName.c_str(), -1, SQLITE_TRANSIENT);
  std::map<std::string, std::string> found;
  bool countOk = false;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    if (type == "count") {
      countOk = sqlite3_column_int64(st, 2) == 1;
      continue;
    }
    found[name] = normalized(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE && countOk && found == expected_;
}

// Makes the file and leaves it open in exclusive mode. The mode lock comes before the database is
// opened, and the drops and the new schema share one transaction, so a failure part way brings
// back what was there.
int SqliteStorage::create() {
  if (db_) return FileAlreadyOpen;
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
  // The error is not looked at here; it shows when a file in that directory is opened.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (def_.ownerOnly)
    if (int c = makeOwnerOnly()) return c;
  if (int c = lockFor(OpenMode::Exclusive)) return c;
  const int rc = sqlite3_open_v2(path_.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  int c = rc == SQLITE_OK ? configure() : fail(rc);
  // IMMEDIATE takes the write lock at once, so no other station can change the file between the
  // test for an existing table and what is done about it.
  if (!c) c = exec("BEGIN IMMEDIATE");
  if (!c && keepExisting_ && checkTable() == 0) {
    c = exec("COMMIT");   // another station made it meanwhile: keep what it holds
  } else if (!c) {
    // Empty whatever this file held: its table, count table, triggers and indexes.
    c = exec("DROP TABLE IF EXISTS " + table_ + "; DROP TABLE IF EXISTS " + countTable_);
    for (size_t i = 0; !c && i < schema_.size(); ++i) c = exec(schema_[i]);
    c = c ? c : exec("COMMIT");
    if (c) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  if (c) {
    const std::string keep = detail_;
    close();
    detail_ = keep;
    return c;
  }
  mode_ = OpenMode::Exclusive;
  sideMissing_.clear();
  return 0;
}

// Makes the indexes, triggers and count table again from the definition and adds missing side
// columns. A shared file needs the exclusive mode lock first, and the object keeps that mode
// afterwards. It runs in one transaction: when two records break a unique key, the old keys come
// back with the rollback.
int SqliteStorage::build() {
  if (!db_) return FileNotOpen;
  if (mode_ != OpenMode::Exclusive) {
    if (!lock_.lockMode(true)) return ExclusiveAccessRequired;
    mode_ = OpenMode::Exclusive;
  }
  resetCursor();
  // A statement still running on the table would block the drops, and the cached ones name indexes
  // that are about to go.
  finalizeAll();
  int c = exec("BEGIN IMMEDIATE");
  if (c) return c;
  std::vector<std::string> drops;
  c = keyObjects(drops);
  drops.push_back("DROP TABLE IF EXISTS " + countTable_);
  for (size_t i = 0; !c && i < drops.size(); ++i) c = exec(drops[i]);
  if (!c) c = addMissingSideColumns();
  // Everything after the table itself, with the count taken from the records.
  for (size_t i = 1; !c && i < schema_.size(); ++i) {
    // schema_[2] inserts 0, which fits a new table but not one that has records.
    if (i == 2) c = exec("INSERT INTO " + countTable_ + " SELECT count(*) FROM " + table_);
    else c = exec(schema_[i]);
  }
  if (!c) c = exec("COMMIT");
  if (c) {
    const std::string keep = detail_;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    detail_ = keep;
  } else {
    sideMissing_.clear();
  }
  return c;
}

// Frees the cached statements and leaves null in their slots, the sign for the next user to
// prepare them again. The cursor goes first, since it borrows one of them.
void SqliteStorage::finalizeAll() {
  resetCursor();
  for (sqlite3_stmt*& st : stmts_) {
    sqlite3_finalize(st);
    st = nullptr;
  }
  for (sqlite3_stmt** st : {&insert_, &update_, &delete_, &count_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  for (auto* list : {&sideGet_, &sidePut_})
    for (sqlite3_stmt*& st : *list) {
      sqlite3_finalize(st);
      st = nullptr;
    }
}

// The statements go before the connection, because sqlite3_close_v2 keeps a connection alive while
// some are left. The fields about holds, shares and position are cleared together with the lock
// file, so that the object can be opened again without claiming old locks. It also serves an
// open() or create() that failed half way.
void SqliteStorage::close() {
  if (db_) {
    finalizeAll();
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  lock_.close();
  held_ = 0;
  fileLocked_ = batchShared_ = false;
  unitHolds_.clear();
  pos_ = Position{};
}

// PERSISTENT tells SQLite that the statement will be kept and used many times. On failure the
// result is null and detail_ and reason_ are set, so a caller can simply return StorageError.
sqlite3_stmt* SqliteStorage::prepare(const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    detail_ = sqlite3_errmsg(db_);
    reason_ = sqlite::reason(sqlite3_extended_errcode(db_), sqlite3_system_errno(db_));
    return nullptr;
  }
  return st;
}

// INDEXED BY makes SQLite use the key's index or refuse the statement, so a missing index shows as
// an error and not as a slow scan. A partial index can serve a query only if the query implies its
// condition; for a key that leaves out blanks, the condition is therefore repeated in each
// statement.
std::string SqliteStorage::shapeSql(int key, Shape s) const {
  const std::string select = "SELECT " + columns_ + " FROM " + table_;
  if (key < 0) {
    switch (s) {
      case FwdAll: return select + " ORDER BY \"RECNO\"";
      case FwdGe: return select + " WHERE \"RECNO\" >= ? ORDER BY \"RECNO\"";
      case FwdGt: return select + " WHERE \"RECNO\" > ? ORDER BY \"RECNO\"";
      case BwdAll: return select + " ORDER BY \"RECNO\" DESC";
      case BwdLe: return select + " WHERE \"RECNO\" <= ? ORDER BY \"RECNO\" DESC";
      case BwdLt: return select + " WHERE \"RECNO\" < ? ORDER BY \"RECNO\" DESC";
      case GetEq: return select + " WHERE \"RECNO\" = ?";
      default: return {};
    }
  }
  const KeySql& k = keys_[key];
  const std::string from = select + " INDEXED BY " + k.index;
  const std::string where = k.cond.empty() ? " WHERE " : " WHERE " + k.cond + " AND ";
  const std::string all = k.cond.empty() ? "" : " WHERE " + k.cond;
  switch (s) {
    case FwdAll: return from + all + " ORDER BY " + k.asc;
    case FwdGe: return from + where + k.tuple + " >= " + k.params + " ORDER BY " + k.asc;
    case FwdGt: return from + where + k.tuple + " > " + k.params + " ORDER BY " + k.asc;
    case FwdEqAfter:
      return from + where + k.tuple + " = " + k.params + " AND \"RECNO\" > ? ORDER BY \"RECNO\"";
    case BwdAll: return from + all + " ORDER BY " + k.desc;
    case BwdLe: return from + where + k.tuple + " <= " + k.params + " ORDER BY " + k.desc;
    case BwdLt: return from + where + k.tuple + " < " + k.params + " ORDER BY " + k.desc;
    case BwdEqBefore:
      return from + where + k.tuple + " = " + k.params +
             " AND \"RECNO\" < ? ORDER BY \"RECNO\" DESC";
    // Among records with the same key the one with the lowest number is taken.
    case GetEq: return from + where + k.tuple + " = " + k.params + " ORDER BY \"RECNO\" LIMIT 1";
    case DupEq:
      return "SELECT \"RECNO\" FROM " + table_ + " INDEXED BY " + k.index + where + k.tuple +
             " = " + k.params + " AND \"RECNO\" <> ? LIMIT 1";
    default: return {};
  }
}

// The record order (-1) has the slots 0 to 9 and key 0 the slots 10 to 19, so key 0 with FwdGe is
// (0 + 1) * 10 + 1 = 11. A failed prepare leaves the slot null, and the next call tries again.
sqlite3_stmt* SqliteStorage::statement(int key, Shape s) {
  sqlite3_stmt*& slot = stmts_[static_cast<size_t>(key + 1) * kShapes + s];
  if (!slot) slot = prepare(shapeSql(key, s));
  return slot;
}

// ---- reading ----

void SqliteStorage::resetCursor() {
  // pos_ is not touched, so a read after this goes on from the same place. Outside a batch the
  // reset also ends the read transaction and with it the snapshot.
  if (cur_.active && cur_.st) sqlite3_reset(cur_.st);
  cur_.active = false;
  cur_.st = nullptr;
  cur_.rowReady = false;
  cur_.done = false;
  cur_.then = kShapes;
}

// No timer runs: the age is looked at when the next call comes in. Reads and peeks renew `used`,
// so a steady loop keeps one statement and one snapshot, while a program that waited for its user
// starts anew from pos_.
void SqliteStorage::touch() {
  if (cur_.active && Clock::now() - cur_.used > kSnapshotIdle) resetCursor();
}

// With forPosition the highest and lowest field values become the sorting limits of fieldValue().
// Searches for an equal key pass false, as they want the value itself.
void SqliteStorage::keyValues(int key, const Record& r, bool forPosition, Values& out) const {
  const KeyDef& k = def_.keys[key];
  out.resize(k.fields.size());
  for (size_t j = 0; j < k.fields.size(); ++j) fieldValue(r, k.fields[j], forPosition, out[j]);
}

bool SqliteStorage::blankInKey(int key, const Record& r) const { return leftOutOfKey(def_.keys[key], r); }

// Just notes the place; no statement runs until the next read or peek. The record order has no key
// value, so AtValue falls back to Ends there: a forward read begins with the first record, a
// backward one with the last.
void SqliteStorage::setPosition(int key, PositionKind kind, const Record* value, int64_t recno) {
  resetCursor();
  pos_.key = key;
  pos_.kind = kind;
  pos_.onRecord = false;
  pos_.recno = recno;
  pos_.values.clear();
  if (key < 0 && kind == PositionKind::AtValue) pos_.kind = PositionKind::Ends;
  if (key >= 0 && value && (kind == PositionKind::AtValue || kind == PositionKind::AtValueRecord))
    keyValues(key, *value, true, pos_.values);
}

// Chooses the first statement from position and direction and binds it; stepCursor() runs it.
// Where nothing can follow, as forward from AfterLast, the cursor is marked done without a
// statement.
int SqliteStorage::startCursor(Direction d) {
  resetCursor();
  cur_.active = true;
  cur_.dir = d;
  cur_.used = Clock::now();
  const bool fwd = d == Direction::Forward;
  const int key = pos_.key;
  Shape first = kShapes;
  int64_t recnoBind = 0;
  bool bindValues = false, bindRecno = false;
  switch (pos_.kind) {
    case PositionKind::Ends: first = fwd ? FwdAll : BwdAll; break;
    case PositionKind::BeforeFirst: first = fwd ? FwdAll : kShapes; break;
    case PositionKind::AfterLast: first = fwd ? kShapes : BwdAll; break;
    case PositionKind::AtValue:
      first = fwd ? FwdGe : BwdLe;
      bindValues = true;
      break;
    case PositionKind::AtValueRecord:
      if (key < 0) {
        first = fwd ? (pos_.onRecord ? FwdGt : FwdGe) : (pos_.onRecord ? BwdLt : BwdLe);
        bindRecno = true;
        recnoBind = pos_.recno;
      } else {
        // Records with the same key come first, then the keys beyond it. Standing on record 7 with
        // key M, a forward read asks for key = M and RECNO > 7, and when those run out for key >
        // M. A fresh position at 7 binds 6 going forward and 8 going backward, because the
        // comparison leaves out the number given.
        first = fwd ? FwdEqAfter : BwdEqBefore;
        bindValues = bindRecno = true;
        // A fresh position includes the record itself.
        recnoBind = pos_.onRecord ? pos_.recno : fwd ? pos_.recno - 1 : pos_.recno + 1;
        cur_.then = fwd ? FwdGt : BwdLt;
        cur_.seek = pos_.values;
      }
      break;
  }
  if (first == kShapes) {
    cur_.done = true;
    return 0;
  }
  sqlite3_stmt* st = statement(key, first);
  if (!st) {
    resetCursor();
    return StorageError;
  }
  int at = 1;
  if (bindValues) {
    // Bound without a copy, so the cursor keeps its own: every row read moves
    // pos_.values to that row's key while this statement still compares with it.
    cur_.bound = pos_.values;
    for (const Value& v : cur_.bound) sqlite::bind(st, at++, v);
  }
  // `at` is now the place after the key values, where the duplicate shapes have their record
  // number. In record order no values were bound and it is still 1.
  if (bindRecno) sqlite3_bind_int64(st, at, recnoBind);
  cur_.st = st;
  return 0;
}

// Steps to the next row and goes over to the second statement when the first has no more. `then`
// is cleared before the second one runs, so the change happens once at most. The end of the data
// is not an error here: the caller sees it by rowReady being false.
int SqliteStorage::stepCursor() {
  for (;;) {
    const int rc = sqlite3_step(cur_.st);
    if (rc == SQLITE_ROW) {
      cur_.rowReady = true;
      return 0;
    }
    sqlite3_reset(cur_.st);
    if (rc != SQLITE_DONE) {
      const int c = fail(rc);
      resetCursor();
      return c;
    }
    if (cur_.then == kShapes) {
      cur_.done = true;
      cur_.st = nullptr;
      return 0;
    }
    sqlite3_stmt* st = statement(pos_.key, cur_.then);
    cur_.then = kShapes;
    if (!st) {
      resetCursor();
      return StorageError;
    }
    int at = 1;
    for (const Value& v : cur_.seek) sqlite::bind(st, at++, v);
    cur_.st = st;
  }
}

// Fills the record buffer from a row, where column j + 1 belongs to stored_[j]. Strings are cut or
// padded with blanks to the width of the field. ASCII text is copied directly, since its bytes are
// the same in UTF-8 and in the code page.
void SqliteStorage::decodeRow(sqlite3_stmt* st, Record& out) const {
  uint8_t* base = out.data();
  for (size_t j = 0; j < stored_.size(); ++j) {
    const int f = stored_[j];
    const FieldDef& fd = def_.fields[f];
    const int col = static_cast<int>(j) + 1;
    switch (fd.type) {
      case FieldType::String: {
        // The text is asked for before its length, because sqlite3_column_bytes counts the bytes
        // of the form the value was last converted to.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        const size_t len = static_cast<size_t>(sqlite3_column_bytes(st, col));
        uint8_t* dst = base + fd.offset;
        const size_t width = static_cast<size_t>(fd.size);
        if (!p || isAscii(p, len)) {
          const size_t n = p ? std::min(len, width) : 0;
          std::memcpy(dst, p, n);
          std::memset(dst + n, ' ', width - n);
        } else {
          const std::string bytes = cp437::fromUtf8(std::string_view(p, len));
          const size_t n = std::min(bytes.size(), width);
          std::memcpy(dst, bytes.data(), n);
          std::memset(dst + n, ' ', width - n);
        }
        break;
      }
      case FieldType::Real: out.setReal(f, sqlite3_column_double(st, col)); break;
      default: out.setInt(f, sqlite3_column_int64(st, col)); break;
    }
  }
}

// Takes the key as it is stored and not from the decoded record: stored text may be longer than
// the field or have characters the code page lacks, and the next search has to compare with what
// the index holds.
void SqliteStorage::rowKeyValues(sqlite3_stmt* st, int key, Values& out) const {
  if (key < 0) {
    out.clear();
    return;
  }
  const KeyDef& k = def_.keys[key];
  out.resize(k.fields.size());
  for (size_t j = 0; j < k.fields.size(); ++j) sqlite::column(st, column_[k.fields[j]], out[j]);
}

// Hands out the row the cursor stands on and moves the position onto it. This has to happen before
// the statement steps again, as the columns are valid just until then.
void SqliteStorage::takeRow(Record& out, int64_t& recno) {
  sqlite3_stmt* st = cur_.st;
  recno = sqlite3_column_int64(st, 0);
  decodeRow(st, out);
  pos_.kind = PositionKind::AtValueRecord;
  pos_.onRecord = true;
  pos_.recno = recno;
  rowKeyValues(st, pos_.key, pos_.values);
  cur_.rowReady = false;
  cur_.used = Clock::now();
}

// Goes on with the running cursor if it has the asked direction, else starts a new one from pos_.
// A row that peek() left ready is taken without another step. At the end the position moves
// outside the records, so that a read the other way begins with the record at that end.
int SqliteStorage::read(Direction d, Record& out, int64_t& recno) {
  if (!db_) return FileNotOpen;
  touch();
  if (!cur_.active || cur_.dir != d)
    if (int c = startCursor(d)) return c;
  if (!cur_.rowReady && !cur_.done)
    if (int c = stepCursor()) return c;
  if (!cur_.rowReady) {
    pos_.kind = d == Direction::Forward ? PositionKind::AfterLast : PositionKind::BeforeFirst;
    pos_.onRecord = false;
    pos_.values.clear();
    // The cursor stays as it is: nothing follows in this direction.
    cur_.used = Clock::now();
    return RecordNotAvailable;
  }
  takeRow(out, recno);
  return 0;
}

// Looks one record ahead without moving pos_; the row stays ready in the cursor for the next read.
// When nothing follows, the record number is 0 and the result is still success.
int SqliteStorage::peek(Direction d, int64_t& recno) {
  recno = 0;
  if (!db_) return FileNotOpen;
  touch();
  if (!cur_.active || cur_.dir != d)
    if (int c = startCursor(d)) return c;
  if (!cur_.rowReady && !cur_.done)
    if (int c = stepCursor()) return c;
  cur_.used = Clock::now();
  if (cur_.rowReady) recno = sqlite3_column_int64(cur_.st, 0);
  return 0;
}

// Moves by reading records. From a fresh position before A in the order A, B, C, skip(2) reads A,
// B and C and lands before C, so that the next read gives C.
int SqliteStorage::skip(int64_t n) {
  if (!db_) return FileNotOpen;
  int64_t r = 0;
  if (!pos_.onRecord) {
    // A fresh position stands before the record a forward read would give.
    int c = read(Direction::Forward, scratch_, r);
    // With a negative count the skip goes on: the failed read has put the position after the last
    // record, and the backward reads start from there.
    if (c == RecordNotAvailable) {
      if (n >= 0) return 0;   // past the end; forward skips stay there
    } else if (c) {
      return c;
    }
  }
  const Direction d = n >= 0 ? Direction::Forward : Direction::Backward;
  for (int64_t i = 0; i < (n >= 0 ? n : -n); ++i) {
    const int c = read(d, scratch_, r);
    if (c == RecordNotAvailable) return 0;  // ran off the end: the position stays past it
    if (c) return c;
  }
  // Land fresh before the record reached, so the next read in either direction gives it.
  resetCursor();
  pos_.onRecord = false;
  return 0;
}

// The key fields of `io` are the value to search for, and the record found replaces them. When
// there is none, `io` and the position stay as they were. A hit moves the position onto the record
// in this key's order, so that later reads go on from it.
int SqliteStorage::getByKey(int key, Record& io, int64_t& recno) {
  if (!db_) return FileNotOpen;
  touch();
  // A record the key leaves out is not in its index, so there is nothing to find.
  if (blankInKey(key, io)) return RecordNotFound;
  sqlite3_stmt* st = statement(key, GetEq);
  if (!st) return StorageError;
  ResetOnExit guard{st};
  Values vals;
  keyValues(key, io, false, vals);
  int at = 1;
  for (const Value& v : vals) sqlite::bind(st, at++, v);
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_DONE) return RecordNotFound;
  if (rc != SQLITE_ROW) return fail(rc);
  resetCursor();
  recno = sqlite3_column_int64(st, 0);
  decodeRow(st, io);
  pos_.key = key;
  pos_.kind = PositionKind::AtValueRecord;
  pos_.onRecord = true;
  pos_.recno = recno;
  rowKeyValues(st, key, pos_.values);
  return 0;
}

// The key of the position stays, so later reads go on from this record in the order that was in
// use before.
int SqliteStorage::getByRecord(int64_t recno, Record& out) {
  if (!db_) return FileNotOpen;
  touch();
  sqlite3_stmt* st = statement(-1, GetEq);
  if (!st) return StorageError;
  ResetOnExit guard{st};
  sqlite3_bind_int64(st, 1, recno);
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_DONE) return RecordNotFound;
  if (rc != SQLITE_ROW) return fail(rc);
  resetCursor();
  decodeRow(st, out);
  pos_.kind = PositionKind::AtValueRecord;
  pos_.onRecord = true;
  pos_.recno = recno;
  rowKeyValues(st, pos_.key, pos_.values);
  return 0;
}

// ---- writing ----

void SqliteStorage::bindRecord(sqlite3_stmt* st, const Record& r) {
  // The vector gets its full size before the first bind: the statement points at the values, and
  // growing the vector later would move them.
  bound_.resize(stored_.size());
  for (size_t j = 0; j < stored_.size(); ++j) {
    sqlite::storedValue(r, stored_[j], bound_[j]);
    sqlite::bind(st, static_cast<int>(j) + 1, bound_[j]);
  }
}

// Replacing or removing a record needs its lock. A hold this object already has will do; otherwise
// the lock is tried without waiting, and lockedHere tells the caller to give it back after the
// write. RecordHeld means that someone else has it.
int SqliteStorage::guardWrite(int64_t recno, bool& lockedHere) {
  lockedHere = false;
  if (holds(recno)) return 0;
  if (!lock_.tryLockRecord(recno)) return RecordHeld;
  lockedHere = true;
  return 0;
}

// The insert leaves out RECNO, so SQLite picks the number, which is read back for the caller. A
// value that breaks a unique key gives DuplicateKey and adds nothing.
int SqliteStorage::add(const Record& r, int64_t& recno) {
  if (!db_) return FileNotOpen;
  resetCursor();
  WriteShare share;
  if (int c = shareForWrite(share)) return c;
  if (!insert_) {
    std::string cols, params;
    for (size_t j = 0; j < stored_.size(); ++j) {
      cols += (j ? "," : "") + sqlite::name(def_.fields[stored_[j]].name);
      params += j ? ",?" : "?";
    }
    insert_ = prepare("INSERT INTO " + table_ + " (" + cols + ") VALUES (" + params + ")");
    if (!insert_) return StorageError;
  }
  ResetOnExit guard{insert_};
  bindRecord(insert_, r);
  const int rc = sqlite3_step(insert_);
  if (rc != SQLITE_DONE) return fail(rc);
  recno = sqlite3_last_insert_rowid(db_);
  return 0;
}

// The file share comes first and the record lock after it; they go in reverse, since the share
// ends with its destructor. An UPDATE that changes no row means that the record is gone.
int SqliteStorage::put(int64_t recno, const Record& r) {
  if (!db_) return FileNotOpen;
  resetCursor();
  WriteShare share;
  if (int c = shareForWrite(share)) return c;
  bool locked = false;
  if (int c = guardWrite(recno, locked)) return c;
  if (!update_) {
    std::string sets;
    for (size_t j = 0; j < stored_.size(); ++j)
      sets += (j ? "," : "") + sqlite::name(def_.fields[stored_[j]].name) + "=?";
    update_ = prepare("UPDATE " + table_ + " SET " + sets + " WHERE \"RECNO\" = ?");
  }
  // From here on an error is kept in c and not returned at once, because a lock taken above still
  // has to be given back.
  int c = 0;
  if (!update_) {
    c = StorageError;
  } else {
    ResetOnExit guard{update_};
    bindRecord(update_, r);
    sqlite3_bind_int64(update_, static_cast<int>(stored_.size()) + 1, recno);
    const int rc = sqlite3_step(update_);
    if (rc != SQLITE_DONE) c = fail(rc);
    else if (sqlite3_changes(db_) == 0) c = RecordNotFound;
  }
  if (locked) lock_.unlockRecord(recno);
  return c;
}

int SqliteStorage::remove(int64_t recno) {
  if (!db_) return FileNotOpen;
  resetCursor();
  WriteShare share;
  if (int c = shareForWrite(share)) return c;
  bool locked = false;
  if (int c = guardWrite(recno, locked)) return c;
  if (!delete_) delete_ = prepare("DELETE FROM " + table_ + " WHERE \"RECNO\" = ?");
  int c = 0;
  if (!delete_) {
    c = StorageError;
  } else {
    ResetOnExit guard{delete_};
    sqlite3_bind_int64(delete_, 1, recno);
    const int rc = sqlite3_step(delete_);
    if (rc != SQLITE_DONE) c = fail(rc);
    else if (sqlite3_changes(db_) == 0) c = RecordNotFound;
  }
  // The hold ends with the record it was for. `locked` is set anew so that the line below frees
  // the lock of that hold, unless a unit hold still needs it.
  if (c == 0 && held_ == recno) {
    held_ = 0;
    locked = unitHolds_.count(recno) == 0;
  }
  if (locked) lock_.unlockRecord(recno);
  return c;
}

// Reads the number the triggers keep. Between setKeysAside() and restoreKeys() there are no
// triggers, and the number stands still.
int SqliteStorage::count(int64_t& n) {
  n = 0;
  if (!db_) return FileNotOpen;
  touch();
  if (!count_) count_ = prepare("SELECT n FROM " + countTable_);
  if (!count_) return StorageError;
  ResetOnExit guard{count_};
  const int rc = sqlite3_step(count_);
  if (rc == SQLITE_ROW) n = sqlite3_column_int64(count_, 0);
  else if (rc != SQLITE_DONE) return fail(rc);
  return 0;
}

// Side columns are not part of the record buffer, so they are read here one at a time; an integer
// comes back as its decimal text. `column` must be a valid index into the definition's side
// columns. The position does not move.
int SqliteStorage::getSide(int64_t recno, int column, std::string& out) {
  out.clear();
  if (!db_) return FileNotOpen;
  touch();
  sqlite3_stmt*& st = sideGet_[static_cast<size_t>(column)];
  if (!st) st = prepare("SELECT " + sqlite::name(def_.sideColumns[static_cast<size_t>(column)].name) + " FROM " +
                        table_ + " WHERE \"RECNO\" = ?");
  if (!st) return StorageError;
  ResetOnExit guard{st};
  sqlite3_bind_int64(st, 1, recno);
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_DONE) return RecordNotFound;
  if (rc != SQLITE_ROW) return fail(rc);
  if (const unsigned char* t = sqlite3_column_text(st, 0))
    out.assign(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
  return 0;
}

int SqliteStorage::putSide(int64_t recno, int column, std::string_view value) {
  if (!db_) return FileNotOpen;
  resetCursor();
  bool locked = false;
  if (int c = guardWrite(recno, locked)) return c;
  const SideColumnDef& def = def_.sideColumns[static_cast<size_t>(column)];
  sqlite3_stmt*& st = sidePut_[static_cast<size_t>(column)];
  if (!st) st = prepare("UPDATE " + table_ + " SET " + sqlite::name(def.name) + " = ? WHERE \"RECNO\" = ?");
  int c = 0;
  if (!st) {
    c = StorageError;
  } else {
    ResetOnExit guard{st};
    // An integer column takes the decimal number at the start of the text; text without one gives
    // 0.
    if (def.integer) sqlite3_bind_int64(st, 1, value.empty() ? 0 : std::strtoll(std::string(value).c_str(), nullptr, 10));
    else sqlite3_bind_text(st, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, recno);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) c = fail(rc);
    else if (sqlite3_changes(db_) == 0) c = RecordNotFound;
  }
  if (locked) lock_.unlockRecord(recno);
  return c;
}

// Tells whether a record other than `except` has the same key. A record about to be changed passes
// its own number, so as not to find itself. A record the key leaves out has no duplicate in it.
int SqliteStorage::duplicate(int key, const Record& r, int64_t except, bool& found) {
  found = false;
  if (!db_) return FileNotOpen;
  touch();
  if (blankInKey(key, r)) return 0;
  sqlite3_stmt* st = statement(key, DupEq);
  if (!st) return StorageError;
  ResetOnExit guard{st};
  Values vals;
  keyValues(key, r, false, vals);
  int at = 1;
  for (const Value& v : vals) sqlite::bind(st, at++, v);
  sqlite3_bind_int64(st, at, except);
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) found = true;
  else if (rc != SQLITE_DONE) return fail(rc);
  return 0;
}

// ---- holds ----

int SqliteStorage::holdRecord(int64_t recno, double waitSeconds) {
  if (!db_) return FileNotOpen;
  if (held_ == recno) return 0;
  // At most one record is held this way. The old hold goes before the new lock is tried, so after
  // RecordHeld the object is left without one. A lock that a unit hold already has is shared and
  // not taken a second time.
  releaseRecord();
  if (!unitHolds_.count(recno) && !lock_.lockRecord(recno, waitSeconds)) return RecordHeld;
  held_ = recno;
  return 0;
}

void SqliteStorage::releaseRecord() {
  // When a unit hold shares the lock it stays, and releaseUnitHold() gives it up later.
  if (held_ != 0 && !unitHolds_.count(held_)) lock_.unlockRecord(held_);
  held_ = 0;
}

// ---- the whole-file lock and the range delete ----

int SqliteStorage::shareForWrite(WriteShare& share) {
  // Under the file lock or inside a batch the write is covered already. Otherwise the share goes
  // to the caller's WriteShare, which ends it when the write returns.
  if (fileLocked_ || batchShared_) return 0;
  if (!lock_.shareFile()) return FileLocked;
  share.lock = &lock_;
  return 0;
}

int SqliteStorage::lockFile(double waitSeconds) {
  if (!db_) return FileNotOpen;
  // File locks are not counted: asking again changes nothing, and a single unlockFile() ends the
  // lock.
  if (fileLocked_) return 0;
  // Taking the write lock over this object's own share (an open begin()) turns
  // the share into the lock; a failed attempt leaves the share as it was.
  if (!lock_.lockFile(waitSeconds)) return FileLocked;
  fileLocked_ = true;
  batchShared_ = false;
  return 0;
}

void SqliteStorage::unlockFile() {
  if (!fileLocked_) return;
  if (db_ && !sqlite3_get_autocommit(db_)) {
    // A begin() still open keeps other stations' writes out until its end.
    lock_.shareFile();
    batchShared_ = true;
  } else {
    lock_.unlockFile();
  }
  fileLocked_ = false;
}

// Locks the records of one step as holds, all or none: the span between the
// lowest and highest at once when nobody holds any of it (this object's own hold
// left out of the span, so that unlocking the span keeps it), else one by one.
int SqliteStorage::lockRemoveStep(const std::vector<int64_t>& recnos, bool& ownHeld) {
  ownHeld = held_ != 0 && std::find(recnos.begin(), recnos.end(), held_) != recnos.end();
  // The list must be sorted and not empty, because its first and last numbers are taken as the
  // ends of the span.
  const int64_t lo = recnos.front(), hi = recnos.back();
  const int64_t base = StationLock::kHoldBase;
  const bool heldInSpan = held_ >= lo && held_ <= hi;
  // With record 14 held and a step from 10 to 20, the two ranges are 10 to 13 and 15 to 20.
  const int64_t cut = heldInSpan ? held_ : hi + 1;
  // Records a unit of work holds are this station's own too; unlocking a span
  // would drop their locks, so with unit holds the records go one by one.
  if (unitHolds_.empty() && lock_.tryLockRange(base + lo, cut - lo)) {
    if (!heldInSpan || lock_.tryLockRange(base + cut + 1, hi - cut)) return 0;
    lock_.unlockRange(base + lo, cut - lo);
  }
  // The span also covers numbers between the records of the step, and someone may hold one that is
  // not to be deleted. So the records are now tried singly, and the first one refused undoes those
  // before it.
  for (size_t i = 0; i < recnos.size(); ++i) {
    if (holds(recnos[i]) || lock_.tryLockRecord(recnos[i])) continue;
    for (size_t j = 0; j < i; ++j)
      if (!holds(recnos[j])) lock_.unlockRecord(recnos[j]);
    return RecordHeld;
  }
  return 0;
}

// The counterpart of lockRemoveStep(). held_ and unitHolds_ must be the same as when the step was
// locked, since the ranges are worked out from them again.
void SqliteStorage::unlockRemoveStep(const std::vector<int64_t>& recnos) {
  const int64_t lo = recnos.front(), hi = recnos.back();
  const int64_t base = StationLock::kHoldBase;
  if (!unitHolds_.empty()) {
    for (int64_t r : recnos)
      if (!holds(r)) lock_.unlockRecord(r);
  } else if (held_ >= lo && held_ <= hi) {
    lock_.unlockRange(base + lo, held_ - lo);
    lock_.unlockRange(base + held_ + 1, hi - held_);
  } else {
    lock_.unlockRange(base + lo, hi - lo + 1);
  }
}

// Deletes the records whose first `fields` key fields equal those in `value`, at most kRemoveStep
// at a time. Outside a batch each step is a transaction of its own, so other stations can write in
// between, and after a failure the earlier steps stay deleted and `removed` tells how many records
// that was. Inside a batch the steps belong to its transaction.
int SqliteStorage::removeMatching(int key, int fields, const Record& value, int64_t& removed,
                                  const std::function<void(int64_t)>& progress) {
  removed = 0;
  if (!db_) return FileNotOpen;
  if (key < 0 || key >= static_cast<int>(keys_.size()) || fields < 1 || fields > keys_[key].arity)
    return failText(BadRecord, def_.name + ": no key " + std::to_string(key) + " with " +
                                   std::to_string(fields) + " fields");
  resetCursor();
  WriteShare share;
  if (int c = shareForWrite(share)) return c;
  const KeyDef& kd = def_.keys[key];
  std::string where = keys_[key].cond.empty() ? "" : keys_[key].cond + " AND ";
  // The fields are taken from the front of the key, the part by which an index can be searched.
  for (int j = 0; j < fields; ++j)
    where += (j ? " AND " : "") + sqlite::name(def_.fields[kd.fields[j]].name) + " = ?";
  sqlite3_stmt* select = prepare("SELECT \"RECNO\" FROM " + table_ + " INDEXED BY " +
                                 keys_[key].index + " WHERE " + where + " LIMIT " +
                                 std::to_string(kRemoveStep));
  if (!select) return StorageError;
  if (!delete_) delete_ = prepare("DELETE FROM " + table_ + " WHERE \"RECNO\" = ?");
  if (!delete_) {
    sqlite3_finalize(select);
    return StorageError;
  }
  Values vals;
  keyValues(key, value, false, vals);
  // keyValues() converts the whole key; the values behind the asked fields are cut off.
  vals.resize(static_cast<size_t>(fields));
  std::vector<int64_t> recnos;
  int c = 0;
  // The select starts over for each step: the records of the last step are gone, so it finds the
  // next ones, and an empty result ends the loop.
  while (c == 0) {
    recnos.clear();
    sqlite3_reset(select);
    for (int j = 0; j < fields; ++j) sqlite::bind(select, j + 1, vals[static_cast<size_t>(j)]);
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) recnos.push_back(sqlite3_column_int64(select, 0));
    sqlite3_reset(select);
    if (rc != SQLITE_DONE) { c = fail(rc); break; }
    if (recnos.empty()) break;
    // The index gives the records in key order, while locking needs the lowest number first and
    // the highest last.
    std::sort(recnos.begin(), recnos.end());
    bool ownHeld = false;
    if ((c = lockRemoveStep(recnos, ownHeld))) break;
    // Autocommit is off while a begin() is open, and SQLite does not nest BEGIN.
    const bool ownUnit = sqlite3_get_autocommit(db_) != 0;
    if (ownUnit) c = exec("BEGIN IMMEDIATE");
    for (size_t i = 0; c == 0 && i < recnos.size(); ++i) {
      ResetOnExit guard{delete_};
      sqlite3_bind_int64(delete_, 1, recnos[i]);
      if ((rc = sqlite3_step(delete_)) != SQLITE_DONE) c = fail(rc);
    }
    if (ownUnit) {
      if (c == 0) c = exec("COMMIT");
      if (c) {
        const std::string keep = detail_;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        detail_ = keep;
      }
    }
    // The locks go after the commit but before held_ is cleared below, because the ranges depend
    // on it.
    unlockRemoveStep(recnos);
    if (c) break;
    // The object's own hold was kept out of the unlocking and ends here with its deleted record,
    // unless a unit hold still needs the lock.
    if (ownHeld) {
      if (!unitHolds_.count(held_)) lock_.unlockRecord(held_);
      held_ = 0;
    }
    removed += static_cast<int64_t>(recnos.size());
    if (progress) progress(removed);
  }
  sqlite3_finalize(select);
  return c;
}

// Unit holds are counted, so a record held twice needs two releases. The lock itself is taken
// once, whichever kind of hold came first.
int SqliteStorage::holdForUnit(int64_t recno, double waitSeconds) {
  if (!db_) return FileNotOpen;
  if (!holds(recno) && !lock_.lockRecord(recno, waitSeconds)) return RecordHeld;
  ++unitHolds_[recno];
  return 0;
}

// A number without a unit hold is ignored. The last release gives up the lock, unless holdRecord()
// still has the record.
void SqliteStorage::releaseUnitHold(int64_t recno) {
  auto it = unitHolds_.find(recno);
  if (it == unitHolds_.end() || --it->second > 0) return;
  unitHolds_.erase(it);
  if (held_ != recno) lock_.unlockRecord(recno);
}

// The value is kept because endBatch() sets it again after the larger cache of a batch. Zero or
// less means the default size and also gives unused cache memory back.
void SqliteStorage::cacheHint(int kib) {
  if (!db_) return;
  cacheKiB_ = kib;
  exec("PRAGMA cache_size=" + std::to_string(-(kib > 0 ? kib : kDefaultCacheKiB)));
  if (kib <= 0) sqlite3_db_release_memory(db_);
}

// ---- bulk loads ----

// DROP statements for the table's indexes and triggers, whatever their names: the
// stored ones, which may differ from the definition's.
int SqliteStorage::keyObjects(std::vector<std::string>& drops) {
  drops.clear();
  sqlite3_stmt* st = nullptr;
  const char* sql =
      "SELECT type, name FROM sqlite_master WHERE tbl_name = ?1 AND sql IS NOT NULL "
      "AND type IN ('index', 'trigger')";
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return fail(sqlite3_errcode(db_));
  sqlite3_bind_text(st, 1, def_.name.c_str(), -1, SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    drops.push_back((type == "index" ? "DROP INDEX " : "DROP TRIGGER ") + sqlite::name(name));
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? 0 : fail(rc);
}

// For bulk loads, which go faster without index upkeep. The drops belong to the caller's batch, so
// a rollback brings the keys back, and before a commit restoreKeys() has to run. Until then reads
// by key fail, because their statements name the missing indexes.
int SqliteStorage::setKeysAside() {
  if (!db_) return FileNotOpen;
  if (sqlite3_get_autocommit(db_)) return failText(StorageError, "keys are set aside only inside a batch");
  finalizeAll();   // statements that name an index would fail once it is gone
  std::vector<std::string> drops;
  if (int c = keyObjects(drops)) return c;
  for (const std::string& drop : drops)
    if (int c = exec(drop)) return c;
  return 0;
}

// The key's partial-index condition on the columns of `alias` ("" for none), or
// empty when the key indexes every record.
std::string SqliteStorage::keyCondition(int key, const char* alias) const {
  // This has to stay the same condition the constructor gives the index. With the alias a. and the
  // fields A and B it reads (a.A <> '' OR a.B <> 0), the names being quoted.
  const KeyDef& k = def_.keys[key];
  if (!k.blanksLeftOut) return {};
  std::string cond;
  for (size_t j = 0; j < k.fields.size(); ++j) {
    const FieldDef& f = def_.fields[k.fields[j]];
    cond += (j ? " OR " : "") + std::string(alias) + sqlite::name(f.name) +
            (f.type == FieldType::String ? " <> ''" : " <> 0");
  }
  return "(" + cond + ")";
}

// The lowest record number whose value of `key` an earlier record has too (0: none),
// by sorting the records: the key's index may not exist.
int SqliteStorage::lowestRepeat(int key, int64_t& recno) {
  recno = 0;
  std::string cols;
  for (int f : def_.keys[key].fields) cols += (cols.empty() ? "" : ", ") + sqlite::name(def_.fields[f].name);
  const std::string cond = keyCondition(key, "");
  sqlite3_stmt* st = nullptr;
  // Records with equal keys are numbered by RECNO, and those numbered above 1 repeat an earlier
  // one. If 3, 5 and 9 share one key and 4 and 6 another, the repeats are 5, 6 and 9 and the
  // result is 5. Without repeats min() gives NULL, which is read as 0.
  const std::string sql = "SELECT min(\"RECNO\") FROM (SELECT \"RECNO\", row_number() OVER (PARTITION BY " +
                          cols + " ORDER BY \"RECNO\") AS n FROM " + table_ +
                          (cond.empty() ? "" : " WHERE " + cond) + ") WHERE n > 1";
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return fail(sqlite3_errcode(db_));
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) recno = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? 0 : fail(rc);
}

// Makes triggers, keys and count again after a bulk load. On DuplicateKey, `key` and `recno` name
// the first record that repeats an earlier one. The batch then stays open with part of the keys
// built, so the caller can mend the records and call again, or roll back.
int SqliteStorage::restoreKeys(int& key, int64_t& recno) {
  key = -1;
  recno = 0;
  if (!db_) return FileNotOpen;
  if (sqlite3_get_autocommit(db_)) return failText(StorageError, "keys are restored only inside a batch");
  finalizeAll();
  // Whatever is left of the keys first, so that this also mends a partial set.
  std::vector<std::string> drops;
  if (int c = keyObjects(drops)) return c;
  for (const std::string& drop : drops)
    if (int c = exec(drop)) return c;
  // The count triggers (the schema after the count table's first row), then the
  // keys with duplicates, then the unique ones: when a unique key is broken, every
  // key that can be built is there to search the records with.
  for (size_t i = 3; i < schema_.size() - keys_.size(); ++i)
    if (int c = exec(schema_[i])) return c;
  // The indexes are the last entries of schema_, in the order of the keys: with 3 keys and 8
  // entries, key 0 is entry 5.
  const size_t firstIndex = schema_.size() - keys_.size();
  for (bool unique : {false, true})
    for (size_t k = 0; k < keys_.size(); ++k) {
      if (def_.keys[k].unique != unique) continue;
      const int c = exec(schema_[firstIndex + k]);
      if (c == 0) continue;
      if (c != DuplicateKey) return c;
      // The first record that breaks any of the unique keys not built yet.
      const std::string keep = detail_;
      // SQLite does not say which record broke the index, and a later key may be broken by an
      // earlier record. If key 1 first repeats at record 40 and key 3 at record 12, key 3 and
      // record 12 are reported.
      for (size_t u = k; u < keys_.size(); ++u) {
        if (!def_.keys[u].unique) continue;
        int64_t r = 0;
        if (int e = lowestRepeat(static_cast<int>(u), r)) return e;
        if (r > 0 && (recno == 0 || r < recno)) key = static_cast<int>(u), recno = r;
      }
      detail_ = keep;
      return DuplicateKey;
    }
  // Records added while the triggers were gone were not counted, so the number is taken from the
  // table.
  return exec("UPDATE " + countTable_ + " SET n = (SELECT count(*) FROM " + table_ + ")");
}

// Finds the first record from `from` on that has the same key and alsoEqual fields as an earlier
// one, and the lowest number among its twins. If 2, 7 and 12 are alike, from = 10 gives 12 and 2,
// while from = 1 gives 7 and 2. Both stay 0 when there is none. The key's index must exist, so
// this cannot run while the keys are set aside.
int SqliteStorage::firstRepeat(int key, const std::vector<int>& alsoEqual, int64_t from,
                               int64_t& recno, int64_t& earlier) {
  recno = earlier = 0;
  if (!db_) return FileNotOpen;
  touch();
  const KeySql& ks = keys_[key];
  std::string same, nonBlank;
  std::vector<int> fields = def_.keys[key].fields;
  fields.insert(fields.end(), alsoEqual.begin(), alsoEqual.end());
  for (int f : fields) same += " AND a." + sqlite::name(def_.fields[f].name) + " = b." + sqlite::name(def_.fields[f].name);
  // A record with a blank in one of the alsoEqual fields does not count as a repeat.
  for (int f : alsoEqual)
    nonBlank += " AND b." + sqlite::name(def_.fields[f].name) +
                (def_.fields[f].type == FieldType::String ? " <> ''" : " <> 0");
  const std::string condA = keyCondition(key, "a."), condB = keyCondition(key, "b.");
  // Each record from `from` on looks up its earliest twin through the key's index.
  const std::string sql =
      "SELECT r, e FROM (SELECT b.\"RECNO\" AS r, (SELECT a.\"RECNO\" FROM " + table_ + " AS a INDEXED BY " +
      ks.index + " WHERE " + (condA.empty() ? "1" : condA) + same +
      " AND a.\"RECNO\" < b.\"RECNO\" ORDER BY a.\"RECNO\" LIMIT 1) AS e FROM " + table_ +
      " AS b WHERE b.\"RECNO\" >= ?1" + (condB.empty() ? "" : " AND " + condB) + nonBlank +
      " ORDER BY b.\"RECNO\") WHERE e IS NOT NULL LIMIT 1";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return fail(sqlite3_errcode(db_));
  sqlite3_bind_int64(st, 1, from);
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    recno = sqlite3_column_int64(st, 0);
    earlier = sqlite3_column_int64(st, 1);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? 0 : fail(rc);
}

}  // namespace

// The storage comes back closed; open() or create() is the next call. It refers to `def`, which
// must outlive it.
std::unique_ptr<Storage> makeSqliteStorage(const FileDef& def, const std::string& path) {
  return std::make_unique<SqliteStorage>(def, path);
}

std::vector<std::string> sqliteSchema(const FileDef& def) {
  return SqliteStorage(def, "").schema();
}

std::vector<std::string> sqliteReadQueries(const FileDef& def) {
  return SqliteStorage(def, "").readQueries();
}

}  // namespace rt
