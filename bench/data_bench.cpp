// Data-file speed against SQLite itself, measured side by side in one run on a demo
// company built in a temporary directory (by default 100,000 vendors and 1,000,000
// invoices; `data_bench VENDORS INVOICES` for another size):
//   demo_build            seconds for `zeph-data demo` (target: well under a minute)
//   scan_vs_sqlite3       every invoice in OR2:CUST_KEY order through NEXT, against
//                         the sqlite3 tool reading the same rows in the same order to
//                         /dev/null (target <= 1.0)
//   scan_comp_vs_sqlite3  the same in OR2:COMP order: a few company codes, each with
//                         a long run of duplicates (target <= 1.0)
//   get_by_key            100,000 random GETs of vendors by VEN:VEND_KEY, against the
//                         same lookups through a prepared statement of the sqlite3 C
//                         API reading every column (target <= 1.5)
//   scan memory           the peak memory a scan adds (VmHWM), and of it the heap and
//                         the mapped database pages, for a tenth of the invoices and
//                         for all of them: the heap must not grow with the scan
// Prints `seconds NAME VALUE`, `ratio NAME VALUE` (ours / peer) and `kib NAME VALUE`.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/records.h"
#include "runtime/errors.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Runs a program with stdout to /dev/null; its wall time in seconds, or -1.
double runTimed(const std::vector<std::string>& args) {
  auto start = Clock::now();
  if (!bench::runQuiet(args)) return -1;
  return since(start);
}

// VmHWM, RssAnon and RssFile of this process, in KiB.
struct Memory { long hwm = 0, anon = 0, file = 0; };
Memory memoryNow() {
  Memory m;
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) m.hwm = std::atol(line.c_str() + 6);
    if (line.rfind("RssAnon:", 0) == 0) m.anon = std::atol(line.c_str() + 8);
    if (line.rfind("RssFile:", 0) == 0) m.file = std::atol(line.c_str() + 8);
  }
  return m;
}

// Reads up to `limit` invoices in key order through NEXT; returns the count.
// `atEnd` (if given) receives the memory just before the file is closed.
int64_t scan(int key, int64_t limit, Memory* atEnd = nullptr) {
  ORDERAP.open(rt::OpenMode::Shared);
  if (rt::errorCode() != 0) {
    std::fprintf(stderr, "data_bench: cannot open ORDERAP: %s\n", rt::errorText().c_str());
    std::exit(1);
  }
  ORDERAP.set(key);
  int64_t n = 0;
  int64_t sum = 0;   // use what was read, so nothing is optimised away
  while (n < limit) {
    ORDERAP.next();
    if (rt::errorCode() != 0) break;
    sum += OR2.AMTDUE.scaled();
    ++n;
  }
  if (atEnd) *atEnd = memoryNow();
  ORDERAP.close();
  if (sum == -1) std::puts("");
  return n;
}

// The scan's own peak memory, measured in a child process of its own so that
// earlier work does not hide it.
Memory scanPeak(int key, int64_t limit) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    std::ofstream("/proc/self/clear_refs") << "5";   // VmHWM back to the current size
    Memory before = memoryNow(), atEnd;
    scan(key, limit, &atEnd);
    Memory after = memoryNow();
    Memory grown{after.hwm - before.hwm, atEnd.anon - before.anon, atEnd.file - before.file};
    if (write(fds[1], &grown, sizeof grown) != sizeof grown) _exit(1);
    _exit(0);
  }
  Memory m;
  if (read(fds[0], &m, sizeof m) != sizeof m) m = {};
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  close(fds[1]);
  return m;
}

double timeScan(int key, int64_t expected) {
  auto start = Clock::now();
  int64_t n = scan(key, INT64_MAX);
  double s = since(start);
  if (n != expected) std::fprintf(stderr, "data_bench: scan read %lld of %lld\n",
                                  static_cast<long long>(n), static_cast<long long>(expected));
  return s;
}

double timeSqliteScan(const std::string& db, const std::string& column) {
  return runTimed({"sqlite3", "-readonly", db,
                   "SELECT * FROM ORDERAP WHERE \"" + column + "\" <> '' ORDER BY \"" + column +
                       "\", RECNO"});
}

std::vector<std::string> randomCodes(const std::string& db, int count) {
  std::vector<std::string> all;
  sqlite3* h = nullptr;
  sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "SELECT CODE FROM VENDORS", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    all.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(h);
  std::vector<std::string> picked;
  uint64_t x = 88172645463325252ull;   // xorshift: the same codes every run
  for (int i = 0; i < count && !all.empty(); ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    picked.push_back(all[x % all.size()]);
  }
  return picked;
}

double timeGets(const std::vector<std::string>& codes) {
  auto start = Clock::now();
  VENDORS.open(rt::OpenMode::Shared);
  int64_t found = 0;
  for (const std::string& c : codes) {
    VEN.CODE = c;
    VENDORS.get(VEN.VEND_KEY);
    found += rt::errorCode() == 0;
  }
  VENDORS.close();
  double s = since(start);
  if (found != static_cast<int64_t>(codes.size())) std::fprintf(stderr, "data_bench: GET missed\n");
  return s;
}

double timeSqliteGets(const std::string& db, const std::vector<std::string>& codes) {
  auto start = Clock::now();
  sqlite3* h = nullptr;
  sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "SELECT * FROM VENDORS WHERE CODE = ?1", -1, &st, nullptr);
  int64_t found = 0, bytes = 0;
  for (const std::string& c : codes) {
    sqlite3_bind_text(st, 1, c.c_str(), static_cast<int>(c.size()), SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) {
      ++found;
      for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) {
        if (sqlite3_column_type(st, i) == SQLITE_TEXT) bytes += sqlite3_column_bytes(st, i);
        else bytes += sqlite3_column_int64(st, i) & 1;
      }
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(h);
  double s = since(start);
  if (found != static_cast<int64_t>(codes.size()) || bytes < 0)
    std::fprintf(stderr, "data_bench: sqlite GET missed\n");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t vendors = argc > 1 ? std::atoll(argv[1]) : 100000;
  int64_t invoices = argc > 2 ? std::atoll(argv[2]) : 1000000;
  char pattern[] = "/tmp/zeph-data-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  fs::path root = pattern;

  double build = runTimed({std::string(ZEPH_BUILD_DIR) + "/zeph-data", "demo", "--root",
                           root.string(), "--vendors", std::to_string(vendors), "--invoices",
                           std::to_string(invoices), "--today", "2024-06-30"});
  if (build < 0) {
    std::fprintf(stderr, "data_bench: zeph-data demo failed\n");
    fs::remove_all(root);
    return 1;
  }
  std::printf("seconds demo_build %.2f\n", build);
  std::fflush(stdout);
  rt::setDriveRoot(root.string());
  const std::string orders = (root / "MENU/DATA/ORDERAP.DAT").string();
  const std::string vendorsDb = (root / "MENU/DATA/VENDORS.DAT").string();

  // Warm the page cache for both sides alike, then measure each side twice and keep
  // the better time (the first pass of either may still pay for a cold cache).
  timeSqliteScan(orders, "CUS_CODE");
  double ours = 1e9, peer = 1e9;
  for (int i = 0; i < 2; ++i) {
    ours = std::min(ours, timeScan(OR2.CUST_KEY, invoices));
    peer = std::min(peer, timeSqliteScan(orders, "CUS_CODE"));
  }
  std::printf("seconds scan_cust_key %.3f\nseconds scan_cust_key_sqlite3 %.3f\n", ours, peer);
  std::printf("ratio scan_vs_sqlite3 %.3f\n", ours / peer);
  std::fflush(stdout);

  ours = peer = 1e9;
  for (int i = 0; i < 2; ++i) {
    ours = std::min(ours, timeScan(OR2.COMP, invoices));
    peer = std::min(peer, timeSqliteScan(orders, "COMPCODE"));
  }
  std::printf("seconds scan_comp %.3f\nseconds scan_comp_sqlite3 %.3f\n", ours, peer);
  std::printf("ratio scan_comp_vs_sqlite3 %.3f\n", ours / peer);
  std::fflush(stdout);

  std::vector<std::string> codes = randomCodes(vendorsDb, 100000);
  ours = peer = 1e9;
  for (int i = 0; i < 2; ++i) {
    ours = std::min(ours, timeGets(codes));
    peer = std::min(peer, timeSqliteGets(vendorsDb, codes));
  }
  std::printf("seconds get_by_key %.3f\nseconds get_by_key_sqlite3 %.3f\n", ours, peer);
  std::printf("ratio get_by_key %.3f\n", ours / peer);

  Memory tenth = scanPeak(OR2.CUST_KEY, invoices / 10);
  Memory all = scanPeak(OR2.CUST_KEY, invoices);
  // Peak growth of the whole process; of it, the program's own memory (anonymous:
  // heap and page cache) and the pages of the database file mapped into memory
  // (which the kernel may drop at any time).
  std::printf("kib scan_peak_tenth %ld\nkib scan_peak_all %ld\n", tenth.hwm, all.hwm);
  std::printf("kib scan_heap_tenth %ld\nkib scan_heap_all %ld\n", tenth.anon, all.anon);
  std::printf("kib scan_mapped_tenth %ld\nkib scan_mapped_all %ld\n", tenth.file, all.file);

  fs::remove_all(root);
  return 0;
}
