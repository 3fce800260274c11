/*
 * Turns record fields and SQLite columns into one another by way of Value, and supplies quoted SQL
 * and failure reasons. Going in, storedValue() reads a field from the record buffer and bind()
 * hands the result to a statement; recordRow() does the first step for a whole record. Coming out,
 * column() or exact() fills a Value from the statement's current row. Nothing is kept between
 * calls.
 */
#include "runtime/sqlite_values.h"

#include "runtime/cp437.h"
#include "runtime/errors.h"

namespace rt::sqlite {
namespace {

// Doubling the quote is the whole escape, as SQLite gives a backslash no meaning: O'Hara between
// single quotes becomes 'O''Hara'.
std::string quoted(std::string_view s, char quote) {
  std::string q(1, quote);
  for (char c : s) {
    if (c == quote) q += quote;
    q += c;
  }
  return q + quote;
}

}  // namespace

std::string_view reason(int rc, int systemErrno) {
  // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE, 778, gives 10,
  // SQLITE_IOERR.
  switch (rc & 0xFF) {
    case SQLITE_FULL: return "DISK FULL";
    case SQLITE_IOERR:
      // Needs the full code, since the mask has already reduced it to a plain I/O error.
      if (rc == SQLITE_IOERR_NOMEM) return "OUT OF MEMORY";
      if (std::string_view r = systemErrorReason(systemErrno); !r.empty()) return r;
      return "DISK ERROR";
    case SQLITE_CORRUPT: case SQLITE_NOTADB: return "FILE DAMAGED";
    case SQLITE_BUSY: case SQLITE_LOCKED: case SQLITE_PROTOCOL: return "FILE BUSY";
    case SQLITE_CANTOPEN: return "CANNOT OPEN FILE";
    case SQLITE_NOMEM: return "OUT OF MEMORY";
    default: return {};
  }
}

std::string_view reason(sqlite3* db) {
  // sqlite3_open() leaves a null handle when it cannot allocate one.
  if (!db) return "OUT OF MEMORY";
  return reason(sqlite3_extended_errcode(db), sqlite3_system_errno(db));
}

std::string name(std::string_view n) { return quoted(n, '"'); }
std::string text(std::string_view s) { return quoted(s, '\''); }

void bind(sqlite3_stmt* st, int at, const Value& v) {
  switch (v.type) {
    case Value::Int: sqlite3_bind_int64(st, at, v.i); break;
    case Value::Real: sqlite3_bind_double(st, at, v.d); break;
    case Value::Text:
      // SQLITE_STATIC makes SQLite keep the pointer without copying, so `v` must outlive the
      // binding unchanged.
      sqlite3_bind_text(st, at, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC);
      break;
    case Value::Blob:
      sqlite3_bind_blob(st, at, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC);
      break;
    case Value::Null: sqlite3_bind_null(st, at); break;
  }
}

// Sets the type and the one member that goes with it; the others keep what a reused Value held
// before.
void column(sqlite3_stmt* st, int col, Value& v) {
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: v.type = Value::Int; v.i = sqlite3_column_int64(st, col); break;
    case SQLITE_FLOAT: v.type = Value::Real; v.d = sqlite3_column_double(st, col); break;
    case SQLITE_BLOB: {
      v.type = Value::Blob;
      const void* p = sqlite3_column_blob(st, col);
      v.s.assign(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st, col)));
      break;
    }
    case SQLITE_NULL: v.type = Value::Int; v.i = 0; break;
    default: {
      v.type = Value::Text;
      // Fetched before the byte count, so that the count is that of the UTF-8 form.
      const unsigned char* p = sqlite3_column_text(st, col);
      v.s.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st, col)));
    }
  }
}

Value exact(sqlite3_stmt* st, int col) {
  Value v;
  if (sqlite3_column_type(st, col) == SQLITE_NULL) v.type = Value::Null;
  else column(st, col, v);
  return v;
}

bool same(const Value& a, const Value& b) {
  const bool aNum = a.type == Value::Int || a.type == Value::Real;
  const bool bNum = b.type == Value::Int || b.type == Value::Real;
  if (aNum && bNum) {
    // Compared as integers, because a double cannot tell 2^53 from 2^53 + 1.
    if (a.type == Value::Int && b.type == Value::Int) return a.i == b.i;
    const double x = a.type == Value::Int ? static_cast<double>(a.i) : a.d;
    const double y = b.type == Value::Int ? static_cast<double>(b.i) : b.d;
    return x == y;
  }
  if (a.type != b.type) return false;
  return a.type == Value::Null || a.s == b.s;
}

bool isAscii(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  return true;
}

void storageText(std::string_view bytes, std::string& out) {
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  // Bytes below 0x80 are the same in UTF-8, so plain text skips the conversion. An all-blank field
  // arrives here empty and is stored as ''.
  if (isAscii(bytes.data(), bytes.size())) out.assign(bytes);
  else out = cp437::toStorageUtf8(bytes);
}

void storedValue(const Record& r, int field, Value& v) {
  const FieldDef& f = r.def().fields[field];
  switch (f.type) {
    case FieldType::String:
      v.type = Value::Text;
      storageText(std::string_view(reinterpret_cast<const char*>(r.data() + f.offset),
                                   static_cast<size_t>(f.size)),
                  v.s);
      break;
    case FieldType::Real: v.type = Value::Real; v.d = r.getReal(field); break;
    default: v.type = Value::Int; v.i = r.getInt(field); break;
  }
}

Row recordRow(const FileDef& def, const Record& r) {
  Row row;
  for (size_t i = 0; i < def.fields.size(); ++i) {
    // Skipped groups leave no gap, so an index into the row is not a field number once a GROUP has
    // come before it.
    if (def.fields[i].type == FieldType::Group) continue;
    Value v;
    storedValue(r, static_cast<int>(i), v);
    row.emplace_back(def.fields[i].name, std::move(v));
  }
  return row;
}

}  // namespace rt::sqlite
