// F8's balance update on a large company: it must read only the vendor's own
// invoices, however many invoices the file holds. A demo company is built in a
// temporary directory (`zeph-data demo`, 100,000 vendors and 1,000,000 invoices
// by default; `balance_bench VENDORS INVOICES` for another size), and BALUPDATE
// runs as F8 calls it (the vendor read into the buffer, the vendor file open as
// the table has it) for the vendor with the most invoices, the first, middle and
// last vendor in code order, and a vendor without invoices (the demo gives
// every vendor some, so one is added in the middle of the key). The peer is SQLite
// summing the same invoices through the same index (a prepared statement of the
// C API). Prints, per vendor,
//   balance ROLE CODE invoices N reads R ms T sum_ms U sqlite_ms S
// (R: ORDERAP records read; T the whole F8 - opening ORDERAP, the held re-read,
// the sum and the durable rewrite; U the sum alone, what SQLite's figure S does;
// medians of five runs; the stored VEN.DUE is checked against SQLite's sum), then
//   reads balance_beyond_own_invoices X   the most records read past a vendor's
//                                         own invoices (target <= 1: the record
//                                         that ends the range)
//   ratio balance_busiest_vs_sqlite3 R    the busiest vendor's F8 over SQLite's sum
//   ratio balance_sum_busiest_vs_sqlite3 R  its sum alone over SQLite's sum
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/open_files.h"
#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/headless_screen.h"
#include "runtime/keyboard.h"
#include "runtime/record_file.h"
#include "services/globals.h"
#include "vendors/balance.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A message that waits for a key gets one at once (the run then fails the check).
class AnyKey : public rt::KeySource {
 public:
  int readKey(int timeoutMs) override { return timeoutMs == 0 ? 0 : 'x'; }
};

class Db {
 public:
  explicit Db(const fs::path& file) { sqlite3_open_v2(file.c_str(), &h_, SQLITE_OPEN_READONLY, nullptr); }
  ~Db() { sqlite3_close(h_); }
  sqlite3* h() const { return h_; }
  // The first column of the first row of `sql`, with ?1 bound to `arg` when given.
  std::string text(const char* sql, const std::string& arg = {}) const {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h_, sql, -1, &st, nullptr);
    if (!arg.empty()) sqlite3_bind_text(st, 1, arg.c_str(), static_cast<int>(arg.size()), SQLITE_TRANSIENT);
    std::string out;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* h_ = nullptr;
};

struct Peer {
  int64_t invoices = 0, cents = 0;
  double ms = 0;
};

// SQLite's own sum of the vendor's amounts due, through the OR2:CUST_KEY index.
Peer sqliteSum(const Db& orderap, const std::string& code) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(orderap.h(),
                     "SELECT COUNT(*), COALESCE(SUM(\"AMTDUE\"), 0) FROM \"ORDERAP\" "
                     "WHERE (\"CUS_CODE\" <> '') AND \"CUS_CODE\" = ?1",
                     -1, &st, nullptr);
  Peer p;
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    const auto t0 = Clock::now();
    sqlite3_bind_text(st, 1, code.c_str(), static_cast<int>(code.size()), SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) {
      p.invoices = sqlite3_column_int64(st, 0);
      p.cents = sqlite3_column_int64(st, 1);
    }
    sqlite3_reset(st);
    times.push_back(msSince(t0));
  }
  sqlite3_finalize(st);
  p.ms = median(times);
  return p;
}

struct Ours {
  int64_t reads = 0, cents = 0;
  double ms = 0, sumMs = 0;
};

// F8's call: the highlighted vendor read into the buffer, Mem.Action 0.
bool balanceUpdate(const std::string& code, Ours& o) {
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    VEN.CODE = code;
    VENDORS.get(VendorsRecord::VEND_KEY);
    if (rt::errorCode() != 0) return false;
    Mem.Action = 1;   // left as it is when the update fails
    const int64_t before = vendors::balanceInvoiceReads();
    const auto t0 = Clock::now();
    BALUPDATE();
    times.push_back(msSince(t0));
    if (Mem.Action != 0) return false;
    o.reads = vendors::balanceInvoiceReads() - before;
    o.cents = VEN.DUE.scaled();
  }
  o.ms = median(times);
  // The sum alone, with ORDERAP open as during the update.
  int32_t here = 0;
  OPEN_(ORDERAP, Mem.OrderApOpen, here, OR2, "ORDERAP");
  times.clear();
  for (int run = 0; run < 5; ++run) {
    const auto t0 = Clock::now();
    const vendors::DueResult r = vendors::computeVendorDue(code);
    times.push_back(msSince(t0));
    if (!r.ok() || r.cents != o.cents) return false;
  }
  CLOSE_(ORDERAP, Mem.OrderApOpen, here);
  o.sumMs = median(times);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const long vendorCount = argc > 1 ? std::atol(argv[1]) : 100000;
  const long invoiceCount = argc > 2 ? std::atol(argv[2]) : 1000000;
  std::string tmpl = (fs::temp_directory_path() / "zeph-balance-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path root = tmpl;
  const auto t0 = Clock::now();
  if (!bench::runQuiet({std::string(ZEPH_BUILD_DIR) + "/zeph-data", "demo", "--root", root.string(), "--vendors",
                        std::to_string(vendorCount), "--invoices", std::to_string(invoiceCount)})) {
    std::fprintf(stderr, "balance_bench: zeph-data demo failed\n");
    return 1;
  }
  std::printf("seconds demo_%ld_%ld %.1f\n", vendorCount, invoiceCount, msSince(t0) / 1000);

  const fs::path data = root / "MENU" / "DATA";
  struct Pick {
    const char* role;
    std::string code;
  };
  std::vector<Pick> picks;
  {
    Db vendors(data / "VENDORS.DAT");
    sqlite3_exec(vendors.h(), ("ATTACH '" + (data / "ORDERAP.DAT").string() + "' AS o").c_str(), nullptr, nullptr,
                 nullptr);
    picks.push_back({"busiest", vendors.text("SELECT \"CUS_CODE\" FROM o.\"ORDERAP\" WHERE \"CUS_CODE\" <> '' "
                                             "GROUP BY \"CUS_CODE\" ORDER BY COUNT(*) DESC LIMIT 1")});
    picks.push_back({"first", vendors.text("SELECT \"CODE\" FROM \"VENDORS\" ORDER BY \"CODE\" LIMIT 1")});
    picks.push_back({"middle", vendors.text(("SELECT \"CODE\" FROM \"VENDORS\" ORDER BY \"CODE\" LIMIT 1 OFFSET " +
                                             std::to_string(vendorCount / 2)).c_str())});
    picks.push_back({"last", vendors.text("SELECT \"CODE\" FROM \"VENDORS\" ORDER BY \"CODE\" DESC LIMIT 1")});
    picks.push_back({"none", vendors.text("SELECT \"CODE\" FROM \"VENDORS\" v WHERE NOT EXISTS (SELECT 1 FROM "
                                          "o.\"ORDERAP\" WHERE \"CUS_CODE\" <> '' AND \"CUS_CODE\" = v.\"CODE\") LIMIT 1")});
  }

  rt::setDriveRoot(root.string());
  resetGlobals();
  rt::installHeadlessScreen();
  rt::keyboard().setSource(std::make_unique<AnyKey>());
  int32_t vendorsHere = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, vendorsHere, VEN, "VENDORS");
  if (picks.back().code.empty() && !picks[2].code.empty()) {
    // The demo gives every vendor invoices: a vendor without any, in the middle
    // of the key (demo codes end in a digit, so this code is new).
    VEN.clear();
    VEN.CODE = picks[2].code.substr(0, 7) + "A";
    VEN.NAME = "No Invoices";
    VENDORS.add();
    if (rt::errorCode() == 0) picks.back().code = VEN.CODE.clip();
  }
  Db orderap(data / "ORDERAP.DAT");
  int64_t beyond = 0;
  double busiestRatio = 0, busiestSumRatio = 0;
  int status = 0;
  for (const Pick& p : picks) {
    if (p.code.empty()) continue;
    Ours ours;
    if (!balanceUpdate(p.code, ours)) {
      std::fprintf(stderr, "balance_bench: the update of %s failed\n", p.code.c_str());
      status = 1;
      continue;
    }
    const Peer peer = sqliteSum(orderap, p.code);
    std::printf("balance %s %s invoices %lld reads %lld ms %.3f sum_ms %.3f sqlite_ms %.3f\n", p.role,
                p.code.c_str(), static_cast<long long>(peer.invoices), static_cast<long long>(ours.reads), ours.ms,
                ours.sumMs, peer.ms);
    if (ours.cents != peer.cents) {
      std::fprintf(stderr, "balance_bench: %s stored %lld cents, its invoices add up to %lld\n", p.code.c_str(),
                   static_cast<long long>(ours.cents), static_cast<long long>(peer.cents));
      status = 1;
    }
    beyond = std::max(beyond, ours.reads - peer.invoices);
    if (&p == &picks.front() && peer.ms > 0) {
      busiestRatio = ours.ms / peer.ms;
      busiestSumRatio = ours.sumMs / peer.ms;
    }
  }
  CLOSE_(VENDORS, Mem.VendorsOpen, vendorsHere);
  std::printf("reads balance_beyond_own_invoices %lld\n", static_cast<long long>(beyond));
  std::printf("ratio balance_busiest_vs_sqlite3 %.2f\n", busiestRatio);
  std::printf("ratio balance_sum_busiest_vs_sqlite3 %.2f\n", busiestSumRatio);
  std::fflush(stdout);
  std::error_code ec;
  if (!std::getenv("KEEP")) fs::remove_all(root, ec);
  return status;
}
