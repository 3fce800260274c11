// Posting one payment on a large company: it must read only the invoices of the
// vendors it touches, however many invoices the file holds. A demo company is
// built in a temporary directory (`zeph-data demo`, 100,000 vendors and
// 1,000,000 invoices by default; `posting_bench VENDORS INVOICES` for another
// size); SALESPOST then posts new payments, as the payment form hands them over
// (with VENDORS, ORDERAP and PAYMENTP open),
// on the first invoice of the vendor in the middle of the code order, and
// changes one of them. The peer is SQLite making the same changes with plain SQL
// (the payment added, the invoice's two amounts, the vendor's sum and balance),
// each file's writes in a transaction of its own, through the same indexes. Prints
//   posting ROLE invoices N reads R ms T sqlite_ms S   (medians of five runs)
//   reads posting_beyond_own_invoices X   records read past the vendor's own
//                                         invoices (target <= 2: the invoice held
//                                         and the record that ends the range)
//   ratio posting_vs_sqlite3 R
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/open_files.h"
#include "data/records.h"
#include "payables/posting.h"
#include "runtime/errors.h"
#include "runtime/headless_screen.h"
#include "runtime/keyboard.h"
#include "runtime/record_file.h"
#include "services/globals.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

class AnyKey : public rt::KeySource {
 public:
  int readKey(int timeoutMs) override { return timeoutMs == 0 ? 0 : 'x'; }
};

std::string text(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  std::string out;
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  return out;
}

// A placeholder as the payment table stores it; its bytes.
std::vector<uint8_t> placeholder(int64_t receipt) {
  PaymentpRecord buf;
  rt::RecordFile f(data::paymentpDef(), buf);
  f.open(rt::OpenMode::Shared);
  buf.clear();
  buf.RECIEPTNUM = receipt;
  f.add();
  return rt::errorCode() == 0 ? buf.bytes() : std::vector<uint8_t>{};
}

}  // namespace

int main(int argc, char** argv) {
  const long vendorCount = argc > 1 ? std::atol(argv[1]) : 100000;
  const long invoiceCount = argc > 2 ? std::atol(argv[2]) : 1000000;
  std::string tmpl = (fs::temp_directory_path() / "zeph-posting-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path root = tmpl;
  if (!bench::runQuiet({std::string(ZEPH_BUILD_DIR) + "/zeph-data", "demo", "--root", root.string(), "--vendors",
                        std::to_string(vendorCount), "--invoices", std::to_string(invoiceCount)})) {
    std::fprintf(stderr, "posting_bench: zeph-data demo failed\n");
    return 1;
  }
  const fs::path data = root / "MENU" / "DATA";
  std::string vendor, order, invoices, receipt;
  {
    sqlite3* db = nullptr;
    sqlite3_open((data / "VENDORS.DAT").c_str(), &db);
    sqlite3_exec(db, ("ATTACH '" + (data / "ORDERAP.DAT").string() + "' AS o; ATTACH '" +
                      (data / "PAYMENTP.DAT").string() + "' AS p")
                         .c_str(),
                 nullptr, nullptr, nullptr);
    vendor = text(db, "SELECT \"CODE\" FROM \"VENDORS\" ORDER BY \"CODE\" LIMIT 1 OFFSET " +
                          std::to_string(vendorCount / 2));
    order = text(db, "SELECT min(\"ORDER\") FROM o.\"ORDERAP\" WHERE \"CUS_CODE\" = '" + vendor + "'");
    invoices = text(db, "SELECT count(*) FROM o.\"ORDERAP\" WHERE \"CUS_CODE\" = '" + vendor + "'");
    receipt = text(db, "SELECT coalesce(max(\"RECIEPTNUM\"), 0) FROM p.\"PAYMENTP\"");
    sqlite3_close(db);
  }
  if (order.empty()) {
    std::fprintf(stderr, "posting_bench: the middle vendor has no invoice\n");
    return 1;
  }

  rt::setDriveRoot(root.string());
  resetGlobals();
  sSingleMulti = "M";
  rt::installHeadlessScreen();
  rt::keyboard().setSource(std::make_unique<AnyKey>());
  // The files open as the payment form has them when it hands over.
  int32_t vendorsHere = 0, orderapHere = 0, paymentsHere = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, vendorsHere, VEN, "VENDORS");
  OPEN_(ORDERAP, Mem.OrderApOpen, orderapHere, OR2, "ORDERAP");
  OPEN_(PAYMENTP, Mem.PaymentPOpen, paymentsHere, IN2, "PAYMENTP");
  int status = 0;
  int64_t next = std::atoll(receipt.c_str());
  std::vector<double> times;
  int64_t reads = 0;
  std::vector<uint8_t> posted;
  for (int run = 0; run < 5; ++run) {
    const std::vector<uint8_t> before = placeholder(++next);
    Post.Before.assign(before);
    IN2.assign(before);
    IN2.CUS_CODE = vendor;
    IN2.ORDER = std::atoll(order.c_str());
    IN2.AMTDUE.setScaled(100);
    Mem.Action = 2;
    const auto t0 = Clock::now();
    SALESPOST();
    times.push_back(msSince(t0));
    if (Mem.Action != 0) {
      std::fprintf(stderr, "posting_bench: not posted: %s\n", Post.Result.text.c_str());
      return 1;
    }
    reads = Post.Result.invoiceReads;
    posted = IN2.bytes();
  }
  const double newMs = median(times);
  // A change of the last payment: the difference only.
  Post.Before.assign(posted);
  IN2.assign(posted);
  IN2.AMTDUE.setScaled(150);
  Mem.Action = 2;
  const auto c0 = Clock::now();
  SALESPOST();
  const double changeMs = msSince(c0);
  if (Mem.Action != 0) status = 1;
  const int64_t changeReads = Post.Result.invoiceReads;
  CLOSE_(PAYMENTP, Mem.PaymentPOpen, paymentsHere);
  CLOSE_(ORDERAP, Mem.OrderApOpen, orderapHere);
  CLOSE_(VENDORS, Mem.VendorsOpen, vendorsHere);

  // The peer: the same changes in plain SQL, one transaction per file as the files are separate databases.
  std::vector<double> peer;
  {
    sqlite3* v = nullptr;
    sqlite3* o = nullptr;
    sqlite3* p = nullptr;
    sqlite3_open((data / "VENDORS.DAT").c_str(), &v);
    sqlite3_open((data / "ORDERAP.DAT").c_str(), &o);
    sqlite3_open((data / "PAYMENTP.DAT").c_str(), &p);
    for (sqlite3* db : {v, o, p}) sqlite3_busy_timeout(db, 5000);
    for (int run = 0; run < 5; ++run) {
      const auto t0 = Clock::now();
      sqlite3_exec(p, ("BEGIN IMMEDIATE; INSERT INTO \"PAYMENTP\" (\"RECIEPTNUM\", \"CUS_CODE\", \"ORDER\", \"AMTDUE\") "
                       "VALUES (" + std::to_string(++next) + ", '" + vendor + "', " + order + ", 100); COMMIT")
                          .c_str(),
                   nullptr, nullptr, nullptr);
      sqlite3_exec(o, ("BEGIN IMMEDIATE; UPDATE \"ORDERAP\" SET \"AMTPAID\" = \"AMTPAID\" + 100, \"AMTDUE\" = "
                       "\"AMTDUE\" - 100 WHERE \"ORDER\" <> 0 AND \"ORDER\" = " + order + "; COMMIT")
                          .c_str(),
                   nullptr, nullptr, nullptr);
      const std::string sum = text(o, "SELECT coalesce(sum(\"AMTDUE\"), 0) FROM \"ORDERAP\" WHERE \"CUS_CODE\" <> '' AND \"CUS_CODE\" = '" +
                                          vendor + "'");
      sqlite3_exec(v, ("BEGIN IMMEDIATE; UPDATE \"VENDORS\" SET \"DUE\" = " + sum + " WHERE \"CODE\" = '" + vendor +
                       "'; COMMIT")
                          .c_str(),
                   nullptr, nullptr, nullptr);
      peer.push_back(msSince(t0));
    }
    for (sqlite3* db : {v, o, p}) sqlite3_close(db);
  }
  const double peerMs = median(peer);
  const long long own = std::atoll(invoices.c_str());
  std::printf("posting new %s invoices %lld reads %lld ms %.3f sqlite_ms %.3f\n", vendor.c_str(), own,
              static_cast<long long>(reads), newMs, peerMs);
  std::printf("posting change %s invoices %lld reads %lld ms %.3f\n", vendor.c_str(), own,
              static_cast<long long>(changeReads), changeMs);
  std::printf("reads posting_beyond_own_invoices %lld\n",
              static_cast<long long>(std::max(reads, changeReads) - own));
  std::printf("ratio posting_vs_sqlite3 %.2f\n", peerMs > 0 ? newMs / peerMs : 0.0);
  std::fflush(stdout);
  std::error_code ec;
  if (!std::getenv("KEEP")) fs::remove_all(root, ec);
  return status;
}
