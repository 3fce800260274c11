// Vendor statements on a large company, against SQLite in the same run. Two demo
// companies are built in a temporary directory (`zeph-data demo`): 100,000
// vendors with 1,000,000 invoices, and 100 vendors with 1,000 invoices
// (`statements_bench VENDORS INVOICES` for another large size). The reports run
// in this process as the menu calls them, with the program's own destination
// calls (SETDEST_, the disk codes, CLEANRPT_'s tidying of the file) and a
// stand-in for the dialog answering Disk. Prints
//   seconds statements_full_ours / _sqlite3_csv   OPENINV over every invoice to
//       Disk, against `sqlite3 -csv` writing the same rows (amount due above
//       0, vendor code then record order) to a file; medians and spreads
//   ratio statements_vs_sqlite3_csv R            (target <= 1.5)
//   ms custnet_1M / custnet_1K                   CUSTNET for the middle vendor
//   ratio custnet_1M_vs_1K R                     (target <= 2)
//   bytes statements_status_line N               what the terminal received
//       during one full run through the real terminal backend (target < 100 KB)
// Ours and the peer run in turn, A B A B ...; each ratio is the median of the
// pairwise ratios, its spread the smallest and largest of them.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "program/procedure_table.h"
#include "reports/statements.h"
#include "runtime/errors.h"
#include "runtime/headless_screen.h"
#include "runtime/keyboard.h"
#include "runtime/record_file.h"
#include "runtime/screen.h"
#include "runtime/terminal.h"
#include "runtime/terminal_screen.h"
#include "services/globals.h"
#include "services/report_destination.h"
#include "measure.h"
#include "run_program.h"
#include "support/pty.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
const std::string kZephData = std::string(ZEPH_BUILD_DIR) + "/zeph-data";
const char* const kOutput = "STMT.TXT";

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// No key is ever waiting: the run is never stopped.
class NoKey : public rt::KeySource {
 public:
  int readKey(int timeoutMs) override { return timeoutMs == 0 ? 0 : 'x'; }
};

bool demo(const fs::path& root, long vendors, long invoices) {
  return bench::runQuiet({kZephData, "demo", "--root", root.string(), "--vendors", std::to_string(vendors),
                          "--invoices", std::to_string(invoices)});
}

std::string firstText(const fs::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  std::string out;
  sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(h);
  return out;
}

// The report as the menu runs it, on the company under `root`; seconds.
double runReport(const fs::path& root, void (*report)()) {
  rt::setDriveRoot(root.string());
  Mem.Action = 0;
  const auto t = Clock::now();
  report();
  const double s = since(t);
  if (rt::errorCode() != 0) std::fprintf(stderr, "statements_bench: %s\n", rt::errorText().c_str());
  return s;
}

int64_t invoiceLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  int64_t n = 0;
  // An invoice line: the record number ends at column 10, the date at 31.
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '\f') line.erase(0, 1);
    if (line.size() > 31 && line[30] >= '0' && line[30] <= '9' && line[23] == '/' && line[26] == '/') ++n;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const long vendorCount = argc > 1 ? std::atol(argv[1]) : 100000;
  const long invoiceCount = argc > 2 ? std::atol(argv[2]) : 1000000;
  // KEEP=1 keeps the companies; STATEMENTS_BENCH_DIR=DIR runs on the ones kept there.
  std::string tmpl = (fs::temp_directory_path() / "zeph-statements-bench-XXXXXX").string();
  const char* reuse = std::getenv("STATEMENTS_BENCH_DIR");
  if (!reuse && !mkdtemp(tmpl.data())) return 1;
  const fs::path work = reuse ? fs::path(reuse) : fs::path(tmpl), big = work / "big", small = work / "small";
  const auto t0 = Clock::now();
  if (!reuse && (!demo(big, vendorCount, invoiceCount) || !demo(small, 100, 1000))) {
    std::fprintf(stderr, "statements_bench: zeph-data demo failed\n");
    return 1;
  }
  std::printf("seconds demo_companies %.1f\n", since(t0));
  if (chdir(work.c_str()) != 0) return 1;   // the Disk output lands here

  resetGlobals();
  zeph::installProcedureTable();
  zeph::ReportDestination calls = zeph::reportDestination();
  calls.getDevice = [](uint8_t& destination, int16_t& copies, bool) {
    destination = 3;
    copies = 1;
    Mem.Device = kOutput;
    return true;
  };
  zeph::setReportDestination(calls);
  rt::installHeadlessScreen();
  rt::keyboard().setSource(std::make_unique<NoKey>());
  int status = 0;

  // The full run against sqlite3 -csv of the same rows in the same order.
  const fs::path orders = big / "MENU" / "DATA" / "ORDERAP.DAT";
  const std::string peerSql =
      "SELECT \"ORDER\", \"INVOICENUM\", \"DATE\", \"TOTAL\", \"AMTPAID\", \"AMTDUE\", \"CUS_CODE\", \"COMPCODE\" "
      "FROM ORDERAP WHERE \"CUS_CODE\" <> '' AND \"AMTDUE\" > 0 ORDER BY \"CUS_CODE\", RECNO";
  std::vector<double> ours, peer;
  // STATEMENTS_BENCH_RUNS=N for more pairs than the usual three.
  const int runs = std::getenv("STATEMENTS_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("STATEMENTS_BENCH_RUNS"))) : 3;
  for (int i = 0; i <= runs; ++i) {   // the first pair warms the page cache
    const double o = runReport(big, reports::OPENINV);
    const bench::Run p = bench::runMeasured({"sqlite3", "-csv", "-readonly", orders.string(), peerSql},
                                            (work / "peer.csv").string());
    if (!p.ok) {
      std::fprintf(stderr, "statements_bench: sqlite3 failed\n");
      return 1;
    }
    if (i == 0) continue;
    ours.push_back(o);
    peer.push_back(p.wallSeconds);
  }
  int64_t peerRows = 0;
  {
    std::ifstream in(work / "peer.csv");
    for (std::string l; std::getline(in, l);) ++peerRows;
  }
  const int64_t printed = invoiceLines(work / kOutput);
  std::printf("rows statements_full %lld sqlite3 %lld\n", static_cast<long long>(printed),
              static_cast<long long>(peerRows));
  if (printed != peerRows) {
    std::fprintf(stderr, "statements_bench: the statements list %lld invoices, sqlite3 %lld rows\n",
                 static_cast<long long>(printed), static_cast<long long>(peerRows));
    status = 1;
  }
  bench::printFigure("seconds", "statements_full_ours", ours);
  bench::printFigure("seconds", "statements_full_sqlite3_csv", peer);
  bench::printRatio("statements_vs_sqlite3_csv", ours, peer);
  std::fflush(stdout);

  // One vendor's statement: the middle vendor in code order of each company.
  const auto middle = [](const fs::path& root, long vendors) {
    return firstText(root / "MENU" / "DATA" / "VENDORS.DAT",
                     "SELECT \"CODE\" FROM VENDORS ORDER BY \"CODE\" LIMIT 1 OFFSET " + std::to_string(vendors / 2));
  };
  const std::string bigVendor = middle(big, vendorCount), smallVendor = middle(small, 100);
  std::vector<double> custBig, custSmall;
  Mem.NetDays = 0;
  for (int i = 0; i <= 15; ++i) {
    Mem.StatementVendor = bigVendor;
    const double b = runReport(big, reports::CUSTNET) * 1000;
    Mem.StatementVendor = smallVendor;
    const double s = runReport(small, reports::CUSTNET) * 1000;
    if (i == 0) continue;
    custBig.push_back(b);
    custSmall.push_back(s);
  }
  bench::printFigure("ms", "custnet_1M", custBig);
  bench::printFigure("ms", "custnet_1K", custSmall);
  bench::printRatio("custnet_1M_vs_1K", custBig, custSmall);
  std::fflush(stdout);

  // What the terminal receives during one full run: the status line's progress.
  {
    Pty pty;
    std::string why;
    auto backend = rt::TerminalScreen::start(pty.slaveOut(), "xterm-256color", &why);
    if (!pty.ok() || !backend) {
      std::fprintf(stderr, "statements_bench: cannot start the terminal backend: %s\n", why.c_str());
      return 1;
    }
    rt::setScreen(std::make_unique<rt::Screen>(std::move(backend)));
    rt::screen().flush();
    pty.drain();
    std::atomic<bool> running{true};
    std::atomic<size_t> bytes{0};
    std::thread reader([&] {
      while (running) bytes += pty.drain(20, 20).size();
    });
    const double s = runReport(big, reports::OPENINV);
    rt::screen().flush();
    running = false;
    reader.join();
    bytes += pty.drain().size();
    std::printf("bytes statements_status_line %zu (in %.1f s)\n", bytes.load(), s);
    rt::installHeadlessScreen();
  }
  std::fflush(stdout);
  std::error_code ec;
  if (chdir(fs::temp_directory_path().c_str()) != 0) std::perror("chdir");
  if (!std::getenv("KEEP") && !reuse) fs::remove_all(work, ec);
  return status;
}
