// The server backend against local files, on the same 1,000,000-invoice file
// (`pg_storage_bench N [RUNS]` for another size), in one run with a throwaway
// cluster of its own (scripts/pg-cluster.sh, Unix socket), each figure taken in
// turn on both (A B A B ...; keystrokes three times per RUN, 5 by default):
//   table_key_pg_vs_sqlite  a table keystroke: SET at a random customer's value
//                           and read a page (20 records) by key (goal <= 3)
//   scan_pg_vs_sqlite       NEXT over every record in key order (goal <= 2)
//   posting_per_s           units of work (an invoice rewritten under a hold, a
//                           payment added) committed per second by 8 stations at
//                           once, for each backend
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "measure.h"
#include "runtime/errors.h"
#include "runtime/pg_storage.h"
#include "runtime/record.h"
#include "runtime/record_file.h"
#include "runtime/storage_place.h"
#include "runtime/unit_of_work.h"

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

rt::FileDef invoicesDef(const char* name) {
  using rt::FieldType;
  rt::FileDef d;
  d.name = name;
  d.prefix = "INV";
  d.path = std::string(name) + ".DAT";
  d.recordSize = 98;
  d.reuse = false;
  d.fields = {
      {"ORDER", FieldType::Decimal, 0, 5, 9, 0},   {"COMPCODE", FieldType::String, 5, 8},
      {"CUS_CODE", FieldType::String, 13, 8},      {"NAME", FieldType::String, 21, 35},
      {"DATE", FieldType::Long, 56, 4},            {"AMTDUE", FieldType::Decimal, 60, 6, 9, 2},
      {"TOTAL", FieldType::Decimal, 66, 5, 7, 2},  {"CITY", FieldType::String, 71, 20},
      {"ITEMS", FieldType::Short, 91, 2},          {"INVOICENUM", FieldType::Decimal, 93, 5, 9, 0},
  };
  d.keys = {
      {"ORDER_KEY", {0}, true, true},
      {"CUST_KEY", {2}, false, true},
      {"COMP", {1}, false, true},
      {"INVOICE", {9}, false, true},
  };
  return d;
}
const rt::FileDef& invoices() { static const rt::FileDef d = invoicesDef("INVOICES"); return d; }
const rt::FileDef& payments() { static const rt::FileDef d = invoicesDef("PAYMENTS"); return d; }
enum { OrderKey, CustKey };
constexpr int kCustomers = 1000;

bool ok(const char* what) {
  if (rt::errorCode() == 0) return true;
  std::fprintf(stderr, "%s: %d %s\n", what, rt::errorCode(), rt::errorText().c_str());
  return false;
}

void fill(rt::Record& inv, int64_t i, int64_t rows, std::mt19937_64& rng) {
  char text[64];
  inv.clear();
  inv.setInt(0, (i * 7919) % rows + 1);
  std::snprintf(text, sizeof text, "CO%02d", static_cast<int>(rng() % 10));
  inv.setString(1, text);
  std::snprintf(text, sizeof text, "V%05d", static_cast<int>(rng() % kCustomers));
  inv.setString(2, text);
  std::snprintf(text, sizeof text, "Customer number %lld of the list", static_cast<long long>(i));
  inv.setString(3, text);
  inv.setInt(4, 80000 + static_cast<int64_t>(rng() % 3000));
  inv.setInt(5, static_cast<int64_t>(rng() % 10000000));
  inv.setInt(6, static_cast<int64_t>(rng() % 10000000));
  inv.setString(7, "Springfield");
  inv.setInt(8, static_cast<int64_t>(rng() % 50));
  inv.setInt(9, static_cast<int64_t>(rng() % 100000000));
}

// The local file, built in one batch; then the same records loaded on the server.
bool build(int64_t rows, const rt::ServerPlace& place) {
  rt::setServerPlace({});
  rt::Record inv(invoices());
  rt::RecordFile file(invoices(), inv);
  std::mt19937_64 rng(7);
  file.create();
  file.begin();
  file.setKeysAside();
  for (int64_t i = 0; i < rows; ++i) {
    fill(inv, i, rows, rng);
    file.add();
    if (!ok("add")) return false;
  }
  file.restoreKeys();
  file.commit();
  rt::Record pay(payments());
  rt::RecordFile paymentsFile(payments(), pay);
  paymentsFile.create();
  if (!ok("build") || !ok("payments")) return false;
  // The server's copy: every record under its own number, in one transaction.
  bool started = false;
  rt::PgLoadFile lf;
  lf.def = &invoices();
  lf.next = [&](rt::PgLoadRow& row) {
    if (!started) file.set(rt::kRecordOrder);
    started = true;
    file.next();
    row.record = &inv;
    row.recordNumber = file.pointer();
    return rt::errorCode() == 0;
  };
  rt::PgLoadFile lp;
  lp.def = &payments();
  lp.next = [](rt::PgLoadRow&) { return false; };
  std::vector<rt::PgLoadFile> files{lf, lp};
  int64_t loaded = 0;
  const std::string e = rt::pgLoadCompany(place, files, loaded);
  if (!e.empty() || loaded != rows) {
    std::fprintf(stderr, "load: %s (%lld rows)\n", e.c_str(), static_cast<long long>(loaded));
    return false;
  }
  return true;
}

// A keystroke of a table: a page of 20 records from a customer's first invoice.
double keystrokes(const std::vector<int>& customers) {
  rt::Record inv(invoices());
  rt::RecordFile file(invoices(), inv);
  file.open(rt::OpenMode::Shared);
  if (!ok("open")) return -1;
  char code[16];
  const auto t0 = Clock::now();
  for (int c : customers) {
    inv.clear();
    std::snprintf(code, sizeof code, "V%05d", c);
    inv.setString(2, code);
    file.setAtValue(CustKey);
    for (int i = 0; i < 20; ++i) file.next();
    if (!ok("page")) return -1;
    rt::pauseReads();   // the table waits for the next key
  }
  return secondsSince(t0) / static_cast<double>(customers.size());
}

double scan(int64_t expected) {
  rt::Record inv(invoices());
  rt::RecordFile file(invoices(), inv);
  file.open(rt::OpenMode::Shared);
  const auto t0 = Clock::now();
  int64_t n = 0;
  file.set(CustKey);
  for (file.next(); rt::errorCode() == 0; file.next()) ++n;
  if (n != expected) {
    std::fprintf(stderr, "scan read %lld of %lld\n", static_cast<long long>(n), static_cast<long long>(expected));
    return -1;
  }
  return secondsSince(t0);
}

// Units committed per second by `stations` processes for `seconds`.
double posting(int stations, double seconds, int64_t rows) {
  std::vector<pid_t> kids;
  const std::string counts = std::filesystem::temp_directory_path() / ("zeph-pgbench-" + std::to_string(::getpid()));
  for (int s = 0; s < stations; ++s) {
    const pid_t pid = fork();
    if (pid == 0) {
      rt::setHoldWaitSeconds(2);
      rt::Record inv(invoices()), pay(payments());
      rt::RecordFile file(invoices(), inv), paid(payments(), pay);
      file.open(rt::OpenMode::Shared);
      paid.open(rt::OpenMode::Shared);
      std::mt19937_64 rng(static_cast<uint64_t>(s) + 11);
      int64_t done = 0;
      const auto end = Clock::now() + std::chrono::duration<double>(seconds);
      while (Clock::now() < end) {
        rt::UnitOfWork unit;
        inv.clear();
        inv.setInt(0, static_cast<int64_t>(rng() % static_cast<uint64_t>(rows)) + 1);
        file.hold();
        file.get(OrderKey);
        if (rt::errorCode() != 0) continue;
        inv.setInt(5, inv.getInt(5) + 100);
        unit.put(file);
        pay.assign(inv.bytes());
        pay.setInt(0, 0);
        unit.add(paid);
        unit.commit();
        if (rt::errorCode() == 0) ++done;
        file.release();
      }
      std::ofstream(counts + "." + std::to_string(s)) << done;
      _exit(0);
    }
    kids.push_back(pid);
  }
  int64_t total = 0;
  for (size_t s = 0; s < kids.size(); ++s) {
    int status = 0;
    waitpid(kids[s], &status, 0);
    std::ifstream in(counts + "." + std::to_string(s));
    int64_t n = 0;
    in >> n;
    total += n;
    std::filesystem::remove(counts + "." + std::to_string(s));
  }
  return static_cast<double>(total) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  char pattern[] = "/tmp/zeph-pgbench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string state = dir + "/cluster";
  const std::string script = std::string(ZEPH_SOURCE_DIR) + "/scripts/pg-cluster.sh";
  // A server's cache holds the file, as the local file is in the system's cache.
  if (std::system(("ZEPH_PG_SHARED_BUFFERS=512MB " + script + " start " + state + " >/dev/null").c_str()) != 0) {
    std::fprintf(stderr, "error: the benchmark's cluster did not start\n");
    return 1;
  }
  rt::ServerPlace place;
  std::getline(std::ifstream(state + "/pg-url"), place.url);
  place.schema = "bench";
  rt::setDriveRoot(dir);
  int status = 0;
  const auto t0 = Clock::now();
  if (!build(rows, place)) status = 1;
  if (status == 0) {
    std::printf("seconds build_and_load %.1f (%lld invoices)\n", secondsSince(t0), static_cast<long long>(rows));
    std::mt19937_64 rng(3);
    std::vector<int> customers(500);
    for (int& c : customers) c = static_cast<int>(rng() % kCustomers);
    std::vector<double> keyLocal, keyServer, scanLocal, scanServer;
    // Keystroke runs are short (500 keys): three pairs to each pair of scans,
    // for a steadier median on a busy machine.
    for (int r = 0; r < runs; ++r) {
      for (int k = 0; k < 3; ++k) {
        rt::setServerPlace({});
        keyLocal.push_back(keystrokes(customers));
        rt::setServerPlace(place);
        keyServer.push_back(keystrokes(customers));
      }
      rt::setServerPlace({});
      scanLocal.push_back(scan(rows));
      rt::setServerPlace(place);
      scanServer.push_back(scan(rows));
    }
    auto ms = [](std::vector<double> v) {
      for (double& x : v) x *= 1000;
      return v;
    };
    bench::printFigure("ms", "table_key_sqlite", ms(keyLocal));
    bench::printFigure("ms", "table_key_pg", ms(keyServer));
    bench::printRatio("table_key_pg_vs_sqlite", keyServer, keyLocal);
    bench::printFigure("seconds", "scan_sqlite", scanLocal);
    bench::printFigure("seconds", "scan_pg", scanServer);
    bench::printRatio("scan_pg_vs_sqlite", scanServer, scanLocal);
    rt::setServerPlace({});
    std::printf("per_s posting_sqlite_8_stations %.0f\n", posting(8, 3, rows));
    rt::setServerPlace(place);
    std::printf("per_s posting_pg_8_stations %.0f\n", posting(8, 3, rows));
    rt::setServerPlace({});
  }
  std::system((script + " stop " + state).c_str());
  std::error_code ec;
  if (!std::getenv("KEEP")) std::filesystem::remove_all(dir, ec);
  return status;
}
