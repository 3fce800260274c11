// Values as the SQLite storage family binds and reads them: the record files'
// storage (sqlite_storage.cpp) and the unit journal (unit_journal.cpp) share
// these, so a record is turned into column values in one way only.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/file_def.h"
#include "runtime/record.h"

namespace rt::sqlite {

// The run time's reason for a failure's SQLite result code (errors.h: "DISK
// FULL" ...), "" for none; the system's error number tells a full disk among the
// I/O errors.
std::string_view reason(int rc, int systemErrno);
// The reason for the last failure of `db`.
std::string_view reason(sqlite3* db);

// `name` as an SQL identifier and `s` as an SQL string literal (quotes doubled).
std::string name(std::string_view name);
std::string text(std::string_view s);

// One column value. Null is kept apart only where exactness matters (exact()).
struct Value {
  enum Type : uint8_t { Int, Real, Text, Blob, Null } type = Int;
  int64_t i = 0;
  double d = 0;
  std::string s;
};

void bind(sqlite3_stmt* st, int at, const Value& v);
// A column of the current row; NULL reads as the integer 0 (what a record field
// makes of it).
void column(sqlite3_stmt* st, int col, Value& v);
// A column of the current row exactly as stored, NULL as Null.
Value exact(sqlite3_stmt* st, int col);
// Equal as SQLite compares them: numbers by value (3 equals 3.0), text and
// blobs byte for byte, Null only to Null.
bool same(const Value& a, const Value& b);

bool isAscii(const char* p, size_t n);
// Code page 437 text as stored: trailing blanks removed, UTF-8.
void storageText(std::string_view bytes, std::string& out);

// One field of a record (not a GROUP) as its column stores it.
void storedValue(const Record& r, int field, Value& v);
// A record as its table stores it: (column, value) for every field that is not
// a GROUP, in layout order.
using Row = std::vector<std::pair<std::string, Value>>;
Row recordRow(const FileDef& def, const Record& r);

}  // namespace rt::sqlite
