// The SQLite C library as the benchmarks' peer of the record manager: it reads a
// data file's database doing the same work with the same settings, so that a
// ratio measures the record manager's own cost and nothing else:
//  - the same statement: one the storage itself prepares (rt::sqliteReadQueries),
//  - the same open flags and pragmas: read-write, no mutex, the map size of
//    rt::storageSettings() (mmap_size), the default page cache,
//  - every column of every row decoded into a record-sized buffer: text copied and
//    padded with blanks to its field's width, numbers read as integers or reals.
#pragma once
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_def.h"
#include "runtime/sqlite_storage.h"
#include "runtime/storage_settings.h"

namespace bench {

enum class StorageQuery {
  ForwardAll,   // every record the key holds, in key order (a SET and NEXT to the end)
  GetEqual,     // the first record with a key value (GET by key)
};

// The storage's statement of that kind on key `key` (its index is named in it).
inline std::string storageQuery(const rt::FileDef& def, int key, StorageQuery kind) {
  const std::string index = "INDEXED BY \"" + def.name + "_" + def.keys[static_cast<size_t>(key)].name + "\"";
  const std::string getTail = "ORDER BY \"RECNO\" LIMIT 1";
  for (const std::string& q : rt::sqliteReadQueries(def)) {
    if (q.find(index) == std::string::npos || q.rfind("SELECT \"RECNO\",", 0) != 0) continue;
    const bool get = q.size() > getTail.size() && q.compare(q.size() - getTail.size(), getTail.size(), getTail) == 0;
    if (kind == StorageQuery::GetEqual && get) return q;
    if (kind == StorageQuery::ForwardAll && q.find('?') == std::string::npos &&
        q.find("DESC") == std::string::npos)
      return q;
  }
  return {};
}

class SqlitePeer {
 public:
  SqlitePeer(const rt::FileDef& def, const std::string& path, const std::string& sql) : buf_(static_cast<size_t>(def.recordSize)) {
    for (const rt::FieldDef& f : def.fields)
      if (f.type != rt::FieldType::Group) fields_.push_back(&f);
    ints_.resize(fields_.size());
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) return;
    const std::string mmap = "PRAGMA mmap_size=" + std::to_string(rt::storageSettings().mapBytes);
    sqlite3_exec(db_, mmap.c_str(), nullptr, nullptr, nullptr);
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "peer: %s\n", sqlite3_errmsg(db_));
      st_ = nullptr;
    }
  }
  ~SqlitePeer() {
    sqlite3_finalize(st_);
    sqlite3_close(db_);
  }
  SqlitePeer(const SqlitePeer&) = delete;
  SqlitePeer& operator=(const SqlitePeer&) = delete;

  bool ok() const { return st_ != nullptr; }

  // Steps the statement to its end; the rows read.
  int64_t scan() {
    int64_t rows = 0;
    while (sqlite3_step(st_) == SQLITE_ROW) {
      decode();
      ++rows;
    }
    sqlite3_reset(st_);
    return rows;
  }

  // Binds the key value(s) with `bind(statement)`, steps once; true when a row came.
  template <class Bind>
  bool get(Bind bind) {
    bind(st_);
    const bool found = sqlite3_step(st_) == SQLITE_ROW;
    if (found) decode();
    sqlite3_reset(st_);
    return found;
  }

  int64_t checksum() const { return sum_; }   // of what was decoded, so none of it is skipped

 private:
  void decode() {
    for (size_t j = 0; j < fields_.size(); ++j) {
      const rt::FieldDef& f = *fields_[j];
      const int col = static_cast<int>(j) + 1;   // column 0 is RECNO
      if (f.type == rt::FieldType::String) {
        const auto* p = sqlite3_column_text(st_, col);
        const size_t len = static_cast<size_t>(sqlite3_column_bytes(st_, col));
        const size_t width = static_cast<size_t>(f.size), n = p ? std::min(len, width) : 0;
        if (n) std::memcpy(buf_.data() + f.offset, p, n);
        std::memset(buf_.data() + f.offset + n, ' ', width - n);
      } else if (f.type == rt::FieldType::Real) {
        ints_[j] = static_cast<int64_t>(sqlite3_column_double(st_, col));
      } else {
        ints_[j] = sqlite3_column_int64(st_, col);
      }
    }
    sum_ += sqlite3_column_int64(st_, 0) + ints_.back() + buf_[0];
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* st_ = nullptr;
  std::vector<const rt::FieldDef*> fields_;
  std::vector<unsigned char> buf_;
  std::vector<int64_t> ints_;
  int64_t sum_ = 0;
};

}  // namespace bench
