// zeph-data check: every data file, as the program and other programs rely on it.
//
// Per file: the database's own integrity check, the keys against the definition
// (as the program's open tests them, and which index is missing, different or
// extra), the record count kept in the count table against the records there
// are, and every stored value against its field (type, range, width, code page).
// Passwords in the clear are problems: USER_'s PASSWORD must be blank, and its
// PASSHASH column holds hashes only.
// Then, when VENDORS and ORDERAP are sound, the balances (check_balances.h):
// each vendor's VEN.DUE against its invoices, each payment against its invoice.
// Files are read only; nothing is repaired (the program rebuilds keys itself
// when it opens a file whose keys differ) but the balances with --repair. The
// one other change check makes comes first: units of work that a killed station
// left unfinished are finished (rolled forward or back, unit_journal.h), as any
// station's next open would.
#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "check_balances.h"
#include "commands.h"
#include "data/records_defs.h"
#include "field_text.h"
#include "invoice_duplicates.h"
#include "placeholders.h"
#include "progress.h"
#include "runtime/errors.h"
#include "runtime/password_hash.h"
#include "runtime/pg_storage.h"
#include "runtime/sqlite_storage.h"
#include "runtime/storage_place.h"
#include "runtime/unit_of_work.h"
#include "tool_files.h"

namespace {

constexpr int kMaxValueProblems = 5;   // shown per file; the rest are counted

class Db {
 public:
  explicit Db(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      error_ = db_ ? sqlite3_errmsg(db_) : "cannot open";
      return;
    }
    sqlite3_busy_timeout(db_, 5000);
  }
  ~Db() { sqlite3_close(db_); }
  sqlite3* get() const { return db_; }
  const std::string& error() const { return error_; }

  // Runs `sql`, calling `row` for each result row; empty on success, else the error.
  template <class F>
  std::string query(const std::string& sql, F row) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      return sqlite3_errmsg(db_);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
    std::string e = rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db_));
    sqlite3_finalize(st);
    return e;
  }

 private:
  sqlite3* db_ = nullptr;
  std::string error_;
};

std::string text(sqlite3_stmt* st, int col) {
  const unsigned char* t = sqlite3_column_text(st, col);
  return t ? std::string(reinterpret_cast<const char*>(t),
                         static_cast<size_t>(sqlite3_column_bytes(st, col)))
           : std::string();
}

std::string quotedName(const std::string& n) { return "\"" + n + "\""; }

// The index names the definition asks for, with their SQL, from the statements
// the storage itself creates the file with.
std::map<std::string, std::string> expectedIndexes(const rt::FileDef& def) {
  std::map<std::string, std::string> out;
  for (const std::string& sql : rt::sqliteSchema(def)) {
    size_t at = sql.find("INDEX ");
    if (sql.compare(0, 7, "CREATE ") != 0 || at == std::string::npos || at > 20) continue;
    size_t start = at + 6;
    if (sql.compare(start, 14, "IF NOT EXISTS ") == 0) start += 14;
    size_t end = sql.find(" ON ", start);
    std::string name = sql.substr(start, end - start);
    if (name.size() > 1 && name.front() == '"') name = name.substr(1, name.size() - 2);
    out[name] = sql;
  }
  return out;
}

// A stored value as the database holds it: its kind, its text form and, for a
// whole number, the number. Values from local files and from the server are
// tested by the same rules below.
struct Stored {
  enum Kind { Null, Text, Integer, Real, Other };
  Kind kind = Null;
  std::string_view text;
  int64_t integer = 0;
};

Stored sqliteValue(sqlite3_stmt* st, int col) {
  Stored v;
  switch (sqlite3_column_type(st, col)) {   // before the text, which may convert the value
    case SQLITE_TEXT: v.kind = Stored::Text; break;
    case SQLITE_INTEGER: v.kind = Stored::Integer, v.integer = sqlite3_column_int64(st, col); break;
    case SQLITE_FLOAT: v.kind = Stored::Real; break;
    case SQLITE_NULL: v.kind = Stored::Null; break;
    default: v.kind = Stored::Other;
  }
  if (const unsigned char* t = sqlite3_column_text(st, col))
    v.text = std::string_view(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, col)));
  return v;
}

Stored serverValue(const rt::PgStoredValue& p) {
  Stored v;
  v.text = p.text;
  switch (p.kind) {
    case rt::PgStoredValue::Kind::Null: v.kind = Stored::Null; break;
    case rt::PgStoredValue::Kind::Text: v.kind = Stored::Text; break;
    case rt::PgStoredValue::Kind::Real: v.kind = Stored::Real; break;
    case rt::PgStoredValue::Kind::Other: v.kind = Stored::Other; break;
    case rt::PgStoredValue::Kind::Integer: {
      auto [end, ec] = std::from_chars(p.text.data(), p.text.data() + p.text.size(), v.integer);
      v.kind = ec == std::errc() && end == p.text.data() + p.text.size() ? Stored::Integer : Stored::Other;
    }
  }
  return v;
}

// Why a stored value does not fit its field, or empty. `scratch` is a buffer of the
// file's layout; text is tried in it as an import would take it.
std::string valueProblem(const rt::FieldDef& f, int field, const Stored& v, rt::Record& scratch) {
  if (f.type == rt::FieldType::String) {
    if (v.kind != Stored::Text) return "holds a number, not text";
    return fieldtext::checkStored(scratch, field, v.text);
  }
  if (f.type == rt::FieldType::Real)
    return v.kind == Stored::Real || v.kind == Stored::Integer ? std::string() : "is not a number";
  if (v.kind != Stored::Integer) return "is not a whole number (" + std::string(v.text) + ")";
  int64_t lo, hi;
  switch (f.type) {
    case rt::FieldType::Byte: lo = 0, hi = 255; break;
    case rt::FieldType::Short: lo = -32768, hi = 32767; break;
    case rt::FieldType::Long:
      lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
      break;
    default: {
      hi = 1;
      for (int i = 0; i < f.digits + f.decimals && i < 18; ++i) hi *= 10;
      hi -= 1;
      lo = -hi;
    }
  }
  if (v.integer < lo || v.integer > hi) return std::to_string(v.integer) + " does not fit " + rt::typeName(f);
  return {};
}

// A secret field (USER_'s PASSWORD) must be blank: anything there is a password in
// the clear, written by another program.
std::string secretProblem(const Stored& v) {
  if (v.kind == Stored::Text && v.text.empty()) return {};
  return "a password in the clear (zeph-data user passwd sets a new one and keeps only its hash)";
}

// The password hash column holds hashes only (or nothing): a password typed there
// would be kept in the clear and would match nothing.
std::string sideProblem(const rt::SideColumnDef& c, const Stored& v) {
  if (c.integer)
    return v.kind == Stored::Integer ? std::string() : "is not a whole number (" + std::string(v.text) + ")";
  if (v.kind != Stored::Text) return "holds a number, not text";
  if (c.name != data::userDef().sideColumns[data::side::UserPassHash].name) return {};
  return v.text.empty() || rt::looksLikePasswordHash(std::string(v.text))
             ? std::string()
             : "holds no password hash (a password in the clear?); zeph-data user passwd sets a new one";
}

struct FileResult {
  std::vector<std::string> problems;
  std::vector<std::string> notes;
  int64_t records = -1;
};

// A column of a file's table: a field (not a GROUP) or a side column.
struct Column {
  std::string name;
  int field = -1;
  const rt::SideColumnDef* side = nullptr;
};

std::vector<Column> columnsOf(const rt::FileDef& def) {
  std::vector<Column> out;
  for (size_t i = 0; i < def.fields.size(); ++i)
    if (def.fields[i].type != rt::FieldType::Group) out.push_back({def.fields[i].name, static_cast<int>(i), nullptr});
  for (const rt::SideColumnDef& c : def.sideColumns) out.push_back({c.name, -1, &c});
  return out;
}

// Every stored value of a file against its column, a record at a time in record
// order; the first few problems are told, the rest counted.
class ValueCheck {
 public:
  ValueCheck(const rt::FileDef& def, std::vector<Column> columns, Progress& progress, FileResult& r)
      : def_(def), columns_(std::move(columns)), scratch_(def), progress_(progress), r_(r) {}
  const std::vector<Column>& columns() const { return columns_; }

  void row(int64_t recno, const std::vector<Stored>& values) {
    for (size_t c = 0; c < columns_.size(); ++c) {
      const Column& col = columns_[c];
      const std::string why = col.side ? sideProblem(*col.side, values[c])
                              : def_.fields[col.field].role == rt::FieldRole::Secret
                                  ? secretProblem(values[c])
                                  : valueProblem(def_.fields[col.field], col.field, values[c], scratch_);
      if (why.empty()) continue;
      if (++bad_ <= kMaxValueProblems)
        r_.problems.push_back("record " + std::to_string(recno) + ", " + (col.side ? "column " : "field ") +
                              col.name + ": " + why);
    }
    if (++rows_ % 4096 == 0) progress_.update("Checking " + def_.name, rows_, r_.records);
  }
  void finish() {
    if (bad_ > kMaxValueProblems)
      r_.problems.push_back(std::to_string(bad_ - kMaxValueProblems) + " more values do not fit");
  }

 private:
  const rt::FileDef& def_;
  std::vector<Column> columns_;
  rt::Record scratch_;
  Progress& progress_;
  FileResult& r_;
  int64_t bad_ = 0, rows_ = 0;
};

void checkValues(const rt::FileDef& def, Db& db, Progress& progress, FileResult& r) {
  // Side columns the file has (a missing one is a key problem, reported there).
  std::set<std::string> present;
  db.query("SELECT name FROM pragma_table_info('" + def.name + "')",
           [&](sqlite3_stmt* st) { present.insert(text(st, 0)); });
  std::vector<Column> columns;
  for (Column& c : columnsOf(def))
    if (!c.side || present.count(c.name)) columns.push_back(std::move(c));
  std::string sql = "SELECT RECNO";
  for (const Column& c : columns) sql += ", " + quotedName(c.name);
  sql += " FROM " + quotedName(def.name) + " ORDER BY RECNO";
  ValueCheck check(def, std::move(columns), progress, r);
  std::vector<Stored> values(check.columns().size());
  std::string e = db.query(sql, [&](sqlite3_stmt* st) {
    for (size_t c = 0; c < values.size(); ++c) values[c] = sqliteValue(st, static_cast<int>(c) + 1);
    check.row(sqlite3_column_int64(st, 0), values);
  });
  if (!e.empty()) r.problems.push_back("cannot read the records: " + e);
  check.finish();
}

void checkKeys(const rt::FileDef& def, Db& db, FileResult& r) {
  ToolFile f(def);
  std::string openError = f.open(rt::OpenMode::Shared);
  bool keysDiffer = rt::errorCode() == rt::KeysMustBeRebuilt;
  if (!openError.empty() && !keysDiffer) {
    r.problems.push_back(openError);
    return;
  }
  std::map<std::string, std::string> expected = expectedIndexes(def), found;
  std::string e = db.query(
      "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = '" + def.name +
          "' AND sql IS NOT NULL",
      [&](sqlite3_stmt* st) { found[text(st, 0)] = text(st, 1); });
  if (!e.empty()) r.problems.push_back("cannot read the schema: " + e);
  for (const auto& [name, sql] : expected) {
    auto it = found.find(name);
    if (it == found.end()) r.problems.push_back("key index " + name + " is missing");
    else if (it->second != sql) r.problems.push_back("key index " + name + " differs from the definition");
  }
  for (const auto& [name, sql] : found)
    if (!expected.count(name)) r.problems.push_back("index " + name + " is not a key of " + def.name);
  if (keysDiffer && r.problems.empty())
    r.problems.push_back("the keys differ from the definition (" + lastError() + ")");
  if (openError.empty()) {
    int64_t n = f.file().records();
    if (rt::errorCode() == 0) r.records = n;
  }
}

void checkCount(const rt::FileDef& def, Db& db, FileResult& r) {
  int64_t counted = -1, kept = -1;
  std::string e = db.query("SELECT count(*) FROM " + quotedName(def.name),
                           [&](sqlite3_stmt* st) { counted = sqlite3_column_int64(st, 0); });
  if (e.empty())
    e = db.query("SELECT n FROM " + quotedName(def.name + "_RECORDS"),
                 [&](sqlite3_stmt* st) { kept = sqlite3_column_int64(st, 0); });
  if (!e.empty()) {
    r.problems.push_back("cannot count the records: " + e);
    return;
  }
  if (kept != counted)
    r.problems.push_back("the record count says " + std::to_string(kept) + " but there are " +
                         std::to_string(counted) + " records");
  r.records = counted;
}

// A file on the server: its keys as the program's open tests them, the count
// kept against the records, and the stored values against their fields, as
// with local files. The server keeps its own tables sound; there is no file
// integrity to check.
FileResult checkServerFile(const rt::FileDef& def, const rt::ServerPlace& place, Progress& progress) {
  FileResult r;
  {
    ToolFile f(def);
    std::string e = f.open(rt::OpenMode::Shared);
    if (!e.empty() && rt::errorCode() != rt::KeysMustBeRebuilt && rt::errorCode() != rt::AccessDenied) {
      r.problems.push_back(e);
      return r;
    }
    if (!e.empty()) r.problems.push_back(e);
  }
  const std::vector<Column> all = columnsOf(def);
  std::vector<std::string> names;
  for (const Column& c : all) names.push_back(c.name);
  FileResult values;   // the values' problems, told after the count's
  std::unique_ptr<ValueCheck> check;
  std::vector<Stored> stored;
  rt::PgCheck c;
  const std::string error = rt::pgCheckTable(def, place, names, c, [&](int64_t recno, const std::vector<rt::PgStoredValue>& row) {
    if (!check) {
      // Side columns the table lacks are a key problem, told by the open.
      std::vector<Column> columns;
      for (size_t i = 0; i < all.size(); ++i)
        if (c.present[i]) columns.push_back(all[i]);
      values.records = c.counted;
      check = std::make_unique<ValueCheck>(def, std::move(columns), progress, values);
    }
    stored.resize(row.size());
    for (size_t i = 0; i < row.size(); ++i) stored[i] = serverValue(row[i]);
    check->row(recno, stored);
  });
  if (!error.empty()) {
    r.problems.push_back("cannot read the table: " + error);
    return r;
  }
  if (c.kept >= 0 && c.kept != c.counted)
    r.problems.push_back("the record count says " + std::to_string(c.kept) + " but there are " +
                         std::to_string(c.counted) + " records");
  if (check) check->finish();
  for (std::string& p : values.problems) r.problems.push_back(std::move(p));
  r.records = c.counted;
  return r;
}

FileResult checkFile(const rt::FileDef& def, Progress& progress) {
  FileResult r;
  if (!dataFileExists(def)) {
    if (def.name == data::passDef().name)
      r.notes.push_back("none yet (the program creates it when it passes a logon on)");
    else if (data::isLogonFile(def))
      r.notes.push_back("not set up (zeph-data user add creates it; the logon needs it)");
    else if (def.base == rt::FileBase::CurrentDir)
      r.notes.push_back("not here (the program creates it in its current directory)");
    else if (def.creatable)
      r.notes.push_back("missing (the program creates it when it is needed)");
    else
      r.problems.push_back("missing, and the program cannot create it: run zeph-data init");
    return r;
  }
  if (def.base == rt::FileBase::DriveRoot)
    if (const rt::ServerPlace place = rt::serverPlace(); place.onServer()) return checkServerFile(def, place, progress);
  Db db(rt::resolvePath(def));
  if (!db.error().empty()) {
    r.problems.push_back("cannot open the database: " + db.error());
    return r;
  }
  progress.update("Checking the integrity of " + def.name, 0);
  std::vector<std::string> integrity;
  std::string e = db.query("PRAGMA integrity_check",
                           [&](sqlite3_stmt* st) { integrity.push_back(text(st, 0)); });
  if (!e.empty()) {
    r.problems.push_back("not a readable database: " + e);
    return r;
  }
  if (!(integrity.size() == 1 && integrity[0] == "ok"))
    for (const std::string& line : integrity) r.problems.push_back("integrity: " + line);
  checkKeys(def, db, r);
  checkCount(def, db, r);
  checkValues(def, db, progress, r);
  return r;
}

std::string padded(const std::string& name) {
  return name + std::string(name.size() < 9 ? 9 - name.size() : 1, ' ');
}

std::string plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Finishes the units of work left unfinished and says what it did; false when
// something is wrong with them.
bool checkUnits() {
  const bool begun = std::filesystem::exists(rt::unitJournalPath(rt::driveRoot()));
  const rt::UnitRecovery r = rt::recoverUnits();
  std::string head = padded("UNITS") + rt::kUnitJournal + ": ";
  std::vector<std::string> done;
  if (r.forward) done.push_back(plural(r.forward, "unfinished unit", "unfinished units") + " rolled forward");
  if (r.back) done.push_back(plural(r.back, "unfinished unit", "unfinished units") + " rolled back");
  if (r.left) done.push_back(plural(r.left, "unit", "units") + " left unfinished");
  if (!r.problems.empty()) {
    std::printf("%sPROBLEMS:\n", head.c_str());
    for (const std::string& p : r.problems) std::printf("    %s\n", p.c_str());
  } else if (done.empty()) {
    std::printf("%s%s\n", head.c_str(),
                begun ? "no unfinished unit" : "none (no unit of work was begun here)");
  } else {
    std::string line;
    for (const std::string& d : done) line += (line.empty() ? "" : ", ") + d;
    std::printf("%s%s\n", head.c_str(), line.c_str());
  }
  for (const std::string& n : r.notes) std::printf("    %s\n", n.c_str());
  return r.problems.empty();
}

// Stored invoices that import would refuse as duplicates: listed, not a problem
// (--allow-duplicate-invoices lets them in on purpose).
void listDuplicateInvoices() {
  constexpr size_t kShown = 20;
  const StoredDuplicates stored = storedDuplicateInvoices();
  if (stored.keysDiffer) {   // a problem of the file's, told already
    std::printf("    duplicate vendor invoices are looked for once the keys are rebuilt\n");
    return;
  }
  if (!stored.error.empty()) {
    std::printf("    cannot look for duplicate vendor invoices: %s\n", stored.error.c_str());
    return;
  }
  const std::vector<DuplicateInvoice>& dups = stored.found;
  if (dups.empty()) return;
  std::printf("    %zu vendor invoice number%s on more than one invoice:\n", dups.size(),
              dups.size() == 1 ? "" : "s");
  for (size_t i = 0; i < dups.size() && i < kShown; ++i) {
    std::string orders;
    for (int64_t o : dups[i].orders) orders += (orders.empty() ? "" : ", ") + std::to_string(o);
    std::printf("    vendor %s invoice %lld: orders %s\n", fieldtext::quoted(dups[i].vendor).c_str(),
                static_cast<long long>(dups[i].invoice), orders.c_str());
  }
  if (dups.size() > kShown) std::printf("    and %zu more\n", dups.size() - kShown);
}

// Payment placeholders stopped stations left: listed (a problem), or removed.
bool reportPlaceholders(bool remove) {
  const LeftPlaceholders p = leftPlaceholders(remove);
  std::string head = padded("PAYMENTP") + "placeholders: ";
  if (!p.error.empty()) {
    std::printf("%sPROBLEMS:\n    cannot look for them: %s\n", head.c_str(), p.error.c_str());
    return false;
  }
  std::string list;
  for (int64_t r : p.receipts) list += (list.empty() ? "" : ", ") + std::to_string(r);
  std::string open = p.open ? ", " + plural(p.open, "open on a station", "open on stations") : "";
  if (p.receipts.empty()) {
    std::printf("%snone left by stopped stations%s\n", head.c_str(), open.c_str());
    return true;
  }
  const int n = static_cast<int>(p.receipts.size());
  if (remove) {
    std::printf("%s%s left by stopped stations (receipts %s): %d removed%s\n", head.c_str(),
                plural(n, "placeholder", "placeholders").c_str(), list.c_str(), p.removed, open.c_str());
    return p.removed == n;
  }
  std::printf("%sPROBLEMS:\n    %s left by stopped stations (receipts %s); --remove-placeholders removes "
              "them%s\n",
              head.c_str(), plural(n, "placeholder", "placeholders").c_str(), list.c_str(), open.c_str());
  return false;
}

}  // namespace

int cmdCheck(const CommandLine& cl) {
  double wait = kRepairHoldWait;
  if (auto w = cl.option("wait")) {
    char* end = nullptr;
    wait = std::strtod(w->c_str(), &end);
    if (w->empty() || *end != '\0' || !(wait >= 0) || wait > 3600) {
      complain("--wait takes seconds from 0 to 3600, not " + fieldtext::quoted(*w));
      return kExitUsage;
    }
  }
  Progress progress;
  int bad = checkUnits() ? 0 : 1;
  bool balancesReadable = true;   // VENDORS and ORDERAP on file and sound
  for (const rt::FileDef* def : data::allFileDefs()) {
    FileResult r = checkFile(*def, progress);
    if (def == &data::vendorsDef() || def == &data::orderapDef() || def == &data::paymentpDef())
      balancesReadable = balancesReadable && r.problems.empty() && (r.records >= 0 || def == &data::paymentpDef());
    progress.finish();
    std::string head = padded(def->name) + shownPath(*def) + ": ";
    if (r.records >= 0) head += std::to_string(r.records) + (r.records == 1 ? " record, " : " records, ");
    if (!r.problems.empty()) {
      ++bad;
      std::printf("%sPROBLEMS:\n", head.c_str());
      for (const std::string& p : r.problems) std::printf("    %s\n", p.c_str());
    } else if (!r.notes.empty()) {
      std::printf("%s%s\n", head.c_str(), r.notes[0].c_str());
    } else {
      std::printf("%sok\n", head.c_str());
    }
    if (def == &data::orderapDef() && r.records > 0) listDuplicateInvoices();
  }
  if (!reportPlaceholders(cl.option("remove-placeholders").has_value())) ++bad;
  if (bad) std::printf("%d file%s with problems\n", bad, bad == 1 ? "" : "s");
  const int balances = balancesReadable ? checkBalances(cl.option("repair").has_value(), wait) : 0;
  if (balances) std::printf("%d balance or payment problem%s\n", balances, balances == 1 ? "" : "s");
  if (!bad && !balances) std::printf("All files are sound\n");
  return bad || balances ? kExitFailed : kExitOk;
}
