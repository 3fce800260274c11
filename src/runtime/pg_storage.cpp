/*
 * Keeps a file of records as a PostgreSQL table, with the table's definition, its keys and the SQL
 * for reading them built from the FileDef before a connection is made. Opening or creating
 * connects and takes the open-mode lock. Reads then run from a stored position into a batch of
 * fetched rows, and taking a row moves the position. Writes test the advisory locks and change the
 * row in one statement, on the storage's own connection or on the unit connection that
 * commitServerUnit commits. The functions at the end use short connections of their own to claim,
 * check and load tables.
 */
#include "runtime/pg_storage.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <thread>

#include "runtime/cp437.h"
#include "runtime/errors.h"
#include "runtime/pg_library.h"
#include "runtime/sqlite_values.h"

namespace rt {
namespace {

using Clock = std::chrono::steady_clock;

// The process's id without a system call at every read (a storage checks at
// each call that its connection is its own process's): read once, and again in
// the child after each fork.
pid_t g_process = 0;
// Runs in the child right after fork. Without it the child would keep the parent's cached id, take
// the inherited connection for its own in usable(), and speak on the parent's session.
void forkedChild() { g_process = ::getpid(); }
pid_t thisProcess() {
  // The handler is registered once, at the first call. When registration fails, `watched` is false
  // and the id is asked of the system at each call, which is slower but still right after a fork.
  static const bool watched = ::pthread_atfork(nullptr, nullptr, forkedChild) == 0;
  if (g_process == 0 || !watched) g_process = ::getpid();
  return g_process;
}

// touch() drops a batch that has been idle longer than this, so the next read asks the server
// again from the position and sees what other stations have changed meanwhile. Quick successive
// reads stay within one batch.
constexpr auto kSnapshotIdle = std::chrono::milliseconds(100);
// A read after a SET fetches a table's page at once: a full-screen table's 20
// lines and the one past it, not many more (each record fetched costs the
// server a visit to its row); reading on fetches twice as many each time.
constexpr int kFirstBatch = 21;
// The cap on the doubling in fetch(): a long run reads 21, 42, 84 and so on up to 2688 rows, then
// 4096 at a time, as 5376 would pass the cap. pgCheckTable also uses it as the size of its cursor
// steps.
constexpr int kLargestBatch = 4096;
// The largest index entry a covering key may need (the server's limit is 2704
// bytes, a third of an 8 KiB page): a record's every STRING in UTF-8 at three
// bytes a character (code page 437's line characters), every number 8 bytes.
constexpr size_t kWidestCoveringEntry = 2000;
constexpr size_t kMostIndexColumns = 32;   // the server's INDEX_MAX_KEYS, INCLUDE columns counted
// The server's fixed type numbers. Sending them with the parameters settles each placeholder's
// type, so that a comparison with a key column uses that column's own type and its index.
constexpr Oid kInt8 = 20, kInt4 = 23, kText = 25, kFloat8 = 701, kBool = 16, kInt8Array = 1016;
// Reasons are kept and handed out as string_view, so the text behind them must outlive the
// storage; a literal does.
constexpr const char* kLost = "CONNECTION LOST";

// Quotes a name for SQL and doubles a quote inside it, so a"b becomes "a""b". Quoted names keep
// their case, so the same name must be quoted everywhere it is used; the catalogue queries compare
// the bare name.
std::string ident(std::string_view n) {
  std::string q = "\"";
  for (char c : n) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + '"';
}
// Doubles a single quote inside the text, so it's becomes 'it''s'. A backslash is copied as it
// stands, which is its meaning while the server's standard_conforming_strings is on, as it is by
// default.
std::string literal(std::string_view s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += '\'';
    q += c;
  }
  return q + '\'';
}

// The 32-bit number of a file in the advisory locks: FNV-1a of "schema.table".
int32_t fileKey(const std::string& schema, const std::string& table) {
  // The arithmetic is unsigned so that it wraps at 32 bits by definition. The result must be the
  // same in every program that shares the server: stations exclude each other only when they
  // arrive at the same number. Two names that happen to collide would share their locks and so
  // refuse more than needed, not less.
  uint32_t h = 2166136261u;
  for (char c : schema + "." + table) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  // The two-key advisory lock functions take int4, so the upper half of the hash range becomes
  // negative here.
  return static_cast<int32_t>(h);
}
// Folds a record number into the int4 of a lock's second key by keeping its low 32 bits: 5 stays
// 5, and 2147483648 becomes -2147483648. Under a file's first key, 0 is the open-mode lock and -1
// the file lock. The SQL in removeMatching does the same folding and must agree with this.
std::string recordKey(int64_t recno) {
  return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(recno))));
}

// Owns one server result and clears it exactly once. PQclear accepts null, so an empty or
// moved-from Result needs no test; ok() is false for it.
struct Result {
  PGresult* r = nullptr;
  Result() = default;
  explicit Result(PGresult* p) : r(p) {}
  // Emptying the source is what keeps the result from being cleared twice. Batch relies on this
  // when its vector of results grows and moves its elements.
  Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
  Result& operator=(Result&& o) noexcept {
    if (this != &o) { pq().PQclear(r); r = o.r; o.r = nullptr; }
    return *this;
  }
  ~Result() { pq().PQclear(r); }
  bool ok() const {
    const ExecStatusType s = pq().PQresultStatus(r);
    return r && (s == PGRES_TUPLES_OK || s == PGRES_COMMAND_OK);
  }
  int rows() const { return pq().PQntuples(r); }
  // The pointer leads into the result's own memory and dies with it. A NULL column reads as an
  // empty string here, so a caller that must tell the two apart asks PQgetisnull.
  const char* at(int row, int col) const { return pq().PQgetvalue(r, row, col); }
  int len(int row, int col) const { return pq().PQgetlength(r, row, col); }
  // Reads a boolean of the text form, where true is the letter t. In a result fetched in binary
  // form the same column holds a byte 1 and would read as false, so the lock checks ask for text.
  // A NULL reads as false.
  bool yes(int row, int col) const { return at(row, col)[0] == 't'; }
};

// Parameters in text form with their types.
struct Params {
  // `values` and `types` run in parallel: entry 0 of both belongs to $1. The order of the add
  // calls is therefore the order of the placeholders in the statement.
  std::vector<std::string> values;
  std::vector<Oid> types;
  void add(std::string v, Oid t) { values.push_back(std::move(v)); types.push_back(t); }
  void addInt(int64_t v) { add(std::to_string(v), kInt8); }
  // Takes text because the lock keys are already kept as decimal text (fileKey_, recordKey).
  void addInt4(const std::string& v) { add(v, kInt4); }
  void addBool(bool b) { add(b ? "t" : "f", kBool); }
};

// Values of the binary form: bigint and double precision, 8 bytes, network order.
int64_t bigEndian(const char* p) {
  uint64_t v = 0;
  // Goes through unsigned char so that a byte of 0x80 or more is not sign-extended over the bytes
  // already gathered. The bytes 00 00 00 00 00 00 01 02 give 258; eight bytes of FF give -1 after
  // the final cast.
  for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return static_cast<int64_t>(v);
}
// The server sends a double as its IEEE 754 bits in network order. They are put in host order as
// an integer and copied over, since a pointer cast between the types would break the aliasing
// rules.
double realOf(const char* p) {
  const uint64_t bits = static_cast<uint64_t>(bigEndian(p));
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Seventeen significant digits bring back exactly the same double, so a key value that makes the
// trip to text and back still equals the stored one: 0.1 is written 0.10000000000000001.
// Infinities and NaN use the words the server's input accepts, where printf's own spelling may
// differ.
std::string realText(double d) {
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  if (std::isnan(d)) return "NaN";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

// Everything that is neither a string nor a real is stored as bigint. This must agree with the
// column declarations in the constructor and with the 8-byte decoding in decodeRow.
Oid fieldType(const FieldDef& f) {
  return f.type == FieldType::String ? kText : f.type == FieldType::Real ? kFloat8 : kInt8;
}

// A field's value as its column stores it, in text form. For positioning, a
// highest value sorts after everything stored and a lowest before: a STRING
// ending in 0xFF bytes becomes its prefix and U+10FFFF (after every text with
// that prefix), one ending in NULs its prefix; a number at its type's extreme
// the column type's extreme.
std::string fieldText(const Record& r, int field, bool forPosition) {
  const FieldDef& f = r.def().fields[field];
  switch (f.type) {
    case FieldType::String: {
      std::string_view bytes(reinterpret_cast<const char*>(r.data() + f.offset), static_cast<size_t>(f.size));
      std::string out;
      if (forPosition) {
        // Positioning only. Trailing 0xFF bytes are counted off first: the bytes AB FF FF, with AB
        // as letters, become AB followed by U+10FFFF, and a field that is all 0xFF becomes that
        // character alone.
        size_t end = bytes.size();
        while (end > 0 && static_cast<unsigned char>(bytes[end - 1]) == 0xFF) --end;
        // These four bytes are U+10FFFF, the highest character in UTF-8. The columns compare by
        // bytes (collation "C"), so the value lands after each text that begins with the prefix
        // and continues with a lower character.
        if (end < bytes.size()) return cp437::toStorageUtf8(bytes.substr(0, end)) + "\xF4\x8F\xBF\xBF";
        while (end > 0 && bytes[end - 1] == '\0') --end;
        bytes = bytes.substr(0, end);
      }
      sqlite::storageText(bytes, out);
      return out;
    }
    case FieldType::Real: {
      double d = r.getReal(field);
      // The extreme finite value of the field becomes infinity, which sorts beyond each finite
      // value in the column, including those right at the limit.
      if (forPosition && d == std::numeric_limits<double>::max()) d = HUGE_VAL;
      if (forPosition && d == std::numeric_limits<double>::lowest()) d = -HUGE_VAL;
      return realText(d);
    }
    default: {
      // A bigint column can hold more than the field's own type. The field's maximum is widened to
      // the largest int64, and its minimum to the smallest when that minimum is negative. A field
      // that starts at 0 keeps 0, because there 0 is an ordinary value.
      int64_t i = r.getInt(field);
      if (forPosition && i == rt::fieldMax(f)) i = std::numeric_limits<int64_t>::max();
      else if (forPosition && rt::fieldMin(f) < 0 && i == rt::fieldMin(f)) i = std::numeric_limits<int64_t>::min();
      return std::to_string(i);
    }
  }
}

// Gives an open connection that the caller must finish, or null with the reason in `error`. Each
// connection in this file is made here, so the session settings below hold for all of them.
PGconn* connectTo(const std::string& url, std::string& error) {
  const char* keys[] = {"dbname", "client_encoding", "fallback_application_name", "connect_timeout", nullptr};
  const char* vals[] = {url.c_str(), "UTF8", "zeph", "10", nullptr};
  if (!pgCalls(error)) return nullptr;  // the library is loaded with the first connection
  // The final 1 lets the first entry, dbname, be a whole connection string. Entries after it
  // override what that string says, so the encoding is UTF8 whatever the url asks for; the
  // conversions to and from code page 437 depend on that.
  PGconn* c = pq().PQconnectdbParams(keys, vals, 1);
  if (!c || pq().PQstatus(c) != CONNECTION_OK) {
    error = c ? pq().PQerrorMessage(c) : "out of memory";
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    // A failed attempt still hands back an object that has to be finished. Its message belongs to
    // that object, which is why it is copied into `error` first.
    pq().PQfinish(c);
    return nullptr;
  }
  // Notices (a DROP ... IF EXISTS of nothing) are not the user's business.
  pq().PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  // Every statement is a range of one index whatever its values: planning it
  // once saves the planner's time at every keystroke.
  // A write that waits for another station's transaction gives up after the
  // local files' busy timeout, with FILE BUSY, instead of waiting for ever.
  pq().PQclear(pq().PQexec(c, "SET plan_cache_mode = force_generic_plan; SET lock_timeout = '5s'"));
  return c;
}

std::string trimmed(const char* s) {
  std::string t = s ? s : "";
  while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
  return t;
}

// A table just loaded in bulk, vacuumed and analysed at once instead of by the
// server's autovacuum some time later: its pages marked all-visible, so that
// reads by key are index-only scans from the start (the covering keys), and its
// statistics taken. The records are stored whatever it says (a role that does
// not own the table is only warned), so its outcome is not the load's.
// VACUUM marks a page all-visible only once its rows' transaction is known
// committed on disk, so the load's COMMIT waits for that (kDurableCommit before
// it) even on a server that commits asynchronously.
constexpr const char* kDurableCommit = "SET LOCAL synchronous_commit = on";
// VACUUM is refused inside a transaction block, so this may be called only after the COMMIT, and
// as a statement by itself. `table` must already be quoted and carry its schema.
void vacuumAfterLoad(PGconn* c, const std::string& table) {
  pq().PQclear(pq().PQexec(c, ("VACUUM (ANALYZE) " + table).c_str()));
}

// FwdAfter/BwdBefore: past (value, record number) in one range, for keys whose
// index ends in RECNO (those with duplicates); unique keys take two steps.
enum Shape { FwdAll, FwdGe, FwdGt, FwdEqAfter, BwdAll, BwdLe, BwdLt, BwdEqBefore, GetEq, DupEq, FwdAfter,
             BwdBefore, kShapes };

// One key of the file in the pieces that shapeSql puts together. `asc` and `desc` name the same
// columns as the index, in its order, so that the server can walk the index instead of sorting.
struct KeySql {
  std::string index;     // quoted, unqualified
  std::string tuple;     // ("A","B") or "A"
  std::string asc, desc; // ORDER BY lists
  std::string cond;      // partial condition, or empty
  std::string create;
  // Indexes into FileDef::fields in key order; the key's placeholders $1, $2 and on follow the
  // same order.
  std::vector<int> fields;
  bool unique = false;
};

// A statement kept for reuse: `sql` is filled in when it is first wanted, and run() prepares it on
// first use. The name means something only in the session that prepared it, so close() resets all
// of these.
struct Prepared {
  std::string name, sql;
  // The parameter types are taken from the first run, so each later run must bind the same types
  // in the same order.
  std::vector<Oid> types;
  bool ready = false;
};

// One open file on the server with a session of its own. The session carries the locks, the open
// batch and the prepared statements, so losing or closing it loses all three. The position is kept
// as plain values on this side and does not depend on rows still being in memory.
class PgStorage final : public Storage {
 public:
  PgStorage(const FileDef& def, const ServerPlace& place);
  ~PgStorage() override { close(); }

  int open(OpenMode mode, bool checkKeys) override;
  int create() override { return createTable(false); }
  int createIfMissing() override { return createTable(true); }
  int build() override;
  void close() override;
  bool isOpen() const override { return conn_ != nullptr; }
  OpenMode mode() const override { return mode_; }

  void setPosition(int key, PositionKind kind, const Record* value, int64_t recno) override;
  int key() const override { return pos_.key; }
  int read(Direction d, Record& out, int64_t& recno) override;
  int peek(Direction d, int64_t& recno) override;
  int skip(int64_t n) override;
  void refresh() override { dropBatch(); }

  int getByKey(int key, Record& io, int64_t& recno) override;
  int getByRecord(int64_t recno, Record& out) override;
  int add(const Record& r, int64_t& recno) override { return writeAdd(conn_, false, r, recno); }
  int put(int64_t recno, const Record& r) override { return writePut(conn_, false, recno, r); }
  int remove(int64_t recno) override;
  int count(int64_t& n) override;
  int getSide(int64_t recno, int column, std::string& out) override;
  int putSide(int64_t recno, int column, std::string_view value) override;
  int duplicate(int key, const Record& r, int64_t except, bool& found) override;

  int holdRecord(int64_t recno, double waitSeconds) override;
  void releaseRecord() override;
  int64_t heldRecord() const override { return held_; }
  int lockFile(double waitSeconds) override;
  void unlockFile() override;
  bool fileLocked() const override { return fileLocked_; }
  int removeMatching(int key, int fields, const Record& value, int64_t& removed,
                     const std::function<void(int64_t)>& progress) override;
  int holdForUnit(int64_t recno, double waitSeconds) override;
  void releaseUnitHold(int64_t recno) override;
  // A record counts as held whether the hold is the station's own or a unit's; both rest on one
  // server lock, which is given back when the last of them ends.
  bool holds(int64_t recno) const override {
    return recno != 0 && (held_ == recno || unitHolds_.count(recno) != 0);
  }

  int begin() override;
  int commit() override { return endBatch("COMMIT"); }
  int rollback() override { return endBatch("ROLLBACK"); }
  // The server keeps its keys record by record: nothing to set aside. A batch
  // that sets them aside is a bulk load, after which the table is vacuumed.
  int setKeysAside() override {
    if (!conn_) return FileNotOpen;
    // Takes effect only inside a batch that begin() has opened; endBatch() reads the flag and
    // clears it. Outside a transaction it stays false and no vacuum follows.
    bulkLoad_ = inTransaction();
    return 0;
  }
  int restoreKeys(int& key, int64_t& recno) override {
    // Keys are never behind the records here, so there is no repeated value to report: -1 stands
    // for no key and 0 for no record.
    key = -1;
    recno = 0;
    return conn_ ? 0 : FileNotOpen;
  }
  int firstRepeat(int key, const std::vector<int>& alsoEqual, int64_t from, int64_t& recno,
                  int64_t& earlier) override;
  void cacheHint(int) override {}
  const std::string& errorDetail() const override { return detail_; }
  std::string_view errorReason() const override { return reason_; }

  const std::vector<std::string>& schema() const { return schema_; }
  std::vector<std::string> readQueries() const {
    std::vector<std::string> out;
    int n = 0;
    // Key -1 is the order by record number. Shapes that a key does not have give an empty text and
    // are passed over, so the list holds the statements that can really run, except that
    // parameters stay as placeholders.
    for (int k = -1; k < static_cast<int>(keys_.size()); ++k)
      for (int s = 0; s < kShapes; ++s)
        if (std::string q = shapeSql(k, static_cast<Shape>(s), n); !q.empty()) out.push_back(q);
    return out;
  }

  // A unit's write on the unit connection `c` (commitServerUnit).
  int unitWrite(PGconn* c, ServerWrite& w);
  // The session and advisory-lock keys of this storage's hold on `recno`.
  void holdKeys(int64_t recno, std::string& pid, std::string& k1, std::string& k2) const {
    // With no connection the session number is 0, which no server session has. The check in
    // commitServerUnit then finds no such hold and refuses the unit.
    pid = std::to_string(conn_ ? pq().PQbackendPID(conn_) : 0);
    k1 = fileKey_;
    k2 = recordKey(recno);
  }

 private:
  // Where the next read starts. With `onRecord` set, the record at `recno` has been read and the
  // next read goes past it; without it, that record is itself the next one to be returned, in
  // either direction.
  struct Position {
    PositionKind kind = PositionKind::Ends;
    bool onRecord = false;
    int key = -1;
    // Texts in the form the parameters take, copied out of the row, so that the position survives
    // the batch it came from.
    std::vector<std::string> values;   // the key's values in text form
    int64_t recno = 0;
  };
  // The records fetched after the position, not read yet.
  struct Batch {
    // While active, the batch is good for one direction only; turning round drops it and starts
    // again from the position. Rows before `next` have been read and have already moved the
    // position.
    bool active = false;
    Direction dir = Direction::Forward;
    std::vector<Result> results;
    // A pair of the index in `results` and the row in that result. Two results occur for a unique
    // key, whose page is fetched in two steps, and the pairs join them into one sequence.
    std::vector<std::pair<int, int>> rows;   // (result, row)
    size_t next = 0;
    bool exhausted = false;   // the server has no more in this direction
    int size = kFirstBatch;
    Clock::time_point used;
  };

  int fail(PGconn* c, const Result& r);
  int failText(int code, std::string text, std::string_view reason = {}) {
    detail_ = std::move(text);
    reason_ = reason;
    return code;
  }
  // A lost connection stays lost until close(): later calls repeat the first failure's text
  // instead of trying the dead session, whose locks are gone in any case.
  int lostFail() { return failText(StorageError, lostDetail_, kLost); }
  // The gate that a public call passes before it touches the server. The test of the process comes
  // before that of a lost session, and neither sends anything: a child of fork must not write to
  // the socket it shares with its parent.
  bool usable(int& code) {
    if (!conn_) { code = FileNotOpen; return false; }
    if (owner_ != thisProcess()) {
      code = failText(StorageError, "a file opened by another process (the connection is its own)");
      return false;
    }
    if (lost_) { code = lostFail(); return false; }
    return true;
  }
  Result exec(PGconn* c, const std::string& sql, const Params& p = {});
  // `binary`: the rows in the server's binary form (the reads: no number is
  // printed by the server and parsed here).
  Result run(Prepared& st, const Params& p, bool binary = false);
  int execOk(const std::string& sql, const Params& p = {}) {
    Result r = exec(conn_, sql, p);
    return r.ok() ? 0 : fail(conn_, r);
  }
  bool tryLock(const char* fn, const std::string& k2, int& code);
  bool lockWaiting(const std::string& k2, double waitSeconds, int& code);
  void unlock(const char* fn, const std::string& k2);
  int connect();
  int tableColumns(std::vector<std::string>& names);
  int checkTable(bool& exists);
  bool keysMatch();
  int createTable(bool keepExisting);
  int makeKeys(bool withCount);
  int endBatch(const char* sql);
  // Any state but idle counts, so a transaction that a failed statement has spoiled is still seen
  // as open until it is ended.
  bool inTransaction() const { return conn_ && pq().PQtransactionStatus(conn_) != PQTRANS_IDLE; }

  std::string shapeSql(int key, Shape s, int& params) const;
  Prepared& statement(int key, Shape s);
  void keyTexts(int key, const Record& r, bool forPosition, std::vector<std::string>& out) const;
  void addKeyParams(int key, const std::vector<std::string>& vals, Params& p) const;
  bool blankInKey(int key, const Record& r) const;
  void decodeRow(const Result& r, int row, Record& out) const;
  void rowKeyTexts(const Result& r, int row, int key, std::vector<std::string>& out) const;
  void recordParams(const Record& r, Params& p) const;

  void dropBatch() { batch_ = Batch{}; }
  // Drops a batch left unused too long; `now_` is the read's time, which its
  // use of the batch is stamped with (one clock reading per read).
  void touch() {
    // The time is kept so that takeRow() and the end-of-file path can stamp the batch without a
    // second clock reading. They rely on this or fetch() having run earlier in the same call.
    now_ = Clock::now();
    if (batch_.active && now_ - batch_.used > kSnapshotIdle) dropBatch();
  }
  int fetch(Direction d);
  int fetchShape(Shape s, bool values, bool recno, int64_t recnoBind, int limit);
  void takeRow(Record& out, int64_t& recno);

  int writeAdd(PGconn* c, bool inUnit, const Record& r, int64_t& recno);
  int writePut(PGconn* c, bool inUnit, int64_t recno, const Record& r);
  int writeRemove(PGconn* c, bool inUnit, int64_t recno);
  int lockedOutcome(const Result& r, int changedCol);

  // Held by reference, so the FileDef must outlive the storage.
  const FileDef& def_;
  ServerPlace place_;
  std::string table_, countTable_, qualifiedName_, countName_;
  std::string fileKey_;
  // The fields that have a column, as indexes into FileDef::fields, without the groups. SELECT
  // lists, INSERT and UPDATE parameters and decodeRow all follow this order.
  std::vector<int> stored_;
  std::vector<int> column_;      // field -> result column
  std::string columns_;          // "RECNO","A",...
  std::vector<KeySql> keys_;
  std::vector<std::string> schema_;
  // Index name to the CREATE statement it must have been made with; keysMatch() compares the
  // table's indexes with this map.
  std::map<std::string, std::string> expectedIndexes_;
  // Side columns the table lacks. open() then asks for a rebuild if it checks keys, and build()
  // adds them.
  std::vector<std::string> sideMissing_;

  PGconn* conn_ = nullptr;
  pid_t owner_ = 0;              // the process whose connection conn_ is
  bool lost_ = false;
  std::string lostDetail_;
  OpenMode mode_ = OpenMode::Shared;
  // The one record held by holdRecord, 0 for none.
  int64_t held_ = 0;
  bool fileLocked_ = false;
  bool bulkLoad_ = false;        // the batch under way is a bulk load (setKeysAside)
  // How many times units hold each record. Entries are erased at zero, so being in the map at all
  // means held.
  std::map<int64_t, int> unitHolds_;
  std::vector<Prepared> shapes_;
  Prepared insert_, update_, delete_, count_;
  std::vector<Prepared> sideGet_, sidePut_;
  int serial_ = 0;               // prepared statement names
  Position pos_;
  Batch batch_;
  Clock::time_point now_;
  // The record skip() reads into, kept so that a long skip does not build a new one for each row.
  Record scratch_;
  std::string detail_;
  std::string_view reason_;
};

PgStorage::PgStorage(const FileDef& def, const ServerPlace& place) : def_(def), place_(place), scratch_(def) {
  const std::string schema = ident(place.schema);
  table_ = schema + "." + ident(def.name);
  countName_ = def.name + "_RECORDS";
  countTable_ = schema + "." + ident(countName_);
  qualifiedName_ = table_;
  fileKey_ = std::to_string(fileKey(place.schema, def.name));
  // Groups get no column. With the fields A, a group G and B, stored_ becomes {0, 2}, column_
  // becomes {1, -1, 2}, and columns_ reads "RECNO","A","B". Result column 0 is always the record
  // number, hence the + 1 below.
  column_.assign(def.fields.size(), -1);
  columns_ = "\"RECNO\"";
  // BY DEFAULT, not ALWAYS, because the bulk load and the files that reuse numbers insert a RECNO
  // of their own.
  std::string tableSql = "CREATE TABLE " + table_ + " (\"RECNO\" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
  for (size_t i = 0; i < def.fields.size(); ++i) {
    const FieldDef& f = def.fields[i];
    if (f.type == FieldType::Group) continue;
    column_[i] = static_cast<int>(stored_.size()) + 1;
    stored_.push_back(static_cast<int>(i));
    columns_ += "," + ident(f.name);
    // Collation "C" orders text by its bytes. Key order must not follow the server's locale, and
    // the highest values that fieldText() makes for positioning depend on byte order. NOT NULL
    // matters as well: a NULL would satisfy none of the range comparisons and its record would
    // drop out of reading by key.
    const char* decl = f.type == FieldType::String ? " text COLLATE \"C\" NOT NULL DEFAULT ''"
                       : f.type == FieldType::Real ? " double precision NOT NULL DEFAULT 0"
                                                   : " bigint NOT NULL DEFAULT 0";
    tableSql += ", " + ident(f.name) + decl;
  }
  for (const SideColumnDef& c : def.sideColumns)
    tableSql += ", " + ident(c.name) + (c.integer ? " bigint NOT NULL DEFAULT 0" : " text COLLATE \"C\" NOT NULL DEFAULT ''");
  tableSql += ")";
  // The places in this list matter. makeKeys() runs entry 1 (the count table) by itself, replaces
  // entry 2 (its first row) by a real count, and runs all from entry 3 on. A statement put in
  // among the first three needs makeKeys() changed too.
  schema_.push_back(tableSql);
  schema_.push_back("CREATE TABLE " + countTable_ + " (n bigint NOT NULL)");
  schema_.push_back("INSERT INTO " + countTable_ + " VALUES (0)");
  // One function serves both triggers although each supplies only its own transition table:
  // plpgsql prepares a statement when it is reached, so the branch not taken is not missed a
  // table. An add or delete updates the one count row, so two stations that add to the same file
  // wait for each other until the first transaction ends.
  const std::string fn = schema + "." + ident(def.name + "_RECORDS_COUNT");
  schema_.push_back("CREATE OR REPLACE FUNCTION " + fn +
                    "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF TG_OP = 'INSERT' THEN UPDATE " +
                    countTable_ + " SET n = n + (SELECT count(*) FROM added); ELSE UPDATE " + countTable_ +
                    " SET n = n - (SELECT count(*) FROM removed); END IF; RETURN NULL; END $$");
  schema_.push_back("CREATE TRIGGER " + ident(def.name + "_RECORDS_ADD") + " AFTER INSERT ON " + table_ +
                    " REFERENCING NEW TABLE AS added FOR EACH STATEMENT EXECUTE FUNCTION " + fn + "()");
  schema_.push_back("CREATE TRIGGER " + ident(def.name + "_RECORDS_DELETE") + " AFTER DELETE ON " + table_ +
                    " REFERENCING OLD TABLE AS removed FOR EACH STATEMENT EXECUTE FUNCTION " + fn + "()");
  // Every key's index carries the rest of the record (INCLUDE), so that a page
  // read by key is an index-only scan: its records lie side by side in the
  // index's leaves instead of one per heap page. Left out for a record whose
  // entry could outgrow what the server takes in an index (a third of a page),
  // or whose columns are more than an index may have.
  size_t widest = 8 + 24;   // RECNO, the entry's header and padding
  for (int f : stored_)
    widest += def.fields[f].type == FieldType::String ? 3 * static_cast<size_t>(def.fields[f].size) + 4 + 7 : 8 + 7;
  // Worked out from the field sizes: one STRING of 30 and one number give 32 + 101 + 15 = 148
  // bytes, well inside. A lone STRING of 660 gives 32 + 1991 = 2023 and is past the limit, so its
  // keys go without INCLUDE. At most 31 stored fields fit beside RECNO.
  const bool covering = widest <= kWidestCoveringEntry && stored_.size() + 1 <= kMostIndexColumns;
  for (const KeyDef& k : def.keys) {
    KeySql ks;
    ks.unique = k.unique;
    ks.fields = k.fields;
    const std::string indexName = def.name + "_" + k.name;
    ks.index = ident(indexName);
    std::string cols, asc, desc, cond;
    for (size_t j = 0; j < k.fields.size(); ++j) {
      const FieldDef& f = def.fields[k.fields[j]];
      const std::string c = ident(f.name);
      cols += (j ? ", " : "") + c;
      asc += (j ? ", " : "") + c;
      desc += (j ? ", " : "") + c + " DESC";
      // The parts are joined with OR, so a record is left out of such a key only when all of the
      // key's fields are blank or zero; one filled field brings it in.
      cond += (j ? " OR " : "") + c + (f.type == FieldType::String ? " <> ''" : " <> 0");
    }
    ks.tuple = k.fields.size() > 1 ? "(" + cols + ")" : cols;
    // Equal values need a fixed order for reading to resume in the middle of them. RECNO as the
    // last index column supplies it; a unique key has no equals and does without.
    if (!k.unique) {
      asc += ", \"RECNO\"";
      desc += ", \"RECNO\" DESC";
    }
    ks.asc = asc;
    ks.desc = desc;
    if (k.blanksLeftOut) ks.cond = "(" + cond + ")";
    std::string include;
    // Only columns not already in the key are added. A unique key includes RECNO as payload, since
    // it is not among its indexed columns, and without it the read would have to visit the table's
    // row.
    if (covering) {
      if (k.unique) include = "\"RECNO\"";
      for (int f : stored_)
        if (std::find(k.fields.begin(), k.fields.end(), f) == k.fields.end())
          include += (include.empty() ? "" : ", ") + ident(def.fields[f].name);
    }
    // For a unique key on A in a record with A and B this gives an index on ("A") INCLUDE
    // ("RECNO", "B"). A key with duplicates gets ("A", "RECNO") INCLUDE ("B").
    ks.create = std::string("CREATE ") + (k.unique ? "UNIQUE " : "") + "INDEX " + ks.index + " ON " + table_ +
                " (" + cols + (k.unique ? "" : ", \"RECNO\"") + ")" + (include.empty() ? "" : " INCLUDE (" + include + ")") +
                (ks.cond.empty() ? "" : " WHERE " + ks.cond);
    expectedIndexes_[indexName] = ks.create;
    schema_.push_back(ks.create);
    // The statement is stored as the index's own comment, because the server's rendering of an
    // index would not match this text. A change to the wording here, even of a space, makes
    // existing tables fail keysMatch() and ask for a rebuild.
    schema_.push_back("COMMENT ON INDEX " + schema + "." + ks.index + " IS " + literal(ks.create));
    keys_.push_back(std::move(ks));
  }
  // One block of kShapes entries for each key, and one in front for the order by record number.
  // The vector keeps its size afterwards, so references from statement() stay good.
  shapes_.assign((keys_.size() + 1) * kShapes, Prepared{});
  sideGet_.assign(def.sideColumns.size(), Prepared{});
  sidePut_.assign(def.sideColumns.size(), Prepared{});
}

// Turns a failed result into this program's code and keeps the server's text. The SQLSTATE is used
// because messages are translated and change. With no result at all, as when memory runs out, the
// connection's message is taken.
int PgStorage::fail(PGconn* c, const Result& r) {
  const char* state = r.r ? pq().PQresultErrorField(r.r, PG_DIAG_SQLSTATE) : nullptr;
  detail_ = trimmed(r.r ? pq().PQresultErrorMessage(r.r) : pq().PQerrorMessage(c));
  if (detail_.empty()) detail_ = trimmed(pq().PQerrorMessage(c));
  reason_ = {};
  const std::string s = state ? state : "";
  // Class 08 is a connection failure, and the 57P states are a server shutting down, recovering
  // from a crash or not yet accepting sessions. In each case the session and its locks cannot be
  // counted on.
  if (pq().PQstatus(c) == CONNECTION_BAD || s.rfind("08", 0) == 0 || s == "57P01" || s == "57P02" || s == "57P03") {
    reason_ = kLost;
    // A failure on the unit connection does not mark this storage's own session as lost; the two
    // end separately.
    if (c == conn_) {
      lost_ = true;
      lostDetail_ = detail_;
    }
    return StorageError;
  }
  // 23505 is a repeated value in a unique index and 42501 a missing privilege. Further down, 55P03
  // is a lock wait that ran into lock_timeout, 40P01 a deadlock and 40001 a serialization
  // conflict, all of which may succeed when tried again.
  if (s == "23505") return DuplicateKey;
  if (s == "42501") return AccessDenied;
  if (s == "53100") reason_ = "DISK FULL";
  else if (s == "53200") reason_ = "OUT OF MEMORY";
  else if (s == "55P03" || s == "40P01" || s == "40001") reason_ = "FILE BUSY";
  else if (s.rfind("XX", 0) == 0) reason_ = "FILE DAMAGED";
  return StorageError;
}

// Runs a statement unprepared on any connection, with the result in text form. The pointers refer
// to the strings in `p`, which outlive the call.
Result PgStorage::exec(PGconn* c, const std::string& sql, const Params& p) {
  std::vector<const char*> vals;
  for (const std::string& v : p.values) vals.push_back(v.c_str());
  return Result(pq().PQexecParams(c, sql.c_str(), static_cast<int>(vals.size()), p.types.data(), vals.data(),
                             nullptr, nullptr, 0));
}

// Works on conn_ only, where the prepared names live. The first run prepares; a failed PREPARE is
// returned like any failed result, and the next run tries again under a new name. A prepared
// statement is not undone by a rollback, so `ready` stays right when the batch is rolled back.
Result PgStorage::run(Prepared& st, const Params& p, bool binary) {
  if (!st.ready) {
    st.name = "z" + std::to_string(++serial_);
    st.types = p.types;
    Result r(pq().PQprepare(conn_, st.name.c_str(), st.sql.c_str(), static_cast<int>(st.types.size()), st.types.data()));
    if (!r.ok()) return r;
    st.ready = true;
  }
  std::vector<const char*> vals;
  for (const std::string& v : p.values) vals.push_back(v.c_str());
  return Result(pq().PQexecPrepared(conn_, st.name.c_str(), static_cast<int>(vals.size()), vals.data(), nullptr,
                               nullptr, binary ? 1 : 0));
}

// ---- locks ----

bool PgStorage::tryLock(const char* fn, const std::string& k2, int& code) {
  // False alone does not say why: with `code` 0 another session has the lock, otherwise the
  // statement failed and `code` tells how. Callers map the first case to their own code, such as
  // RecordHeld or FileLocked.
  code = 0;
  Params p;
  p.addInt4(fileKey_);
  p.addInt4(k2);
  Result r = exec(conn_, std::string("SELECT ") + fn + "($1, $2)", p);
  if (!r.ok()) {
    code = fail(conn_, r);
    return false;
  }
  return r.yes(0, 0);
}

// Polls every 10 milliseconds until the time is up. The lock is tried before the clock is looked
// at, so a wait of zero or less still makes one attempt. A failure of the connection ends the wait
// at once.
bool PgStorage::lockWaiting(const std::string& k2, double waitSeconds, int& code) {
  const auto end = Clock::now() + std::chrono::duration<double>(std::max(0.0, waitSeconds));
  for (;;) {
    if (tryLock("pg_try_advisory_lock", k2, code)) return true;
    if (code || Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Session locks are counted by the server: each one taken needs one release. A failure has no way
// back to the caller and is recorded by fail(), so that a lost session shows at the next call.
void PgStorage::unlock(const char* fn, const std::string& k2) {
  if (!conn_ || lost_ || owner_ != thisProcess()) return;   // a child of fork leaves its parent's locks alone
  Params p;
  p.addInt4(fileKey_);
  p.addInt4(k2);
  Result r = exec(conn_, std::string("SELECT ") + fn + "($1, $2)", p);
  if (!r.ok()) fail(conn_, r);
}

// A station has one such hold at a time. The former one is given up before the wait, so after
// RecordHeld nothing is held. A record a unit already holds needs no further server lock, as this
// session has it.
int PgStorage::holdRecord(int64_t recno, double waitSeconds) {
  int c = 0;
  if (!usable(c)) return c;
  if (held_ == recno) return 0;
  releaseRecord();
  if (!unitHolds_.count(recno) && !lockWaiting(recordKey(recno), waitSeconds, c)) return c ? c : RecordHeld;
  held_ = recno;
  return 0;
}

void PgStorage::releaseRecord() {
  // While a unit still holds the record, the server lock stays and only the station's own claim to
  // it ends; releaseUnitHold() gives the lock back later.
  if (held_ != 0 && !unitHolds_.count(held_)) unlock("pg_advisory_unlock", recordKey(held_));
  held_ = 0;
}

// Takes the server lock only for the first holder. If record 7 is held and a unit takes it too,
// the count for 7 becomes 1 with no new lock. releaseRecord() then leaves the lock alone, and
// releaseUnitHold(7) finds held_ no longer 7 and unlocks.
int PgStorage::holdForUnit(int64_t recno, double waitSeconds) {
  int c = 0;
  if (!usable(c)) return c;
  if (!holds(recno) && !lockWaiting(recordKey(recno), waitSeconds, c)) return c ? c : RecordHeld;
  ++unitHolds_[recno];
  return 0;
}

void PgStorage::releaseUnitHold(int64_t recno) {
  auto it = unitHolds_.find(recno);
  if (it == unitHolds_.end() || --it->second > 0) return;
  unitHolds_.erase(it);
  if (held_ != recno) unlock("pg_advisory_unlock", recordKey(recno));
}

int PgStorage::lockFile(double waitSeconds) {
  int c = 0;
  if (!usable(c)) return c;
  if (fileLocked_) return 0;
  // The exclusive lock on key -1 meets the shared one that writers and open batches of other
  // stations take for their transactions. It is thus refused while such a write is under way and
  // refuses them afterwards. This session's own writes do not conflict with it.
  if (!lockWaiting("-1", waitSeconds, c)) return c ? c : FileLocked;
  fileLocked_ = true;
  return 0;
}

void PgStorage::unlockFile() {
  if (!fileLocked_) return;
  // A begin() still open keeps its shared hold of the file-lock key until its end.
  unlock("pg_advisory_unlock", "-1");
  fileLocked_ = false;
}

// ---- opening ----

int PgStorage::connect() {
  if (!place_.problem.empty()) return failText(StorageError, place_.problem, "CANNOT OPEN FILE");
  std::string error;
  conn_ = connectTo(place_.url, error);
  if (!conn_) return failText(StorageError, error, kLost);
  // Remembers who connected: after a fork the child has the same conn_ but another process id, and
  // usable(), unlock() and close() keep it off the connection.
  owner_ = thisProcess();
  lost_ = false;
  return 0;
}

// to_regclass gives NULL for a table that does not exist, so that case comes back as an empty list
// instead of an error. Negative attnum values are system columns, and dropped ones remain in the
// catalogue.
int PgStorage::tableColumns(std::vector<std::string>& names) {
  names.clear();
  Params p;
  p.add(qualifiedName_, kText);
  Result r = exec(conn_, "SELECT attname FROM pg_attribute WHERE attrelid = to_regclass($1) AND attnum > 0 "
                         "AND NOT attisdropped", p);
  if (!r.ok()) return fail(conn_, r);
  for (int i = 0; i < r.rows(); ++i) names.emplace_back(r.at(i, 0));
  return 0;
}

// A missing RECNO or stored field makes the table unusable (BadRecord), while missing side columns
// are only noted, since build() can add them. Columns the FileDef does not know are ignored; they
// need defaults of their own for inserts to work.
int PgStorage::checkTable(bool& exists) {
  std::vector<std::string> names;
  if (int c = tableColumns(names)) return c;
  exists = !names.empty();
  if (!exists) return 0;
  if (std::find(names.begin(), names.end(), "RECNO") == names.end())
    return failText(BadRecord, def_.name + " has no RECNO column");
  for (int f : stored_)
    if (std::find(names.begin(), names.end(), def_.fields[f].name) == names.end())
      return failText(BadRecord, def_.name + " has no column " + def_.fields[f].name);
  sideMissing_.clear();
  for (const SideColumnDef& c : def_.sideColumns)
    if (std::find(names.begin(), names.end(), c.name) == names.end()) sideMissing_.push_back(c.name);
  return 0;
}

bool PgStorage::keysMatch() {
  // Gathers indexes, triggers and the count table in one round trip, with the first column telling
  // the kinds apart. A failed query counts as no match, so open() answers it with
  // KeysMustBeRebuilt.
  Params p;
  p.add(qualifiedName_, kText);
  p.add(countTable_, kText);
  Result r = exec(conn_,
                  "SELECT 'i', c.relname::text, coalesce(obj_description(c.oid, 'pg_class'), '') FROM pg_index x "
                  "JOIN pg_class c ON c.oid = x.indexrelid WHERE x.indrelid = to_regclass($1) AND NOT x.indisprimary "
                  "UNION ALL SELECT 't', tgname::text, '' FROM pg_trigger WHERE tgrelid = to_regclass($1) "
                  "AND NOT tgisinternal UNION ALL SELECT 'c', '', to_regclass($2)::text", p);
  if (!r.ok()) return false;
  std::map<std::string, std::string> found;
  int triggers = 0;
  bool countTable = false;
  for (int i = 0; i < r.rows(); ++i) {
    const std::string type = r.at(i, 0);
    if (type == "i") found[r.at(i, 1)] = r.at(i, 2);
    else if (type == "t") triggers += std::string(r.at(i, 1)).rfind(def_.name + "_RECORDS_", 0) == 0 ? 1 : 100;
    else countTable = r.len(i, 2) > 0;
  }
  // The file's own two triggers count 1 each, any other 100, so the sum is 2 only for exactly the
  // expected pair: one ours and one foreign make 101. The map comparison fails on an index
  // missing, changed or added by hand.
  if (!countTable || triggers != 2 || found != expectedIndexes_) return false;
  Result n = exec(conn_, "SELECT count(*) FROM " + countTable_);
  // The count table must have exactly one row: with none the triggers would update nothing, and
  // with more count() would read an arbitrary one.
  return n.ok() && std::string(n.at(0, 0)) == "1";
}

// The steps run until one sets a code, and on failure the connection and its locks are given up
// again. Shared openers hold a shared lock on key 0 for the life of the session, so an exclusive
// open is refused while any station has the file open, and the reverse.
int PgStorage::open(OpenMode mode, bool checkKeys) {
  if (conn_) return FileAlreadyOpen;
  if (int c = connect()) return c;
  bool exists = false;
  int c = checkTable(exists);
  if (!c && !exists) c = FileNotFound;
  if (!c && !tryLock(mode == OpenMode::Exclusive ? "pg_try_advisory_lock" : "pg_try_advisory_lock_shared", "0", c))
    c = c ? c : AccessDenied;
  if (!c && checkKeys && (!sideMissing_.empty() || !keysMatch())) c = KeysMustBeRebuilt;
  if (c) {
    // The reason is kept across close() and put back, so that errorDetail() tells why the open
    // failed.
    const std::string keep = detail_;
    const std::string_view reason = reason_;
    close();
    detail_ = keep;
    reason_ = reason;
    return c;
  }
  mode_ = mode;
  return 0;
}

// Creates the table and leaves it open exclusively. With `keepExisting`, a table already there is
// kept as it is after its columns are checked; otherwise it is dropped with its records.
int PgStorage::createTable(bool keepExisting) {
  if (conn_) return FileAlreadyOpen;
  if (int c = connect()) return c;
  int c = 0;
  // Taken before anything is dropped: a station that has the file open holds key 0 and makes this
  // fail.
  if (!tryLock("pg_try_advisory_lock", "0", c)) c = c ? c : AccessDenied;
  // Stations creating files of one schema at once take turns (key -2 of the schema).
  Params sk;
  // The key of the schema name alone, with an empty table name. The lock is blocking and belongs
  // to the transaction, so it goes with the COMMIT; it keeps two stations from creating the same
  // schema at the same moment, where IF NOT EXISTS alone can still fail.
  sk.addInt4(std::to_string(fileKey(place_.schema, "")));
  if (!c) c = execOk("BEGIN");
  if (!c) {
    Result r = exec(conn_, "SELECT pg_advisory_xact_lock($1, -2)", sk);
    if (!r.ok()) c = fail(conn_, r);
  }
  if (!c) c = execOk("CREATE SCHEMA IF NOT EXISTS " + ident(place_.schema));
  bool exists = false;
  if (!c && keepExisting) c = checkTable(exists);
  if (!c && !(keepExisting && exists)) {
    c = execOk("DROP TABLE IF EXISTS " + table_ + ", " + countTable_ + " CASCADE");
    for (size_t i = 0; !c && i < schema_.size(); ++i) c = execOk(schema_[i]);
    sideMissing_.clear();
  }
  if (!c) c = execOk("COMMIT");
  // No ROLLBACK is needed: close() ends the session, and the server undoes its open transaction.
  if (c) {
    const std::string keep = detail_;
    const std::string_view reason = reason_;
    close();
    detail_ = keep;
    reason_ = reason;
    return c;
  }
  mode_ = OpenMode::Exclusive;
  return 0;
}

// The keys, the count table and its triggers made again from the records, inside
// the caller's transaction.
int PgStorage::makeKeys(bool withCount) {
  // The existing indexes are looked up in the catalogue rather than taken from keys_, so those of
  // an older FileDef go as well. The primary key on RECNO stays.
  Params p;
  p.add(qualifiedName_, kText);
  Result r = exec(conn_, "SELECT n.nspname, c.relname FROM pg_index x JOIN pg_class c ON c.oid = x.indexrelid "
                         "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE x.indrelid = to_regclass($1) "
                         "AND NOT x.indisprimary", p);
  if (!r.ok()) return fail(conn_, r);
  for (int i = 0; i < r.rows(); ++i)
    if (int c = execOk("DROP INDEX " + ident(r.at(i, 0)) + "." + ident(r.at(i, 1)))) return c;
  Result t = exec(conn_, "SELECT tgname FROM pg_trigger WHERE tgrelid = to_regclass($1) AND NOT tgisinternal", p);
  if (!t.ok()) return fail(conn_, t);
  for (int i = 0; i < t.rows(); ++i)
    if (int c = execOk("DROP TRIGGER " + ident(t.at(i, 0)) + " ON " + table_)) return c;
  // The count table is made new and filled by counting the records, in place of the schema's first
  // row with 0. The triggers come after this, so the count starts right and is kept up from there.
  if (withCount) {
    if (int c = execOk("DROP TABLE IF EXISTS " + countTable_)) return c;
    if (int c = execOk(schema_[1])) return c;
    if (int c = execOk("INSERT INTO " + countTable_ + " SELECT count(*) FROM " + table_)) return c;
  }
  for (size_t i = 3; i < schema_.size(); ++i)
    if (int c = execOk(schema_[i])) return c;
  return 0;
}

int PgStorage::build() {
  int c = 0;
  if (!usable(c)) return c;
  // Changing from shared to exclusive: the exclusive lock is taken first, which works because a
  // session's own shared lock does not stand in its way, and only then is the shared one given
  // back. Between the two the file is never without a lock. Another station's shared lock makes it
  // fail.
  if (mode_ != OpenMode::Exclusive) {
    if (!tryLock("pg_try_advisory_lock", "0", c)) return c ? c : ExclusiveAccessRequired;
    unlock("pg_advisory_unlock_shared", "0");
    mode_ = OpenMode::Exclusive;
  }
  dropBatch();
  // All changes are in one transaction, so a failure, such as a repeated value in a unique key
  // (DuplicateKey), leaves the former keys in place.
  c = execOk("BEGIN");
  for (const SideColumnDef& col : def_.sideColumns)
    if (!c && std::find(sideMissing_.begin(), sideMissing_.end(), col.name) != sideMissing_.end())
      c = execOk("ALTER TABLE " + table_ + " ADD COLUMN " + ident(col.name) +
                 (col.integer ? " bigint NOT NULL DEFAULT 0" : " text COLLATE \"C\" NOT NULL DEFAULT ''"));
  if (!c) c = makeKeys(true);
  if (!c) c = execOk(kDurableCommit);
  if (!c) c = execOk("COMMIT");
  if (c) {
    const std::string keep = detail_;
    const std::string_view reason = reason_;
    if (!lost_) exec(conn_, "ROLLBACK");
    detail_ = keep;
    reason_ = reason;
  } else {
    sideMissing_.clear();
    vacuumAfterLoad(conn_, table_);   // keys made again, as after a load
  }
  return c;
}

void PgStorage::close() {
  // The server drops every lock of the session. A child process (fork) leaves
  // its parent's connection alone: ending it would end the parent's session.
  // The locks go first, so that they are free when close() returns (the
  // server ends a session a moment after its connection).
  if (conn_ && owner_ == thisProcess()) {
    if (!lost_) pq().PQclear(pq().PQexec(conn_, "SELECT pg_advisory_unlock_all()"));
    pq().PQfinish(conn_);
  }
  conn_ = nullptr;
  lost_ = false;
  held_ = 0;
  fileLocked_ = false;
  bulkLoad_ = false;
  unitHolds_.clear();
  // The server forgets prepared statements with the session. Resetting clears `ready`, so that a
  // storage opened again prepares them anew.
  for (Prepared* p : {&insert_, &update_, &delete_, &count_}) *p = Prepared{};
  for (auto* list : {&shapes_, &sideGet_, &sidePut_})
    for (Prepared& p : *list) p = Prepared{};
  pos_ = Position{};
  dropBatch();
}

// ---- batches ----

int PgStorage::begin() {
  int c = 0;
  if (!usable(c)) return c;
  // Rows fetched before the batch are dropped, so that reads inside it are made by the server
  // within the transaction.
  dropBatch();
  bulkLoad_ = false;
  if ((c = execOk("BEGIN"))) return c;
  // The shared lock on key -1 lasts until the transaction ends and keeps other stations from
  // locking the file in the middle of the batch. When this station has the file locked itself, the
  // lock already excludes them.
  if (!fileLocked_) {
    Params p;
    p.addInt4(fileKey_);
    Result r = exec(conn_, "SELECT pg_try_advisory_xact_lock_shared($1, -1)", p);
    if (!r.ok() || !r.yes(0, 0)) {
      c = r.ok() ? FileLocked : fail(conn_, r);
      // The transaction was opened just above and must not stay open after a refusal, or the next
      // begin() would run inside it.
      if (!lost_) exec(conn_, "ROLLBACK");
      return c;
    }
  }
  return 0;
}

int PgStorage::endBatch(const char* sql) {
  int c = 0;
  if (!usable(c)) return c;
  // Rows fetched during the batch may show writes that a ROLLBACK is about to undo.
  dropBatch();
  const bool bulk = bulkLoad_ && std::strcmp(sql, "COMMIT") == 0;
  bulkLoad_ = false;
  if (bulk) exec(conn_, kDurableCommit);   // a failure shows in the COMMIT
  Result r = exec(conn_, sql);
  if (!r.ok()) return fail(conn_, r);
  // The server answers COMMIT of a transaction an earlier failure spoiled with ROLLBACK.
  if (std::strcmp(sql, "COMMIT") == 0 && std::strcmp(pq().PQcmdStatus(r.r), "ROLLBACK") == 0)
    return failText(StorageError, "the batch was rolled back: a write in it had failed");
  if (bulk) vacuumAfterLoad(conn_, table_);
  return 0;
}

// ---- reading ----

void PgStorage::keyTexts(int key, const Record& r, bool forPosition, std::vector<std::string>& out) const {
  const KeySql& k = keys_[key];
  out.resize(k.fields.size());
  for (size_t j = 0; j < k.fields.size(); ++j) out[j] = fieldText(r, k.fields[j], forPosition);
}

// `vals` must have one entry for each field of the key, as keyTexts() and rowKeyTexts() produce
// them.
void PgStorage::addKeyParams(int key, const std::vector<std::string>& vals, Params& p) const {
  const KeySql& k = keys_[key];
  for (size_t j = 0; j < k.fields.size(); ++j) p.add(vals[j], fieldType(def_.fields[k.fields[j]]));
}

bool PgStorage::blankInKey(int key, const Record& r) const { return leftOutOfKey(def_.keys[key], r); }

// The statement of a shape; `params` is how many key values it binds before its
// record number and limit.
std::string PgStorage::shapeSql(int key, Shape s, int& params) const {
  // Placeholders are numbered key values first, then the record number where the shape has one,
  // then the limit; fetchShape() binds in that order. FwdGe on a key with duplicates over A and B
  // reads WHERE ("A", "B") >= ($1, $2) ORDER BY "A", "B", "RECNO" LIMIT $3. An empty text means
  // the key has no such shape.
  const std::string select = "SELECT " + columns_ + " FROM " + table_;
  params = 0;
  if (key < 0) {
    switch (s) {
      case FwdAll: return select + " ORDER BY \"RECNO\" LIMIT $1";
      case FwdGe: return select + " WHERE \"RECNO\" >= $1 ORDER BY \"RECNO\" LIMIT $2";
      case FwdGt: return select + " WHERE \"RECNO\" > $1 ORDER BY \"RECNO\" LIMIT $2";
      case BwdAll: return select + " ORDER BY \"RECNO\" DESC LIMIT $1";
      case BwdLe: return select + " WHERE \"RECNO\" <= $1 ORDER BY \"RECNO\" DESC LIMIT $2";
      case BwdLt: return select + " WHERE \"RECNO\" < $1 ORDER BY \"RECNO\" DESC LIMIT $2";
      case GetEq: return select + " WHERE \"RECNO\" = $1";
      default: return {};
    }
  }
  const KeySql& k = keys_[key];
  const int n = static_cast<int>(k.fields.size());
  params = n;
  std::string vals;
  for (int j = 0; j < n; ++j) vals += (j ? ", $" : "$") + std::to_string(j + 1);
  if (n > 1) vals = "(" + vals + ")";
  const std::string next = "$" + std::to_string(n + 1), after = "$" + std::to_string(n + 2);
  // A partial index is considered only when the query's own condition implies the index's, so the
  // key's condition is repeated in each of its statements, FwdAll and BwdAll included.
  const std::string where = k.cond.empty() ? " WHERE " : " WHERE " + k.cond + " AND ";
  const std::string all = k.cond.empty() ? "" : " WHERE " + k.cond;
  switch (s) {
    case FwdAll: params = 0; return select + all + " ORDER BY " + k.asc + " LIMIT $1";
    case BwdAll: params = 0; return select + all + " ORDER BY " + k.desc + " LIMIT $1";
    case FwdGe: return select + where + k.tuple + " >= " + vals + " ORDER BY " + k.asc + " LIMIT " + next;
    case FwdGt: return select + where + k.tuple + " > " + vals + " ORDER BY " + k.asc + " LIMIT " + next;
    case BwdLe: return select + where + k.tuple + " <= " + vals + " ORDER BY " + k.desc + " LIMIT " + next;
    case BwdLt: return select + where + k.tuple + " < " + vals + " ORDER BY " + k.desc + " LIMIT " + next;
    case FwdEqAfter:
      return select + where + k.tuple + " = " + vals + " AND \"RECNO\" > " + next + " ORDER BY \"RECNO\" LIMIT " + after;
    case BwdEqBefore:
      return select + where + k.tuple + " = " + vals + " AND \"RECNO\" < " + next +
             " ORDER BY \"RECNO\" DESC LIMIT " + after;
    case FwdAfter:
    case BwdBefore: {
      // A unique index does not have RECNO among its ordered columns, so this comparison could not
      // be one range of it.
      if (k.unique) return {};
      std::string both = "(";
      for (int j = 0; j < n; ++j) both += "$" + std::to_string(j + 1) + ", ";
      both += next + ")";
      // Opens up the key's tuple to append RECNO: ("A", "B") loses its closing bracket and becomes
      // ("A", "B", "RECNO"), while a single "A" becomes ("A", "RECNO"). The row comparison goes
      // column by column, so equal values are decided by the record number.
      std::string cols = k.tuple.front() == '(' ? k.tuple.substr(0, k.tuple.size() - 1) : "(" + k.tuple;
      cols += ", \"RECNO\")";
      return select + where + cols + (s == FwdAfter ? " > " : " < ") + both + " ORDER BY " +
             (s == FwdAfter ? k.asc : k.desc) + " LIMIT " + after;
    }
    // Among records with equal values the one with the lowest number is taken.
    case GetEq: return select + where + k.tuple + " = " + vals + " ORDER BY \"RECNO\" LIMIT 1";
    case DupEq:
      return "SELECT \"RECNO\" FROM " + table_ + where + k.tuple + " = " + vals + " AND \"RECNO\" <> " + next +
             " LIMIT 1";
    default: return {};
  }
}

Prepared& PgStorage::statement(int key, Shape s) {
  // Key -1 maps to block 0. With 12 shapes, FwdGt (2) of key 1 is entry 2 * 12 + 2 = 26.
  Prepared& p = shapes_[static_cast<size_t>(key + 1) * kShapes + s];
  if (p.sql.empty()) {
    int n = 0;
    p.sql = shapeSql(key, s, n);
  }
  return p;
}

// Only notes the place; the server is asked at the next read. A value is converted with the
// positioning rules of fieldText(), so highest and lowest values land beyond the stored ones.
void PgStorage::setPosition(int key, PositionKind kind, const Record* value, int64_t recno) {
  dropBatch();
  pos_.key = key;
  pos_.kind = kind;
  pos_.onRecord = false;
  pos_.recno = recno;
  pos_.values.clear();
  // Without a key there is no value to compare with, so the read starts from the end that its
  // direction implies.
  if (key < 0 && kind == PositionKind::AtValue) pos_.kind = PositionKind::Ends;
  if (key >= 0 && value && (kind == PositionKind::AtValue || kind == PositionKind::AtValueRecord))
    keyTexts(key, *value, true, pos_.values);
}

// The flags must match the shape: `values` when it compares key values, `recno` when it has a
// record number. Results are appended, not replaced, so that two calls can make up one batch.
int PgStorage::fetchShape(Shape s, bool values, bool recno, int64_t recnoBind, int limit) {
  Params p;
  if (values) addKeyParams(pos_.key, pos_.values, p);
  if (recno) p.addInt(recnoBind);
  p.addInt(limit);
  Result r = run(statement(pos_.key, s), p, true);
  if (!r.ok()) return fail(conn_, r);
  const int got = r.rows();
  const int index = static_cast<int>(batch_.results.size());
  for (int i = 0; i < got; ++i) batch_.rows.emplace_back(index, i);
  batch_.results.push_back(std::move(r));
  return 0;
}

// Fetches the next batch after the position in direction d.
int PgStorage::fetch(Direction d) {
  // A new or turned batch starts small again. A batch that has merely run out keeps its grown
  // size. The position has by then moved to the last row read, so the new rows follow on without a
  // gap or repeat.
  if (!batch_.active || batch_.dir != d) {
    dropBatch();
    batch_.active = true;
    batch_.dir = d;
  }
  batch_.results.clear();
  batch_.rows.clear();
  batch_.next = 0;
  const int limit = batch_.size;
  batch_.size = std::min(batch_.size * 2, kLargestBatch);
  const bool fwd = d == Direction::Forward;
  const int key = pos_.key;
  int c = 0;
  switch (pos_.kind) {
    case PositionKind::Ends: c = fetchShape(fwd ? FwdAll : BwdAll, false, false, 0, limit); break;
    // Reading backward from before the first record runs no query; no rows is fewer than the
    // limit, so the batch counts as exhausted and the read reports the end.
    case PositionKind::BeforeFirst: if (fwd) c = fetchShape(FwdAll, false, false, 0, limit); break;
    case PositionKind::AfterLast: if (!fwd) c = fetchShape(BwdAll, false, false, 0, limit); break;
    case PositionKind::AtValue: c = fetchShape(fwd ? FwdGe : BwdLe, true, false, 0, limit); break;
    case PositionKind::AtValueRecord:
      if (key < 0) {
        const Shape s = fwd ? (pos_.onRecord ? FwdGt : FwdGe) : (pos_.onRecord ? BwdLt : BwdLe);
        c = fetchShape(s, false, true, pos_.recno, limit);
      } else {
        // The shapes compare with a strict > or <. When the record itself is still to be read, the
        // bound moves by one so that it is included: forward from 10 asks for numbers above 9,
        // backward for those below 11.
        const int64_t r = pos_.onRecord ? pos_.recno : fwd ? pos_.recno - 1 : pos_.recno + 1;
        if (!keys_[key].unique) {
          c = fetchShape(fwd ? FwdAfter : BwdBefore, true, true, r, limit);
          break;
        }
        // A unique key takes two queries: first the record with exactly this value on the wanted
        // side of the record number, then the values beyond it. With a limit of 21 and one row
        // from the first, the second asks for 20.
        c = fetchShape(fwd ? FwdEqAfter : BwdEqBefore, true, true, r, limit);
        const int got = static_cast<int>(batch_.rows.size());
        if (!c && got < limit) c = fetchShape(fwd ? FwdGt : BwdLt, true, false, 0, limit - got);
      }
      break;
  }
  if (c) {
    dropBatch();
    return c;
  }
  now_ = batch_.used = Clock::now();   // the snapshot's idle time counts from its arrival
  // Fewer rows than asked for means the server has no more. When the number comes out exactly
  // equal, one more fetch finds the end.
  batch_.exhausted = static_cast<int>(batch_.rows.size()) < limit;
  return 0;
}

void PgStorage::decodeRow(const Result& r, int row, Record& out) const {
  uint8_t* base = out.data();
  for (size_t j = 0; j < stored_.size(); ++j) {
    const int f = stored_[j];
    const FieldDef& fd = def_.fields[f];
    const int col = static_cast<int>(j) + 1;
    const char* p = r.at(row, col);
    switch (fd.type) {
      case FieldType::String: {
        // Expects rows in binary form. Text longer than the field is cut to its width and shorter
        // text filled with spaces, so that no byte of the former record remains. ASCII text is the
        // same in both encodings and skips the conversion.
        const size_t len = static_cast<size_t>(r.len(row, col));
        uint8_t* dst = base + fd.offset;
        const size_t width = static_cast<size_t>(fd.size);
        if (sqlite::isAscii(p, len)) {
          const size_t n = std::min(len, width);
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
      case FieldType::Real: out.setReal(f, realOf(p)); break;
      default: out.setInt(f, bigEndian(p)); break;
    }
  }
}

// The values come from the row as the server sent it, not from the decoded record. A text that was
// cut or converted on its way into the record would no longer equal the stored key, and the next
// read would start in the wrong place.
void PgStorage::rowKeyTexts(const Result& r, int row, int key, std::vector<std::string>& out) const {
  out.clear();
  if (key < 0) return;
  for (int f : keys_[key].fields) {
    const char* p = r.at(row, column_[f]);
    switch (def_.fields[f].type) {
      case FieldType::String: out.emplace_back(p, static_cast<size_t>(r.len(row, column_[f]))); break;
      case FieldType::Real: out.push_back(realText(realOf(p))); break;
      default: out.push_back(std::to_string(bigEndian(p)));
    }
  }
}

void PgStorage::takeRow(Record& out, int64_t& recno) {
  const auto [res, row] = batch_.rows[batch_.next++];
  const Result& r = batch_.results[static_cast<size_t>(res)];
  recno = bigEndian(r.at(row, 0));
  decodeRow(r, row, out);
  // From here on the position is this record, marked as read. The key values are kept with it so
  // that the next fetch can continue after it, even if another station deletes it meanwhile.
  pos_.kind = PositionKind::AtValueRecord;
  pos_.onRecord = true;
  pos_.recno = recno;
  rowKeyTexts(r, row, pos_.key, pos_.values);
  batch_.used = now_;
}

int PgStorage::read(Direction d, Record& out, int64_t& recno) {
  int c = 0;
  if (!usable(c)) return c;
  touch();
  // A fetch is needed for a first read, for a change of direction, or when the rows have run out
  // and the server may have more. An exhausted batch is not asked about again until it goes idle.
  if (!batch_.active || batch_.dir != d || (batch_.next >= batch_.rows.size() && !batch_.exhausted))
    if ((c = fetch(d))) return c;
  if (batch_.next >= batch_.rows.size()) {
    // Running off the end leaves the position beyond it, so that a read the other way begins with
    // the last or first record.
    pos_.kind = d == Direction::Forward ? PositionKind::AfterLast : PositionKind::BeforeFirst;
    pos_.onRecord = false;
    pos_.values.clear();
    batch_.used = now_;
    return RecordNotAvailable;
  }
  takeRow(out, recno);
  return 0;
}

// Tells the number of the record the next read would return, without moving the position; the
// fetched batch stays for that read. Recno 0 with a return of 0 means there is none.
int PgStorage::peek(Direction d, int64_t& recno) {
  recno = 0;
  int c = 0;
  if (!usable(c)) return c;
  touch();
  if (!batch_.active || batch_.dir != d || (batch_.next >= batch_.rows.size() && !batch_.exhausted))
    if ((c = fetch(d))) return c;
  batch_.used = now_;
  if (batch_.next < batch_.rows.size()) {
    const auto [res, row] = batch_.rows[batch_.next];
    recno = bigEndian(batch_.results[static_cast<size_t>(res)].at(row, 0));
  }
  return 0;
}

int PgStorage::skip(int64_t n) {
  int c = 0;
  if (!usable(c)) return c;
  int64_t r = 0;
  // When the position is not on a record, the one it points at is read first, so that the count
  // starts from it. At the very end a forward skip has nothing to do, but a backward one goes on
  // and steps back into the records.
  if (!pos_.onRecord) {
    c = read(Direction::Forward, scratch_, r);
    if (c == RecordNotAvailable) {
      if (n >= 0) return 0;
    } else if (c) {
      return c;
    }
  }
  const Direction d = n >= 0 ? Direction::Forward : Direction::Backward;
  for (int64_t i = 0; i < (n >= 0 ? n : -n); ++i) {
    c = read(d, scratch_, r);
    // Skipping past the end is no error; the position then stays beyond the last or first record.
    if (c == RecordNotAvailable) return 0;
    if (c) return c;
  }
  // The record reached is marked as not read, so the next read returns it: from the start, skip(2)
  // reads records 1, 2 and 3, and the next read gives 3. The batch already stands behind that
  // record and has to go.
  dropBatch();
  pos_.onRecord = false;
  return 0;
}

int PgStorage::getByKey(int key, Record& io, int64_t& recno) {
  int c = 0;
  if (!usable(c)) return c;
  touch();
  // Such a record is not in the key's index, so it cannot be found by it and the server is not
  // asked.
  if (blankInKey(key, io)) return RecordNotFound;
  std::vector<std::string> vals;
  keyTexts(key, io, false, vals);
  Params p;
  addKeyParams(key, vals, p);
  Result r = run(statement(key, GetEq), p, true);
  if (!r.ok()) return fail(conn_, r);
  if (r.rows() == 0) return RecordNotFound;
  // Position and batch change only after a record was found, so a failed search does not disturb
  // reading in progress.
  dropBatch();
  recno = bigEndian(r.at(0, 0));
  decodeRow(r, 0, io);
  pos_.key = key;
  pos_.kind = PositionKind::AtValueRecord;
  pos_.onRecord = true;
  pos_.recno = recno;
  rowKeyTexts(r, 0, key, pos_.values);
  return 0;
}

int PgStorage::getByRecord(int64_t recno, Record& out) {
  int c = 0;
  if (!usable(c)) return c;
  touch();
  Params p;
  p.addInt(recno);
  Result r = run(statement(-1, GetEq), p, true);
  if (!r.ok()) return fail(conn_, r);
  if (r.rows() == 0) return RecordNotFound;
  dropBatch();
  decodeRow(r, 0, out);
  // The key in use stays as it was: later reads continue in that key's order from this record.
  pos_.kind = PositionKind::AtValueRecord;
  pos_.onRecord = true;
  pos_.recno = recno;
  rowKeyTexts(r, 0, pos_.key, pos_.values);
  return 0;
}

int PgStorage::count(int64_t& n) {
  n = 0;
  int c = 0;
  if (!usable(c)) return c;
  touch();
  // Reads the number the triggers keep instead of counting the table, whose cost would grow with
  // its size.
  if (count_.sql.empty()) count_.sql = "SELECT n FROM " + countTable_;
  Result r = run(count_, {});
  if (!r.ok()) return fail(conn_, r);
  if (r.rows() > 0) n = std::strtoll(r.at(0, 0), nullptr, 10);
  return 0;
}

int PgStorage::duplicate(int key, const Record& r, int64_t except, bool& found) {
  found = false;
  int c = 0;
  if (!usable(c)) return c;
  touch();
  if (blankInKey(key, r)) return 0;
  std::vector<std::string> vals;
  keyTexts(key, r, false, vals);
  Params p;
  addKeyParams(key, vals, p);
  // The record number to leave out, so that a record about to be rewritten is not found as its own
  // duplicate.
  p.addInt(except);
  Result res = run(statement(key, DupEq), p);
  if (!res.ok()) return fail(conn_, res);
  found = res.rows() > 0;
  return 0;
}

// ---- writing ----
//
// Every write checks in its own statement that no other station has the file
// locked (a shared transaction lock on the file-lock key) and, for a rewrite or
// delete, that no other station holds the record (an exclusive transaction lock
// on its key, which this station's own hold does not stand in the way of). A
// unit's write, made on the unit connection, skips the record check (its
// storage holds the record for the unit) and the file check when its storage
// has the file locked itself.

void PgStorage::recordParams(const Record& r, Params& p) const {
  for (int f : stored_) p.add(fieldText(r, f, false), fieldType(def_.fields[f]));
}

// The outcome of a checked write whose row is (file free, record free, rows changed).
int PgStorage::lockedOutcome(const Result& r, int changedCol) {
  // The file lock is reported before the record's. With both free and nothing changed, the record
  // does not exist. The count is a subquery on the changing part, which is why it comes back as a
  // number even when it is zero.
  if (!r.yes(0, 0)) return FileLocked;
  if (changedCol > 1 && !r.yes(0, 1)) return RecordHeld;
  return std::strtoll(r.at(0, changedCol), nullptr, 10) == 0 ? RecordNotFound : 0;
}

int PgStorage::writeAdd(PGconn* c, bool inUnit, const Record& rec, int64_t& recno) {
  int code = 0;
  if (!usable(code)) return code;
  dropBatch();
  if (insert_.sql.empty()) {
    std::string cols, params;
    const size_t n = stored_.size();
    for (size_t j = 0; j < n; ++j) {
      cols += (j ? "," : "") + ident(def_.fields[stored_[j]].name);
      params += (j ? ",$" : "$") + std::to_string(j + 1);
    }
    // A file that reuses numbers gives a new record the number after the highest
    // (a deleted last record's comes back, as in the SQLite files); when another
    // station takes that number first, the insert does nothing and is tried again.
    // The column's own numbers (another program's INSERT without a RECNO) are
    // moved past such a number, or that program's next insert would be refused
    // a number already given.
    std::string advance;
    // For these files the record number is computed in the INSERT itself as the highest plus one.
    // Two stations can compute the same one; ON CONFLICT DO NOTHING then gives no row back, and
    // the loop below tries again.
    if (def_.reuse) {
      cols = "\"RECNO\"," + cols;
      params = "(SELECT coalesce(max(\"RECNO\"), 0) + 1 FROM " + table_ + ")," + params;
      const std::string seq = "pg_get_serial_sequence(" + literal(table_) + ", 'RECNO')";
      advance = ", s AS (SELECT setval(" + seq + ", a.\"RECNO\") FROM a WHERE a.\"RECNO\" > coalesce("
                "pg_sequence_last_value(" + seq + "::regclass), 0))";
    }
    // With n stored fields, $1 to $n are the values, $n+1 says that the file check may be skipped,
    // and $n+2 is the file's lock key. The INSERT selects from g, so nothing is inserted when g.f
    // is false, and the outer SELECT still returns its one row to say so.
    insert_.sql = "WITH g AS (SELECT ($" + std::to_string(n + 1) + " OR pg_try_advisory_xact_lock_shared($" +
                  std::to_string(n + 2) + ", -1)) AS f), a AS (INSERT INTO " + table_ + " (" + cols +
                  ") SELECT " + params + " FROM g WHERE g.f" +
                  (def_.reuse ? " ON CONFLICT (\"RECNO\") DO NOTHING" : "") + " RETURNING \"RECNO\")" + advance +
                  " SELECT g.f, (SELECT \"RECNO\" FROM a)" + (def_.reuse ? ", (SELECT count(*) FROM s)" : "") +
                  " FROM g";
  }
  Params p;
  recordParams(rec, p);
  // A file lock taken by this storage's session would refuse the shared lock to the unit
  // connection, which is another session. Passing true spares a unit from its own station's lock.
  p.addBool(fileLocked_);
  p.addInt4(fileKey_);
  (void)inUnit;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The prepared statement exists only in this storage's session, so on the unit connection the
    // same text is run unprepared.
    Result r = c == conn_ ? run(insert_, p) : exec(c, insert_.sql, p);
    if (!r.ok()) return fail(c, r);
    if (!r.yes(0, 0)) return FileLocked;
    if (pq().PQgetisnull(r.r, 0, 1)) continue;   // the number was taken meanwhile
    recno = std::strtoll(r.at(0, 1), nullptr, 10);
    return 0;
  }
  return failText(StorageError, def_.name + ": no free record number after 100 attempts", "FILE BUSY");
}

int PgStorage::writePut(PGconn* c, bool inUnit, int64_t recno, const Record& rec) {
  int code = 0;
  if (!usable(code)) return code;
  dropBatch();
  if (update_.sql.empty()) {
    std::string sets;
    const size_t n = stored_.size();
    for (size_t j = 0; j < n; ++j)
      sets += (j ? "," : "") + ident(def_.fields[stored_[j]].name) + "=$" + std::to_string(j + 1);
    const std::string a = "$" + std::to_string(n + 1), k = "$" + std::to_string(n + 2),
                      b = "$" + std::to_string(n + 3), w = "$" + std::to_string(n + 4),
                      r = "$" + std::to_string(n + 5);
    // With three stored fields, $1 to $3 are the values, $4 the file check skipped, $5 the file's
    // lock key, $6 the record check skipped, $7 the record's lock key and $8 the record number.
    // The locks belong to the transaction: a single write frees them at once, a batch at its end.
    update_.sql = "WITH g AS (SELECT (" + a + " OR pg_try_advisory_xact_lock_shared(" + k + ", -1)) AS f, (" + b +
                  " OR pg_try_advisory_xact_lock(" + k + ", " + w + ")) AS h), u AS (UPDATE " + table_ + " SET " +
                  sets + " FROM g WHERE g.f AND g.h AND \"RECNO\" = " + r +
                  " RETURNING 1) SELECT g.f, g.h, (SELECT count(*) FROM u) FROM g";
  }
  Params p;
  recordParams(rec, p);
  p.addBool(fileLocked_);
  p.addInt4(fileKey_);
  // In a unit the record is held by the storage's own session, and the unit connection would be
  // refused that lock.
  p.addBool(inUnit);
  p.addInt4(recordKey(recno));
  p.addInt(recno);
  Result r = c == conn_ ? run(update_, p) : exec(c, update_.sql, p);
  if (!r.ok()) return fail(c, r);
  return lockedOutcome(r, 2);
}

int PgStorage::writeRemove(PGconn* c, bool inUnit, int64_t recno) {
  int code = 0;
  if (!usable(code)) return code;
  dropBatch();
  if (delete_.sql.empty())
    delete_.sql = "WITH g AS (SELECT ($1 OR pg_try_advisory_xact_lock_shared($2, -1)) AS f, ($3 OR "
                  "pg_try_advisory_xact_lock($2, $4)) AS h), d AS (DELETE FROM " + table_ +
                  " USING g WHERE g.f AND g.h AND \"RECNO\" = $5 RETURNING 1) SELECT g.f, g.h, (SELECT count(*) FROM d) FROM g";
  Params p;
  p.addBool(fileLocked_);
  p.addInt4(fileKey_);
  p.addBool(inUnit);
  p.addInt4(recordKey(recno));
  p.addInt(recno);
  Result r = c == conn_ ? run(delete_, p) : exec(c, delete_.sql, p);
  if (!r.ok()) return fail(c, r);
  return lockedOutcome(r, 2);
}

int PgStorage::remove(int64_t recno) {
  const int c = writeRemove(conn_, false, recno);
  // The number no longer names a record, so the station's hold on it ends here; a unit's hold
  // keeps the server lock until it is released.
  if (c == 0 && held_ == recno) {
    if (!unitHolds_.count(recno)) unlock("pg_advisory_unlock", recordKey(recno));
    held_ = 0;
  }
  return c;
}

int PgStorage::getSide(int64_t recno, int column, std::string& out) {
  out.clear();
  int c = 0;
  if (!usable(c)) return c;
  touch();
  Prepared& st = sideGet_[static_cast<size_t>(column)];
  if (st.sql.empty())
    st.sql = "SELECT " + ident(def_.sideColumns[static_cast<size_t>(column)].name) + " FROM " + table_ +
             " WHERE \"RECNO\" = $1";
  Params p;
  p.addInt(recno);
  Result r = run(st, p);
  if (!r.ok()) return fail(conn_, r);
  if (r.rows() == 0) return RecordNotFound;
  out.assign(r.at(0, 0), static_cast<size_t>(r.len(0, 0)));
  return 0;
}

int PgStorage::putSide(int64_t recno, int column, std::string_view value) {
  int c = 0;
  if (!usable(c)) return c;
  dropBatch();
  const SideColumnDef& def = def_.sideColumns[static_cast<size_t>(column)];
  Prepared& st = sidePut_[static_cast<size_t>(column)];
  if (st.sql.empty())
    st.sql = "WITH g AS (SELECT ($2 OR pg_try_advisory_xact_lock_shared($3, -1)) AS f, "
             "pg_try_advisory_xact_lock($3, $4) AS h), u AS (UPDATE " + table_ + " SET " + ident(def.name) +
             " = $1 FROM g WHERE g.f AND g.h AND \"RECNO\" = $5 RETURNING 1) "
             "SELECT g.f, g.h, (SELECT count(*) FROM u) FROM g";
  Params p;
  // An empty value for an integer column is stored as 0, the column's default. The parameter type
  // differs by kind of column, which works because each column has its own prepared statement.
  if (def.integer) p.addInt(value.empty() ? 0 : std::strtoll(std::string(value).c_str(), nullptr, 10));
  else p.add(std::string(value), kText);
  p.addBool(fileLocked_);
  p.addInt4(fileKey_);
  p.addInt4(recordKey(recno));
  p.addInt(recno);
  Result r = run(st, p);
  if (!r.ok()) return fail(conn_, r);
  return lockedOutcome(r, 2);
}

int PgStorage::removeMatching(int key, int fields, const Record& value, int64_t& removed,
                              const std::function<void(int64_t)>& progress) {
  removed = 0;
  int c = 0;
  if (!usable(c)) return c;
  // Both numbers are checked because they index keys_ and the key's fields just below, and zero
  // fields would match the whole key.
  if (key < 0 || key >= static_cast<int>(keys_.size()) || fields < 1 ||
      fields > static_cast<int>(keys_[key].fields.size()))
    return failText(BadRecord, def_.name + ": no key " + std::to_string(key) + " with " + std::to_string(fields) +
                                   " fields");
  dropBatch();
  const KeySql& ks = keys_[key];
  std::string where = ks.cond.empty() ? "" : ks.cond + " AND ";
  std::vector<std::string> vals;
  keyTexts(key, value, false, vals);
  Params sel;
  // Only the first `fields` fields of the key have to match. For a key on A, B and C with 2, the
  // condition is "A" = $1 AND "B" = $2.
  for (int j = 0; j < fields; ++j) {
    const FieldDef& f = def_.fields[ks.fields[static_cast<size_t>(j)]];
    where += (j ? " AND " : "") + ident(f.name) + " = $" + std::to_string(j + 1);
    sel.add(vals[static_cast<size_t>(j)], fieldType(f));
  }
  const std::string select = "SELECT \"RECNO\" FROM " + table_ + " WHERE " + where + " ORDER BY \"RECNO\" LIMIT " +
                             std::to_string(kRemoveStep);
  // Outside a batch each step is a transaction of its own, so locks are not held for the whole
  // run, and steps already committed stay removed if a later one fails. Inside a caller's batch
  // nothing is committed here, and after a failure the rollback is the caller's.
  const bool ownUnit = !inTransaction();
  while (c == 0) {
    if (ownUnit && (c = execOk("BEGIN"))) break;
    Result r = exec(conn_, select, sel);
    if (!r.ok()) { c = fail(conn_, r); break; }
    if (r.rows() == 0) {
      if (ownUnit) c = execOk("COMMIT");
      break;
    }
    std::string list = "{";
    bool ownHeld = false;
    for (int i = 0; i < r.rows(); ++i) {
      list += (i ? "," : "") + std::string(r.at(i, 0));
      if (std::strtoll(r.at(i, 0), nullptr, 10) == held_) ownHeld = true;
    }
    list += "}";
    Params p;
    p.addBool(fileLocked_);
    p.addInt4(fileKey_);
    p.add(list, kInt8Array);
    // Tries the lock of each listed record and deletes only when none was refused, so a step
    // removes its whole list or nothing. The arithmetic is recordKey() in SQL: 2147483648 plus
    // 2147483648 is 4294967296, masked to 0, less 2147483648 gives -2147483648, as the C++ cast
    // does.
    Result d = exec(conn_,
                    "WITH g AS (SELECT ($1 OR pg_try_advisory_xact_lock_shared($2, -1)) AS f, "
                    "(SELECT count(*) FILTER (WHERE NOT pg_try_advisory_xact_lock($2, "
                    "(((r + 2147483648) & 4294967295) - 2147483648)::int4)) = 0 FROM unnest($3::bigint[]) AS r) AS h), "
                    "d AS (DELETE FROM " + table_ + " USING g WHERE g.f AND g.h AND \"RECNO\" = ANY($3) RETURNING 1) "
                    "SELECT g.f, g.h, (SELECT count(*) FROM d) FROM g", p);
    if (!d.ok()) c = fail(conn_, d);
    else if (!d.yes(0, 0)) c = FileLocked;
    else if (!d.yes(0, 1)) c = RecordHeld;
    if (ownUnit) {
      if (c == 0) c = execOk("COMMIT");
      else if (!lost_) exec(conn_, "ROLLBACK");
    }
    if (c) break;
    // Done after the step has succeeded, so a failed step leaves the station's hold on its record
    // in place.
    if (ownHeld) {
      if (!unitHolds_.count(held_)) unlock("pg_advisory_unlock", recordKey(held_));
      held_ = 0;
    }
    removed += r.rows();
    if (progress) progress(removed);
    if (!ownUnit) {
      // Inside the caller's batch the deleted rows are gone for the next select too.
    }
  }
  return c;
}

int PgStorage::firstRepeat(int key, const std::vector<int>& alsoEqual, int64_t from, int64_t& recno,
                           int64_t& earlier) {
  recno = earlier = 0;
  int c = 0;
  if (!usable(c)) return c;
  touch();
  const KeyDef& kd = def_.keys[key];
  std::vector<int> fields = kd.fields;
  fields.insert(fields.end(), alsoEqual.begin(), alsoEqual.end());
  std::string same, nonBlank, condA, condB;
  // Two records repeat each other when the key's fields and those in `alsoEqual` are the same in
  // both.
  for (int f : fields) same += " AND a." + ident(def_.fields[f].name) + " = b." + ident(def_.fields[f].name);
  for (int f : alsoEqual)
    nonBlank += " AND b." + ident(def_.fields[f].name) + (def_.fields[f].type == FieldType::String ? " <> ''" : " <> 0");
  if (kd.blanksLeftOut) {
    for (size_t j = 0; j < kd.fields.size(); ++j) {
      const FieldDef& f = def_.fields[kd.fields[j]];
      const std::string test = ident(f.name) + (f.type == FieldType::String ? " <> ''" : " <> 0");
      condA += (j ? " OR a." : "a.") + test;
      condB += (j ? " OR b." : "b.") + test;
    }
    condA = "(" + condA + ")";
    condB = " AND (" + condB + ")";
  }
  // `b` runs over the records from `from` on and `a` is the earliest lower-numbered record equal
  // to it. If records 1 and 3 hold the same value and 2 another, the answer is recno 3 and earlier
  // 1. `a` is not bounded by `from`, so starting at 3 still finds 1.
  const std::string sql =
      "SELECT r, e FROM (SELECT b.\"RECNO\" AS r, (SELECT a.\"RECNO\" FROM " + table_ + " AS a WHERE " +
      (condA.empty() ? "true" : condA) + same + " AND a.\"RECNO\" < b.\"RECNO\" ORDER BY a.\"RECNO\" LIMIT 1) AS e FROM " +
      table_ + " AS b WHERE b.\"RECNO\" >= $1" + condB + nonBlank + ") s WHERE e IS NOT NULL ORDER BY r LIMIT 1";
  Params p;
  p.addInt(from);
  Result r = exec(conn_, sql, p);
  if (!r.ok()) return fail(conn_, r);
  if (r.rows() > 0) {
    recno = std::strtoll(r.at(0, 0), nullptr, 10);
    earlier = std::strtoll(r.at(0, 1), nullptr, 10);
  }
  return 0;
}

// Carries out one write without committing. An add puts the new record number into w.recordNumber,
// where the caller finds it.
int PgStorage::unitWrite(PGconn* c, ServerWrite& w) {
  switch (w.op) {
    case ServerWrite::Op::Add: return writeAdd(c, true, *w.record, w.recordNumber);
    case ServerWrite::Op::Put: return writePut(c, true, w.recordNumber, *w.record);
    case ServerWrite::Op::Delete: return writeRemove(c, true, w.recordNumber);
  }
  return StorageError;
}

// The station's connections for units of work, one per server and process (a
// child of fork makes its own and never touches its parent's).
struct UnitConnections : std::map<std::pair<pid_t, std::string>, PGconn*> {
  ~UnitConnections() {
    // At exit a child of fork skips the entries it inherited; finishing them would end the
    // parent's sessions.
    for (auto& [key, c] : *this)
      if (key.first == thisProcess()) pq().PQfinish(c);
  }
};
UnitConnections& unitConnections() {
  static UnitConnections conns;
  return conns;
}

}  // namespace

// Makes no connection; that happens in open() or in one of the create calls.
std::unique_ptr<Storage> makePgStorage(const FileDef& def, const ServerPlace& place) {
  return std::make_unique<PgStorage>(def, place);
}

// Needs no server: the constructor puts the statements together from the definitions alone. The
// same holds for pgReadQueries.
std::vector<std::string> pgSchema(const FileDef& def, const std::string& schema) {
  ServerPlace place;
  place.schema = schema;
  return PgStorage(def, place).schema();
}

std::vector<std::string> pgReadQueries(const FileDef& def, const std::string& schema) {
  ServerPlace place;
  place.schema = schema;
  return PgStorage(def, place).readQueries();
}

bool onServer(const Storage& s) { return dynamic_cast<const PgStorage*>(&s) != nullptr; }

// Makes all the writes in one transaction on a connection kept for the purpose, so that changes to
// several files succeed or fail together. Each storage in the list must be one of this file's
// (onServer), since it is cast without a test.
int commitServerUnit(std::vector<ServerWrite>& writes, std::string& detail, std::string_view& reason) {
  if (writes.empty()) return 0;
  const std::string url = serverPlace().url;
  // A reference into the map, so that the connection made or dropped below is the one the next
  // unit finds. The process id in the key gives a child of fork an entry of its own.
  PGconn*& c = unitConnections()[{thisProcess(), url}];
  // This shows only what the client already knows: a session the server has ended without notice
  // is discovered by the BEGIN.
  if (c && pq().PQstatus(c) != CONNECTION_OK) {
    pq().PQfinish(c);
    c = nullptr;
  }
  if (!c) {
    c = connectTo(url, detail);
    if (!c) {
      reason = kLost;
      return StorageError;
    }
  }
  auto fail = [&](PGresult* r) {
    // The message is copied before the result that owns it is cleared.
    detail = trimmed(r ? pq().PQresultErrorMessage(r) : pq().PQerrorMessage(c));
    if (detail.empty()) detail = trimmed(pq().PQerrorMessage(c));
    reason = pq().PQstatus(c) == CONNECTION_OK ? std::string_view{} : std::string_view(kLost);
    pq().PQclear(r);
    return StorageError;
  };
  PGresult* b = pq().PQexec(c, "BEGIN");
  if (pq().PQresultStatus(b) != PGRES_COMMAND_OK) return fail(b);
  pq().PQclear(b);
  for (ServerWrite& w : writes) {
    auto* s = static_cast<PgStorage*>(w.storage);
    if (int code = s->unitWrite(c, w)) {
      // The text is read from the storage because unitWrite() records its failures there. A
      // refusal such as FileLocked sets no text, so the standard one for the code is used.
      detail = s->errorDetail();
      reason = s->errorReason();
      if (detail.empty()) detail = standardErrorText(code);
      pq().PQclear(pq().PQexec(c, "ROLLBACK"));
      return code;
    }
  }
  // The records a put or delete changes must still be held by their storages'
  // sessions: a session the server ended took its holds with it, and another
  // station may have held and changed those records since.
  std::string pids = "{", k1s = "{", k2s = "{";
  for (const ServerWrite& w : writes) {
    if (w.op == ServerWrite::Op::Add) continue;
    std::string pid, k1, k2;
    static_cast<PgStorage*>(w.storage)->holdKeys(w.recordNumber, pid, k1, k2);
    const bool first = pids.size() == 1;
    pids += (first ? "" : ",") + pid;
    k1s += (first ? "" : ",") + k1;
    k2s += (first ? "" : ",") + k2;
  }
  if (pids.size() > 1) {
    const std::string lists[] = {pids + "}", k1s + "}", k2s + "}"};
    const char* vals[] = {lists[0].c_str(), lists[1].c_str(), lists[2].c_str()};
    // pg_locks shows a two-key advisory lock with objsubid 2 and the keys as unsigned oids, so
    // negative keys are masked: -5 becomes 4294967291. The query counts the holds that are not
    // there. It runs after the writes, whose row locks keep other stations from changing those
    // records between this check and the COMMIT.
    PGresult* h = pq().PQexecParams(
        c,
        "SELECT count(*) FROM unnest($1::int[], $2::int[], $3::int[]) AS h(pid, k1, k2) WHERE NOT EXISTS "
        "(SELECT 1 FROM pg_locks l WHERE l.locktype = 'advisory' AND l.pid = h.pid AND l.granted "
        "AND l.mode = 'ExclusiveLock' AND l.objsubid = 2 AND l.classid = (h.k1::bigint & 4294967295)::oid "
        "AND l.objid = (h.k2::bigint & 4294967295)::oid)",
        3, nullptr, vals, nullptr, nullptr, 0);
    if (pq().PQresultStatus(h) != PGRES_TUPLES_OK) {
      const int code = fail(h);
      pq().PQclear(pq().PQexec(c, "ROLLBACK"));
      return code;
    }
    const bool lost = std::strcmp(pq().PQgetvalue(h, 0, 0), "0") != 0;
    pq().PQclear(h);
    if (lost) {
      pq().PQclear(pq().PQexec(c, "ROLLBACK"));
      detail = "the unit's holds ended with their station's server session";
      reason = kLost;
      return StorageError;
    }
  }
  PGresult* e = pq().PQexec(c, "COMMIT");
  if (pq().PQresultStatus(e) != PGRES_COMMAND_OK) return fail(e);
  // COMMIT of a transaction that had failed is answered with success and the word ROLLBACK, so the
  // status alone does not prove that the unit was stored.
  const bool rolledBack = std::strcmp(pq().PQcmdStatus(e), "ROLLBACK") == 0;
  pq().PQclear(e);
  if (rolledBack) {
    detail = "the server rolled the unit back";
    return StorageError;
  }
  return 0;
}

namespace {

bool tryClaim(PGconn* c, const FileDef& def, const ServerPlace& place, int64_t recno) {
  // The suffix gives claims a first key different from the file's, so they do not meet the record
  // locks of stations at work in the same file.
  const std::string k1 = std::to_string(fileKey(place.schema, def.name + "/claims")), k2 = recordKey(recno);
  const char* vals[] = {k1.c_str(), k2.c_str()};
  PGresult* r = pq().PQexecParams(c, "SELECT pg_try_advisory_lock($1::int4, $2::int4)", 2, nullptr, vals, nullptr,
                             nullptr, 0);
  const bool got = pq().PQresultStatus(r) == PGRES_TUPLES_OK && pq().PQgetvalue(r, 0, 0)[0] == 't';
  pq().PQclear(r);
  return got;
}

}  // namespace

// The claim is the connection itself: its session holds the lock, which therefore also ends if the
// program dies. Null means that another session has the claim or that the server could not be
// reached.
void* pgClaim(const FileDef& def, const ServerPlace& place, int64_t recordNumber) {
  std::string error;
  PGconn* c = place.problem.empty() ? connectTo(place.url, error) : nullptr;
  if (!c) return nullptr;
  if (!tryClaim(c, def, place, recordNumber)) {
    pq().PQfinish(c);
    return nullptr;
  }
  return c;
}

void pgReleaseClaim(void* claim) {
  if (claim) pq().PQfinish(static_cast<PGconn*>(claim));
}

// Finds out by trying to take the claim on a fresh session. A claim of this same program counts as
// elsewhere too, being another session's. When the server cannot be reached the answer is true, so
// that the record is treated as taken.
bool pgClaimedElsewhere(const FileDef& def, const ServerPlace& place, int64_t recordNumber) {
  std::string error;
  PGconn* c = place.problem.empty() ? connectTo(place.url, error) : nullptr;
  if (!c) return true;
  const bool free = tryClaim(c, def, place, recordNumber);
  pq().PQfinish(c);   // gives back what it took
  return !free;
}

// False has two meanings: with `error` empty the table is not there, otherwise it could not be
// found out.
bool pgTableExists(const FileDef& def, const ServerPlace& place, std::string& error) {
  error.clear();
  if (!place.problem.empty()) {
    error = place.problem;
    return false;
  }
  PGconn* c = connectTo(place.url, error);
  if (!c) return false;
  const std::string name = ident(place.schema) + "." + ident(def.name);
  const char* vals[] = {name.c_str()};
  PGresult* r = pq().PQexecParams(c, "SELECT to_regclass($1) IS NOT NULL", 1, nullptr, vals, nullptr, nullptr, 0);
  const bool ok = pq().PQresultStatus(r) == PGRES_TUPLES_OK;
  const bool exists = ok && pq().PQgetvalue(r, 0, 0)[0] == 't';
  if (!ok) error = trimmed(pq().PQresultErrorMessage(r));
  pq().PQclear(r);
  pq().PQfinish(c);
  return exists;
}

namespace {

// How check tells a result column's values apart, by the column type's OID.
PgStoredValue::Kind storedKind(Oid type) {
  switch (type) {
    case 25: case 1042: case 1043: case 19: return PgStoredValue::Kind::Text;   // text, char, varchar, name
    case 20: case 21: case 23: return PgStoredValue::Kind::Integer;             // bigint, smallint, integer
    case 700: case 701: case 1700: return PgStoredValue::Kind::Real;            // real, double, numeric
    default: return PgStoredValue::Kind::Other;
  }
}

}  // namespace

// Returns the error text, empty on success, and hands each record to `row` in order of record
// number.
std::string pgCheckTable(const FileDef& def, const ServerPlace& place, const std::vector<std::string>& columns,
                         PgCheck& out, const std::function<void(int64_t, const std::vector<PgStoredValue>&)>& row) {
  out = PgCheck();
  if (!place.problem.empty()) return place.problem;
  std::string error;
  PGconn* c = connectTo(place.url, error);
  if (!c) return error;
  const std::string table = ident(place.schema) + "." + ident(def.name);
  // Runs a statement of the check; false (with `error`, the first one kept) when it fails.
  auto run = [&](const std::string& sql, Result& r, const std::vector<std::string>& params = {}) {
    std::vector<const char*> vals;
    for (const std::string& v : params) vals.push_back(v.c_str());
    // Assigning frees the result before it, so that pointers and views into `r` end with the next
    // run.
    r = Result(pq().PQexecParams(c, sql.c_str(), static_cast<int>(vals.size()), nullptr, vals.data(), nullptr,
                                 nullptr, 0));
    if (r.ok()) return true;
    if (error.empty()) error = trimmed(r.r ? pq().PQresultErrorMessage(r.r) : pq().PQerrorMessage(c));
    return false;
  };
  auto finish = [&]() {
    pq().PQclear(pq().PQexec(c, "ROLLBACK"));   // read only: nothing to keep
    pq().PQfinish(c);
    return error;
  };
  Result r;
  // One snapshot for the whole check, so that the count, the kept count and the rows agree with
  // each other while stations go on writing.
  if (!run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", r)) return finish();
  if (!run("SELECT count(*) FROM " + table, r)) return finish();
  out.counted = std::strtoll(r.at(0, 0), nullptr, 10);
  // A missing count table is no failure of the check: the open reports it.
  if (!run("SAVEPOINT counted", r)) return finish();
  // A failed statement spoils the whole transaction; going back to the savepoint makes it usable
  // again. The error text is emptied because finish() would otherwise return it as the check's
  // result.
  if (run("SELECT n FROM " + ident(place.schema) + "." + ident(def.name + "_RECORDS"), r)) {
    if (r.rows() > 0) out.kept = std::strtoll(r.at(0, 0), nullptr, 10);
  } else {
    error.clear();
    if (!run("ROLLBACK TO SAVEPOINT counted", r)) return finish();
  }
  if (!run("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass($1) AND attnum > 0 AND NOT attisdropped",
           r, {table}))
    return finish();
  std::vector<std::string> has;
  for (int i = 0; i < r.rows(); ++i) has.emplace_back(r.at(i, 0));
  std::string select = "SELECT \"RECNO\"";
  for (const std::string& col : columns) {
    // A column the table lacks is marked false and left out of the SELECT. `row` therefore gets
    // values for the present columns only, in the order of `columns`.
    out.present.push_back(std::find(has.begin(), has.end(), col) != has.end());
    if (out.present.back()) select += ", " + ident(col);
  }
  // A cursor, so that a large table is read a batch at a time.
  if (!run("DECLARE check_rows NO SCROLL CURSOR FOR " + select + " FROM " + table + " ORDER BY \"RECNO\"", r))
    return finish();
  std::vector<PgStoredValue> values;
  for (;;) {
    if (!run("FETCH " + std::to_string(kLargestBatch) + " FROM check_rows", r)) return finish();
    const int n = r.rows(), width = pq().PQnfields(r.r);
    for (int i = 0; i < n; ++i) {
      values.assign(static_cast<size_t>(width - 1), PgStoredValue{});
      for (int k = 1; k < width; ++k) {
        // A NULL leaves the default PgStoredValue in its place, so that the positions of the
        // others do not shift.
        if (pq().PQgetisnull(r.r, i, k)) continue;
        // The text is a view into the fetched batch and must be copied by `row` if it is to be
        // kept.
        values[static_cast<size_t>(k - 1)] = {storedKind(pq().PQftype(r.r, k)),
                                              std::string_view(r.at(i, k), static_cast<size_t>(r.len(i, k)))};
      }
      row(std::strtoll(r.at(i, 0), nullptr, 10), values);
    }
    // A short batch is the last one. When the rows divide evenly by the batch size, one more FETCH
    // returns none and ends the loop.
    if (n < kLargestBatch) break;
  }
  return finish();
}

namespace {

// A value in COPY's text form: backslash, tab, newline and carriage return escaped.
void copyText(const std::string& v, std::string& line) {
  // A backslash is doubled, so a value \N goes out as \\N and is not read as COPY's sign for NULL.
  // The tab and newline would otherwise end the column or the line.
  for (char ch : v) {
    switch (ch) {
      case '\\': line += "\\\\"; break;
      case '\t': line += "\\t"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      default: line += ch;
    }
  }
}

}  // namespace

// Loads all files in one transaction, so after an error the server keeps none of them. `rows`
// counts the lines sent so far and tells how much was stored only when the returned text is empty.
std::string pgLoadCompany(const ServerPlace& place, std::vector<PgLoadFile>& files, int64_t& rows) {
  rows = 0;
  std::string error;
  if (!place.problem.empty()) return place.problem;
  PGconn* c = connectTo(place.url, error);
  if (!c) return error;
  auto sqlError = [&](PGresult* r) {
    std::string e = trimmed(r ? pq().PQresultErrorMessage(r) : pq().PQerrorMessage(c));
    if (e.empty()) e = trimmed(pq().PQerrorMessage(c));
    pq().PQclear(r);
    return e;
  };
  auto exec = [&](const std::string& sql) -> std::string {
    PGresult* r = pq().PQexec(c, sql.c_str());
    const ExecStatusType st = pq().PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) return sqlError(r);
    pq().PQclear(r);
    return {};
  };
  auto finish = [&](std::string e) {
    // The connection is gone after this, so each exit from the load passes through here exactly
    // once.
    if (!e.empty()) pq().PQclear(pq().PQexec(c, "ROLLBACK"));
    pq().PQfinish(c);
    return e;
  };
  if (!(error = exec("BEGIN")).empty()) return finish(error);
  if (!(error = exec("CREATE SCHEMA IF NOT EXISTS " + ident(place.schema))).empty()) return finish(error);
  for (PgLoadFile& lf : files) {
    const FileDef& def = *lf.def;
    // Used only for its statements and never opened, so that a loaded table has the same
    // definition, key comments included, as one made by create().
    PgStorage model(def, place);
    const std::vector<std::string>& schema = model.schema();
    const std::string table = ident(place.schema) + "." + ident(def.name);
    // No station may have it open while it is replaced (the open-mode key, for the transaction).
    const std::string lock = "SELECT pg_try_advisory_xact_lock(" + std::to_string(fileKey(place.schema, def.name)) + ", 0)";
    PGresult* l = pq().PQexec(c, lock.c_str());
    if (pq().PQresultStatus(l) != PGRES_TUPLES_OK) return finish(sqlError(l));
    const bool free = pq().PQgetvalue(l, 0, 0)[0] == 't';
    pq().PQclear(l);
    // The lock belongs to the transaction, so stations cannot open the file until the load has
    // been committed or undone.
    if (!free) return finish(def.name + " is open at a station");
    PGresult* x = pq().PQexec(c, ("SELECT to_regclass(" + literal(table) + ") IS NOT NULL").c_str());
    if (pq().PQresultStatus(x) != PGRES_TUPLES_OK) return finish(sqlError(x));
    const bool exists = pq().PQgetvalue(x, 0, 0)[0] == 't';
    pq().PQclear(x);
    bool hasRecords = false;
    if (exists) {
      PGresult* n = pq().PQexec(c, ("SELECT EXISTS (SELECT 1 FROM " + table + ")").c_str());
      if (pq().PQresultStatus(n) != PGRES_TUPLES_OK) return finish(sqlError(n));
      hasRecords = pq().PQgetvalue(n, 0, 0)[0] == 't';
      pq().PQclear(n);
    }
    // Only a table without records is replaced.
    if (hasRecords) return finish(def.name + " holds records on the server already");
    if (!(error = exec("DROP TABLE IF EXISTS " + table + ", " + ident(place.schema) + "." +
                       ident(def.name + "_RECORDS") + " CASCADE")).empty())
      return finish(error);
    // The keys' indexes are made after the copy, each in one sorted pass (faster
    // than entry by entry, and packed full): a repeated unique value fails the
    // load there.
    std::vector<std::string> keys;
    for (const std::string& sql : schema) {
      // Tells the key statements apart by how they begin, so the wording of the constructor's
      // CREATE INDEX and COMMENT ON INDEX texts matters here. The order among them is kept: an
      // index must exist before its comment.
      const bool key = sql.rfind("CREATE INDEX", 0) == 0 || sql.rfind("CREATE UNIQUE INDEX", 0) == 0 ||
                       sql.rfind("COMMENT ON INDEX", 0) == 0;
      if (key) keys.push_back(sql);
      else if (!(error = exec(sql)).empty()) return finish(error);
    }
    std::string cols = "\"RECNO\"";
    for (const FieldDef& f : def.fields)
      if (f.type != FieldType::Group) cols += "," + ident(f.name);
    for (const SideColumnDef& sc : def.sideColumns) cols += "," + ident(sc.name);
    // The column list must have the order in which the lines below are built: the record number,
    // the stored fields without the groups, then the side columns.
    PGresult* cp = pq().PQexec(c, ("COPY " + table + " (" + cols + ") FROM STDIN").c_str());
    if (pq().PQresultStatus(cp) != PGRES_COPY_IN) return finish(sqlError(cp));
    pq().PQclear(cp);
    PgLoadRow row;
    std::string line;
    std::string copyError;
    while (lf.next(row)) {
      line = std::to_string(row.recordNumber);
      for (size_t i = 0; i < def.fields.size(); ++i) {
        if (def.fields[i].type == FieldType::Group) continue;
        line += '\t';
        copyText(fieldText(*row.record, static_cast<int>(i), false), line);
      }
      for (size_t i = 0; i < def.sideColumns.size(); ++i) {
        line += '\t';
        // A row may bring fewer side values than the table has columns; the rest are empty,
        // written as 0 for an integer column, which would refuse an empty text.
        const std::string v = i < row.side.size() ? row.side[i] : "";
        copyText(def.sideColumns[i].integer && v.empty() ? "0" : v, line);
      }
      line += '\n';
      if (pq().PQputCopyData(c, line.data(), static_cast<int>(line.size())) != 1) {
        copyError = trimmed(pq().PQerrorMessage(c));
        break;
      }
      ++rows;
    }
    if (copyError.empty() && lf.error) copyError = lf.error();
    // With a text instead of null the server is told to fail the COPY, so that an error in the
    // source cannot pass for the end of the data.
    pq().PQputCopyEnd(c, copyError.empty() ? nullptr : copyError.c_str());
    PGresult* done = pq().PQgetResult(c);
    if (pq().PQresultStatus(done) != PGRES_COMMAND_OK) {
      // The results are read until null because the connection takes no new command before that,
      // and finish() has a ROLLBACK to send. The source's own error is preferred to the server's,
      // which only repeats that the copy was broken off.
      std::string e = sqlError(done);
      while (PGresult* more = pq().PQgetResult(c)) pq().PQclear(more);
      return finish(copyError.empty() ? def.name + ": " + e : copyError);
    }
    pq().PQclear(done);
    while (PGresult* more = pq().PQgetResult(c)) pq().PQclear(more);
    for (const std::string& sql : keys)
      if (!(error = exec(sql)).empty()) return finish(def.name + ": " + error);
    // The count, and new record numbers after the highest copied.
    if (!(error = exec("UPDATE " + ident(place.schema) + "." + ident(def.name + "_RECORDS") +
                       " SET n = (SELECT count(*) FROM " + table + ")")).empty())
      return finish(error);
    // The last argument, false, means that the number given is itself the next to be handed out:
    // after a highest record of 120 the next is 121, and in an empty table it is 1. COPY with its
    // own numbers does not move the sequence.
    if (!(error = exec("SELECT setval(pg_get_serial_sequence(" + literal(table) + ", 'RECNO'), "
                       "coalesce((SELECT max(\"RECNO\") FROM " + table + "), 0) + 1, false)")).empty())
      return finish(error);
  }
  if (!(error = exec(kDurableCommit)).empty() || !(error = exec("COMMIT")).empty()) return finish(error);
  // Only after the COMMIT, for each file in turn.
  for (const PgLoadFile& lf : files) vacuumAfterLoad(c, ident(place.schema) + "." + ident(lf.def->name));
  return finish({});
}

}  // namespace rt
