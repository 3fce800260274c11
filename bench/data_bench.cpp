// Data-file speed against SQLite itself, measured side by side in one run on a demo
// company built in a temporary directory (by default 100,000 vendors and 1,000,000
// invoices; `data_bench VENDORS INVOICES [RUNS]` for another size or number of runs):
//   demo_build              seconds and peak memory of `zeph-data demo`
//   scan_vs_sqlite3         every invoice in OR2:CUST_KEY order through NEXT, against
//                           the SQLite C library running the storage's own statement
//                           with the same settings and decoding every column
//                           (bench/sqlite_peer.h) (target <= 1.0)
//   scan_comp_vs_sqlite3    the same in OR2:COMP order: a few company codes, each with
//                           a long run of duplicates (target <= 1.0)
//   get_by_key              100,000 random GETs of vendors by VEN:VEND_KEY, against the
//                           storage's GET statement through the C library, every
//                           column decoded (target <= 1.5)
//   ..._vs_sqlite3_tool     a second peer for the scans: the sqlite3 tool printing
//                           the same rows as text to /dev/null (no memory map)
//   import_vs_sqlite3_load  `zeph-data import` of every invoice into an empty ORDERAP,
//                           against the sqlite3 tool's .import of the same rows into
//                           the same schema with the same pragmas, the triggers and
//                           indexes created after the load (target <= 1.3); and the
//                           import's peak memory
//   scan memory             the peak memory a scan adds (VmHWM), and of it the heap and
//                           the mapped database pages, for a tenth of the invoices and
//                           for all of them: the heap must not grow with the scan
// Ours and the peer run in turn, A B A B ...; each ratio is the median of the
// pairwise ratios, with its spread (bench/measure.h).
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
#include "measure.h"
#include "run_program.h"
#include "runtime/errors.h"
#include "runtime/sqlite_storage.h"
#include "sqlite_peer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

const std::string kZephData = std::string(ZEPH_BUILD_DIR) + "/zeph-data";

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

void expect(int64_t got, int64_t expected, const char* what) {
  if (got != expected)
    std::fprintf(stderr, "data_bench: %s read %lld of %lld\n", what, static_cast<long long>(got),
                 static_cast<long long>(expected));
}

double timeScan(int key, int64_t expected) {
  auto start = Clock::now();
  int64_t n = scan(key, INT64_MAX);
  double s = since(start);
  expect(n, expected, "scan");
  return s;
}

// The C library peer, opened and closed inside the time as ours is.
double timePeerScan(const std::string& db, int key, int64_t expected) {
  const std::string sql = bench::storageQuery(ORDERAP.def(), key, bench::StorageQuery::ForwardAll);
  auto start = Clock::now();
  bench::SqlitePeer peer(ORDERAP.def(), db, sql);
  if (!peer.ok()) std::exit(1);
  int64_t n = peer.scan();
  double s = since(start);
  expect(n, expected, "peer scan");
  return s;
}

double timeToolScan(const std::string& db, const std::string& column) {
  auto start = Clock::now();
  if (!bench::runQuiet({"sqlite3", "-readonly", db,
                        "SELECT * FROM ORDERAP WHERE \"" + column + "\" <> '' ORDER BY \"" + column +
                            "\", RECNO"}))
    return -1;
  return since(start);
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
  expect(found, static_cast<int64_t>(codes.size()), "GET");
  return s;
}

double timePeerGets(const std::string& db, const std::vector<std::string>& codes) {
  const std::string sql = bench::storageQuery(VENDORS.def(), VEN.VEND_KEY, bench::StorageQuery::GetEqual);
  auto start = Clock::now();
  bench::SqlitePeer peer(VENDORS.def(), db, sql);
  if (!peer.ok()) std::exit(1);
  int64_t found = 0;
  for (const std::string& c : codes)
    found += peer.get([&](sqlite3_stmt* st) {
      sqlite3_bind_text(st, 1, c.c_str(), static_cast<int>(c.size()), SQLITE_STATIC);
    });
  double s = since(start);
  expect(found, static_cast<int64_t>(codes.size()), "peer GET");
  return s;
}

// Ours and the peers in turn, `runs` times after one warm-up of each.
struct Series {
  std::vector<double> ours, peer, tool;
};
template <class Ours, class Peer, class Tool>
Series interleave(int runs, Ours ours, Peer peer, Tool tool) {
  ours(), peer(), tool();
  Series s;
  for (int i = 0; i < runs; ++i) {
    s.ours.push_back(ours());
    s.peer.push_back(peer());
    if (double t = tool(); t > 0) s.tool.push_back(t);
  }
  return s;
}

void print(const char* name, const Series& s) {
  const std::string n = name;
  bench::printFigure("seconds", (n + "_ours").c_str(), s.ours);
  bench::printFigure("seconds", (n + "_sqlite3_lib").c_str(), s.peer);
  if (!s.tool.empty()) bench::printFigure("seconds", (n + "_sqlite3_tool").c_str(), s.tool);
  bench::printRatio(name, s.ours, s.peer);
  if (!s.tool.empty()) bench::printRatio((n + "_tool").c_str(), s.ours, s.tool);
  std::fflush(stdout);
}

// The sqlite3 tool's bulk load of `rawCsv` (every column, RECNO first, as stored)
// into a new database of ORDERAP's schema: the table and its count table first, the
// rows in the one transaction .import makes, then the triggers and indexes and the
// count; the pragmas the storage sets, and the import's load cache.
std::string peerLoadScript(const std::string& rawCsv, int cacheKiB) {
  const std::vector<std::string> schema = rt::sqliteSchema(ORDERAP.def());
  std::string s = "PRAGMA journal_mode=WAL;\nPRAGMA synchronous=FULL;\nPRAGMA cache_size=-" +
                  std::to_string(cacheKiB) + ";\n";
  for (size_t i = 0; i < 3 && i < schema.size(); ++i) s += schema[i] + ";\n";
  s += ".import --csv " + rawCsv + " ORDERAP\nBEGIN;\n";
  for (size_t i = 3; i < schema.size(); ++i) s += schema[i] + ";\n";
  s += "UPDATE \"ORDERAP_RECORDS\" SET n = (SELECT count(*) FROM \"ORDERAP\");\nCOMMIT;\n";
  return s;
}

void importVsLoad(const fs::path& work, const std::string& orders, int64_t invoices, int runs) {
  const std::string csv = (work / "orderap.csv").string(), raw = (work / "orderap-raw.csv").string();
  if (!bench::runQuiet({kZephData, "export", "ORDERAP", "--root", (work / "demo").string(), "--output", csv}) ||
      !bench::runMeasured({"sqlite3", "-csv", orders, "SELECT * FROM ORDERAP"}, raw).ok) {
    std::fprintf(stderr, "data_bench: cannot write the CSV files\n");
    return;
  }
  const std::string script = (work / "load.sql").string();
  std::ofstream(script) << peerLoadScript(raw, 16 * 1024);
  const fs::path root = work / "import", peerDb = work / "peer.db";
  std::vector<double> ours, peer, peak;
  for (int i = 0; i <= runs; ++i) {   // the first pair warms up
    fs::remove_all(root);
    fs::create_directories(root);
    if (!bench::runQuiet({kZephData, "init", "--root", root.string()})) return;
    const bench::Run a = bench::runMeasured({kZephData, "import", "ORDERAP", csv, "--root", root.string()});
    for (const char* tail : {"", "-wal", "-shm"}) fs::remove(peerDb.string() + tail);
    const bench::Run b = bench::runMeasured({"sqlite3", peerDb.string()}, {}, script);
    if (!a.ok || !b.ok) {
      std::fprintf(stderr, "data_bench: %s failed\n", a.ok ? "the sqlite3 load" : "zeph-data import");
      return;
    }
    if (i == 0) continue;
    ours.push_back(a.wallSeconds);
    peer.push_back(b.wallSeconds);
    peak.push_back(a.peakMiB);
  }
  rt::setDriveRoot(root.string());
  ORDERAP.open(rt::OpenMode::Shared);
  const int64_t n = ORDERAP.records();
  ORDERAP.close();
  rt::setDriveRoot((work / "demo").string());
  expect(n, invoices, "import");
  bench::printFigure("seconds", "import_ours", ours);
  bench::printFigure("seconds", "import_sqlite3_load", peer);
  bench::printRatio("import_vs_sqlite3_load", ours, peer);
  bench::printFigure("mib", "import_peak", peak, "%.1f");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int64_t vendors = argc > 1 ? std::atoll(argv[1]) : 100000;
  int64_t invoices = argc > 2 ? std::atoll(argv[2]) : 1000000;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
  char pattern[] = "/tmp/zeph-data-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path work = pattern, root = work / "demo";

  const bench::Run demo = bench::runMeasured({kZephData, "demo", "--root", root.string(), "--vendors",
                                              std::to_string(vendors), "--invoices",
                                              std::to_string(invoices), "--today", "2024-06-30"});
  if (!demo.ok) {
    std::fprintf(stderr, "data_bench: zeph-data demo failed\n");
    fs::remove_all(work);
    return 1;
  }
  std::printf("seconds demo_build %.2f\nmib demo_peak %.1f\n", demo.wallSeconds, demo.peakMiB);
  std::fflush(stdout);
  rt::setDriveRoot(root.string());
  const std::string orders = (root / "MENU/DATA/ORDERAP.DAT").string();
  const std::string vendorsDb = (root / "MENU/DATA/VENDORS.DAT").string();

  print("scan_vs_sqlite3",
        interleave(runs, [&] { return timeScan(OR2.CUST_KEY, invoices); },
                   [&] { return timePeerScan(orders, OR2.CUST_KEY, invoices); },
                   [&] { return timeToolScan(orders, "CUS_CODE"); }));
  print("scan_comp_vs_sqlite3",
        interleave(runs, [&] { return timeScan(OR2.COMP, invoices); },
                   [&] { return timePeerScan(orders, OR2.COMP, invoices); },
                   [&] { return timeToolScan(orders, "COMPCODE"); }));
  const std::vector<std::string> codes = randomCodes(vendorsDb, 100000);
  print("get_by_key", interleave(runs, [&] { return timeGets(codes); },
                                 [&] { return timePeerGets(vendorsDb, codes); }, [] { return -1.0; }));

  Memory tenth = scanPeak(OR2.CUST_KEY, invoices / 10);
  Memory all = scanPeak(OR2.CUST_KEY, invoices);
  // Peak growth of the whole process; of it, the program's own memory (anonymous:
  // heap and page cache) and the pages of the database file mapped into memory
  // (which the kernel may drop at any time).
  std::printf("kib scan_peak_tenth %ld\nkib scan_peak_all %ld\n", tenth.hwm, all.hwm);
  std::printf("kib scan_heap_tenth %ld\nkib scan_heap_all %ld\n", tenth.anon, all.anon);
  std::printf("kib scan_mapped_tenth %ld\nkib scan_mapped_all %ld\n", tenth.file, all.file);
  std::fflush(stdout);

  importVsLoad(work, orders, invoices, std::max(1, runs / 2));

  fs::remove_all(work);
  return 0;
}
