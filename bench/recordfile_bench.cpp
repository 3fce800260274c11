// Speed of the record-file manager on a file of its own (1,000,000 invoices by
// default; `recordfile_bench N [RUNS]` for another size or number of runs), against
// peers in the same run, each in turn with ours (A B A B ...):
//   next_scan   NEXT over every record in key order, against the SQLite C library
//               running the storage's own statement with the same settings (the
//               memory map included) and decoding every column (bench/sqlite_peer.h)
//               (ratio = our time / the library's; target <= 1); next_scan_tool: the
//               sqlite3 tool printing the same rows as text to /dev/null, a second peer
//   get_unique  GET by a unique key, against the storage's GET statement through the
//               C library, every column decoded (target <= 1.5)
//   dup_seek    SET at (value, record number) inside 100,000 duplicates, then one
//               NEXT (milliseconds per seek; must not grow with the duplicates)
// Each ratio is the median of the pairwise ratios, followed by its spread
// (bench/measure.h). KEEP=1 in the environment keeps the database in /tmp.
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
#include "measure.h"
#include "run_program.h"
#include "sqlite_peer.h"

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

// The C library peer running the storage's own statement (bench/sqlite_peer.h).
double scanPeer(const std::string& path, int64_t expected) {
  const std::string sql = bench::storageQuery(invoicesDef(), CustKey, bench::StorageQuery::ForwardAll);
  const auto t0 = Clock::now();
  bench::SqlitePeer peer(invoicesDef(), path, sql);
  if (!peer.ok() || peer.scan() != expected) return -1;
  return secondsSince(t0);
}

double scanSqlite3(const std::string& path) {
  const auto t0 = Clock::now();
  if (!bench::runQuiet({"sqlite3", path,
                        "SELECT * FROM INVOICES WHERE CUS_CODE <> '' ORDER BY CUS_CODE, RECNO"}))
    return -1;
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

double getPeer(const std::string& path, const std::vector<int64_t>& keys) {
  const std::string sql = bench::storageQuery(invoicesDef(), OrderKey, bench::StorageQuery::GetEqual);
  bench::SqlitePeer peer(invoicesDef(), path, sql);
  if (!peer.ok()) return -1;
  const auto t0 = Clock::now();
  for (int64_t k : keys)
    if (!peer.get([k](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, k); })) return -1;
  return secondsSince(t0);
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

  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  std::vector<double> ours, peer, tool;
  int64_t scanned = 0;
  scanOurs(file, scanned), scanPeer(path, scanned), scanSqlite3(path);   // warm-up
  for (int i = 0; i < runs; ++i) {   // in turn: drift in the machine's speed falls on all
    ours.push_back(scanOurs(file, scanned));
    peer.push_back(scanPeer(path, scanned));
    tool.push_back(scanSqlite3(path));
  }
  std::printf("rows_per_s next_scan %.0f\n", static_cast<double>(scanned) / bench::spreadOf(ours).median);
  bench::printFigure("seconds", "next_scan_ours", ours);
  bench::printFigure("seconds", "next_scan_sqlite3_lib", peer);
  bench::printFigure("seconds", "next_scan_sqlite3_tool", tool);
  bench::printRatio("next_scan", ours, peer);
  bench::printRatio("next_scan_tool", ours, tool);

  std::mt19937_64 rng(11);
  std::vector<int64_t> keys(200000);
  for (int64_t& k : keys) k = static_cast<int64_t>(rng() % static_cast<uint64_t>(rows)) + 1;
  std::vector<double> mine, raw;
  getOurs(file, inv, keys), getPeer(path, keys);
  for (int i = 0; i < runs; ++i) {
    mine.push_back(getOurs(file, inv, keys));
    raw.push_back(getPeer(path, keys));
  }
  const double perThousand = 1e6 / static_cast<double>(keys.size());
  std::printf("ms get_unique_per_1000 %.3f\n", bench::spreadOf(mine).median * perThousand);
  std::printf("ms sqlite3_lib_get_per_1000 %.3f\n", bench::spreadOf(raw).median * perThousand);
  bench::printRatio("get_unique", mine, raw);

  std::printf("ms dup_seek %.4f\n", dupSeekMs(file, inv, 2000));

  file.close();
  std::error_code ec;
  if (!std::getenv("KEEP")) std::filesystem::remove_all(dir, ec);
  return 0;
}
