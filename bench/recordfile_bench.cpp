// Speed of the record-file manager on a file of its own (1,000,000 invoices by
// default; `recordfile_bench N` for another size), against peers in the same run:
//   next_scan   NEXT over every record in key order, against the sqlite3 tool
//               printing the same rows in the same order to /dev/null
//               (ratio = our time / sqlite3 time; target <= 1)
//   get_unique  GET by a unique key, against a raw prepared statement that binds,
//               steps and reads every column (ratio = our time / raw time;
//               target <= 1.5)
//   dup_seek    SET at (value, record number) inside 100,000 duplicates, then one
//               NEXT (milliseconds per seek; must not grow with the duplicates)
// Prints `ratio NAME VALUE`, `ms NAME VALUE` and `rows_per_s NAME VALUE` lines.
// KEEP=1 in the environment keeps the database in /tmp for a look with sqlite3.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/record.h"
#include "runtime/record_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

const rt::FileDef& invoicesDef() {
  using rt::FieldType;
  static const rt::FileDef def = [] {
    rt::FileDef d;
    d.name = "INVOICES";
    d.prefix = "INV";
    d.path = "INVOICES.DAT";
    d.recordSize = 98;
    d.fields = {
        {"ORDER", FieldType::Decimal, 0, 5, 9, 0},
        {"COMPCODE", FieldType::String, 5, 8},
        {"CUS_CODE", FieldType::String, 13, 8},
        {"NAME", FieldType::String, 21, 35},
        {"DATE", FieldType::Long, 56, 4},
        {"AMTDUE", FieldType::Decimal, 60, 6, 9, 2},
        {"TOTAL", FieldType::Decimal, 66, 5, 7, 2},
        {"CITY", FieldType::String, 71, 20},
        {"ITEMS", FieldType::Short, 91, 2},
        {"INVOICENUM", FieldType::Decimal, 93, 5, 9, 0},
    };
    d.keys = {
        {"ORDER_KEY", {0}, true, true},
        {"CUST_KEY", {2}, false, true},
        {"COMP", {1}, false, true},
        {"INVOICE", {9}, false, true},
    };
    return d;
  }();
  return def;
}
enum { OrderKey, CustKey, CompKey };

struct Invoice : rt::Record {
  Invoice() : rt::Record(invoicesDef()) {}
  rt::IntField ORDER{*this, "ORDER"};
  rt::StringField COMPCODE{*this, "COMPCODE"};
  rt::StringField CUS_CODE{*this, "CUS_CODE"};
  rt::StringField NAME{*this, "NAME"};
  rt::IntField DATE{*this, "DATE"};
  rt::DecimalField AMTDUE{*this, "AMTDUE"};
  rt::DecimalField TOTAL{*this, "TOTAL"};
  rt::StringField CITY{*this, "CITY"};
  rt::IntField ITEMS{*this, "ITEMS"};
  rt::IntField INVOICENUM{*this, "INVOICENUM"};
};

bool check(const char* what) {
  if (rt::errorCode() == 0) return true;
  std::fprintf(stderr, "%s: %d %s\n", what, rt::errorCode(), rt::errorText().c_str());
  return false;
}

void build(rt::RecordFile& file, Invoice& inv, int64_t rows) {
  std::mt19937_64 rng(7);
  file.create();
  file.begin();
  char text[64];
  for (int64_t i = 0; i < rows; ++i) {
    inv.clear();
    inv.ORDER = static_cast<int64_t>((i * 7919) % rows) + 1;  // every order once, shuffled
    std::snprintf(text, sizeof text, "CO%02d", static_cast<int>(rng() % 10));
    inv.COMPCODE = text;
    std::snprintf(text, sizeof text, "V%05d", static_cast<int>(rng() % 1000));
    inv.CUS_CODE = text;
    std::snprintf(text, sizeof text, "Customer number %lld of the list", static_cast<long long>(i));
    inv.NAME = text;
    inv.DATE = 80000 + static_cast<int64_t>(rng() % 3000);
    inv.AMTDUE.setScaled(static_cast<int64_t>(rng() % 10000000));
    inv.TOTAL.setScaled(static_cast<int64_t>(rng() % 10000000));
    inv.CITY = "Springfield";
    inv.ITEMS = static_cast<int64_t>(rng() % 50);
    inv.INVOICENUM = static_cast<int64_t>(rng() % 100000000);
    file.add();
    if (!check("add")) std::exit(1);
  }
  file.commit();
  if (!check("commit")) std::exit(1);
}

double scanOurs(rt::RecordFile& file, int64_t& rows) {
  const auto t0 = Clock::now();
  rows = 0;
  file.set(CustKey);
  for (file.next(); rt::errorCode() == 0; file.next()) ++rows;
  return secondsSince(t0);
}

double scanSqlite3(const std::string& path) {
  const std::string cmd = "sqlite3 '" + path +
                          "' 'SELECT * FROM INVOICES WHERE CUS_CODE <> \"\" ORDER BY CUS_CODE, RECNO'"
                          " > /dev/null";
  const auto t0 = Clock::now();
  if (std::system(cmd.c_str()) != 0) return -1;
  return secondsSince(t0);
}

double getOurs(rt::RecordFile& file, Invoice& inv, const std::vector<int64_t>& keys) {
  const auto t0 = Clock::now();
  for (int64_t k : keys) {
    inv.ORDER = k;
    file.get(OrderKey);
    if (rt::errorCode() != 0) return -1;
  }
  return secondsSince(t0);
}

double getRaw(const std::string& path, const std::vector<int64_t>& keys) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return -1;
  sqlite3_exec(db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  // The key leaves blank records out: its index is partial, so the query names its condition.
  sqlite3_prepare_v2(db, "SELECT * FROM INVOICES WHERE \"ORDER\" <> 0 AND \"ORDER\" = ?", -1, &st,
                     nullptr);
  const int cols = sqlite3_column_count(st);
  int64_t sink = 0;
  const auto t0 = Clock::now();
  for (int64_t k : keys) {
    sqlite3_bind_int64(st, 1, k);
    if (sqlite3_step(st) != SQLITE_ROW) return -1;
    for (int c = 0; c < cols; ++c) {
      if (sqlite3_column_type(st, c) == SQLITE_TEXT) sink += sqlite3_column_bytes(st, c);
      else sink += sqlite3_column_int64(st, c);
    }
    sqlite3_reset(st);
  }
  const double t = secondsSince(t0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return sink == 42 ? t + 1e-12 : t;  // keeps the reads
}

double dupSeekMs(rt::RecordFile& file, Invoice& inv, int seeks) {
  // Targets spread over the first company's duplicates (about a tenth of the file).
  std::vector<int64_t> targets;
  file.set(CompKey);
  for (int i = 0; (file.next(), rt::errorCode() == 0) && inv.COMPCODE == "CO00"; ++i)
    if (i % 50 == 0 && static_cast<int>(targets.size()) < seeks) targets.push_back(file.pointer());
  if (targets.empty()) return -1;
  const auto t0 = Clock::now();
  for (int64_t r : targets) {
    inv.COMPCODE = "CO00";
    file.setAtValue(CompKey, r);
    file.next();
    if (rt::errorCode() != 0 || file.pointer() != r) {
      std::fprintf(stderr, "dup seek at %lld: error %d, read %lld\n", static_cast<long long>(r),
                   rt::errorCode(), static_cast<long long>(file.pointer()));
      return -1;
    }
  }
  return secondsSince(t0) * 1000 / static_cast<double>(targets.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
  char dir[] = "/tmp/zeph-recbench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  rt::setDriveRoot(dir);
  Invoice inv;
  rt::RecordFile file(invoicesDef(), inv);
  const std::string path = rt::resolvePath(invoicesDef());

  auto t0 = Clock::now();
  build(file, inv, rows);
  std::printf("s build_%lld_rows %.2f\n", static_cast<long long>(rows), secondsSince(t0));
  file.close();
  file.open(rt::OpenMode::Shared);
  if (!check("open")) return 1;

  int64_t scanned = 0;
  double ours = 1e9, peer = 1e9;
  for (int round = 0; round < 2; ++round) {  // the second round runs on a warm cache
    ours = std::min(ours, scanOurs(file, scanned));
    peer = std::min(peer, scanSqlite3(path));
  }
  std::printf("rows_per_s next_scan %.0f\n", static_cast<double>(scanned) / ours);
  std::printf("rows_per_s sqlite3_tool %.0f\n", static_cast<double>(scanned) / peer);
  std::printf("ratio next_scan %.2f\n", ours / peer);

  std::mt19937_64 rng(11);
  std::vector<int64_t> keys(200000);
  for (int64_t& k : keys) k = static_cast<int64_t>(rng() % static_cast<uint64_t>(rows)) + 1;
  double mine = 1e9, raw = 1e9;
  for (int round = 0; round < 2; ++round) {
    mine = std::min(mine, getOurs(file, inv, keys));
    raw = std::min(raw, getRaw(path, keys));
  }
  std::printf("ms get_unique_per_1000 %.3f\n", mine * 1000 / static_cast<double>(keys.size()) * 1000);
  std::printf("ms raw_get_per_1000 %.3f\n", raw * 1000 / static_cast<double>(keys.size()) * 1000);
  std::printf("ratio get_unique %.2f\n", mine / raw);

  std::printf("ms dup_seek %.4f\n", dupSeekMs(file, inv, 2000));

  file.close();
  std::error_code ec;
  if (!std::getenv("KEEP")) std::filesystem::remove_all(dir, ec);
  return 0;
}
