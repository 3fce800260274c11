// The vendor list on a large company, tagged-only against the same list of
// every vendor, and the vendor print module's entry clearing a previous
// visit's tags.
//
// A company of N vendors (1,000,000 by default; `vendor_list_bench N`) is
// written straight into VENDORS in a temporary directory, the names in an order
// other than the codes'. Then, on the headless screen:
//  1. N tags of this station in table 1 (a previous visit's), written in one
//     batch; POINTER1 entered: the time until it waits for its first key is
//     the entry with the clearing of those N tags.
//  2. 10 vendors tagged; the vendor list (CUSTLIST) run to a Disk file in
//     turns, tagged-only ("Y": one tag lookup per vendor read, 10 lines
//     printed) and every vendor ("N": no lookup, N vendors printed), ROUNDS
//     pairs (3 by default, `vendor_list_bench N ROUNDS`). The report run is
//     the program's except the destination dialog (a stand-in choosing Disk)
//     and the clean-up of the disk file (left out: it is the same for any
//     report and would measure the file's size).
// Prints
//   vendors N
//   seconds pointer1_entry_clearing T tags N   and whether they were all cleared
//   seconds taglist S / spread, seconds list S / spread
//   ratio taglist_vs_list R / spread           the goal is at most 1.3
//   seconds gettag_per_vendor T                N GETTAG_ calls, one per vendor, for
//                                              comparison with the list's one read of the tags
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/records.h"
#include "measure.h"
#include "program/procedure_table.h"
#include "reports/vendor_reports.h"
#include "run_program.h"
#include "runtime/errors.h"
#include "runtime/headless_screen.h"
#include "runtime/keyboard.h"
#include "runtime/record_file.h"
#include "services/globals.h"
#include "services/report_destination.h"
#include "tags/pointer1.h"
#include "tags/tags.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kReject = 279;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The first wait for a key ends the module: its time since `start` is kept.
class FirstWait : public rt::KeySource {
 public:
  explicit FirstWait(Clock::time_point& start) : start_(start) {}
  int readKey(int timeoutMs) override {
    if (timeoutMs == 0) return 0;   // a look at the keyboard: nothing typed ahead
    if (seconds < 0) seconds = since(start_);
    return kReject;
  }
  double seconds = -1;

 private:
  Clock::time_point& start_;
};

bool makeCompany(const fs::path& root, int64_t vendors) {
  if (!bench::runQuiet({std::string(ZEPH_BUILD_DIR) + "/zeph-data", "init", "--root", root.string(), "--heading",
                        "Benchmark"}))
    return false;
  rt::setDriveRoot(root.string());
  VENDORS.open(rt::OpenMode::Exclusive);
  if (rt::errorCode() != 0) return false;
  VENDORS.begin();
  char text[40];
  for (int64_t i = 1; i <= vendors; ++i) {
    VEN.clear();
    std::snprintf(text, sizeof text, "V%07lld", static_cast<long long>(i));
    VEN.CODE = text;
    // Name order is not code order: a fixed shuffle of the numbers.
    std::snprintf(text, sizeof text, "Vendor %07lld", static_cast<long long>((i * 7919) % vendors));
    VEN.NAME = text;
    VEN.PHONE1 = 6175550000 + i % 10000;
    VEN.CONTACT1 = "Benchmark Contact";
    VEN.CITY = "Boston";
    VEN.STATE = "MA";
    VEN.ZIP = 21340000;
    VENDORS.add();
    if (rt::errorCode() != 0) return false;
  }
  VENDORS.commit();
  const bool ok = rt::errorCode() == 0;
  VENDORS.close();
  return ok;
}

// This station's tags of table 1 on vendors 1..n, in one batch.
bool tagFirst(int64_t n, const char* value) {
  if (TAG_(10).empty()) return false;
  for (int64_t p = 1; p <= n; ++p) SETTAG_(1, static_cast<int32_t>(p), value);
  TAG_(11);
  return rt::errorCode() == 0;
}

int64_t tagsOfTable1(int64_t upTo) {
  int64_t n = 0;
  int32_t here = 0;
  OPENTF_(here);
  for (int64_t p = 1; p <= upTo; ++p)
    if (!GETTAG_(1, static_cast<int32_t>(p)).empty()) ++n;
  CLOSETF_(here);
  return n;
}

double listSeconds(const char* tagOnly) {
  Mem.TagOnly = tagOnly;
  const auto start = Clock::now();
  reports::CUSTLIST();
  return since(start);
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t vendors = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  std::string tmpl = (fs::temp_directory_path() / "zeph-vendorlist-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  const fs::path old = fs::current_path();
  fs::current_path(dir);   // the tag file and the report lie in the current directory
  resetGlobals();
  const auto made = Clock::now();
  if (!makeCompany(dir, vendors)) {
    std::fprintf(stderr, "vendor_list_bench: making the company: %s\n", rt::errorText().c_str());
    return 1;
  }
  std::printf("vendors %lld (written in %.1f s)\n", static_cast<long long>(vendors), since(made));
  std::fflush(stdout);

  rt::installHeadlessScreen();
  resetGlobals();
  Tag.Mode = "M";
  zeph::installProcedureTable();
  zeph::ReportDestination calls = zeph::reportDestination();
  calls.getDevice = [](uint8_t& destination, int16_t& copies, bool) {
    destination = 3;
    copies = 1;
    Mem.Device = "LIST.TXT";
    return true;
  };
  calls.cleanRpt = nullptr;
  zeph::setReportDestination(calls);

  // 1. Entry clearing a previous visit's tags.
  bool failed = !tagFirst(vendors, "T");
  const int64_t before = failed ? 0 : tagsOfTable1(vendors);
  Clock::time_point start = Clock::now();
  auto source = std::make_unique<FirstWait>(start);
  FirstWait* wait = source.get();
  rt::keyboard().setSource(std::move(source));
  Mem.Action = 0;
  start = Clock::now();
  POINTER1();
  const int64_t after = tagsOfTable1(vendors);
  std::printf("seconds pointer1_entry_clearing %.3f tags %lld left %lld\n", wait->seconds,
              static_cast<long long>(before), static_cast<long long>(after));
  failed = failed || wait->seconds < 0 || before != vendors || after != 0;

  // 2. Ten tags; the list tagged-only and of every vendor, in turns.
  for (int i = 1; i <= 10; ++i)
    SETTAG_(1, static_cast<int32_t>(i * (vendors / 10)), std::to_string(i));
  std::vector<double> tagged, all;
  for (int r = 0; r < rounds && !failed; ++r) {
    tagged.push_back(listSeconds("Y"));
    all.push_back(listSeconds("N"));
    failed = rt::errorCode() != 0;
  }
  // For comparison: asking GETTAG_ once per vendor instead (the tag file open).
  {
    const auto asked = Clock::now();
    const int64_t found = tagsOfTable1(vendors);
    std::printf("seconds gettag_per_vendor %.3f found %lld\n", since(asked), static_cast<long long>(found));
    failed = failed || found != 10;
  }
  if (failed) std::fprintf(stderr, "vendor_list_bench: failed: %s\n", rt::errorText().c_str());
  bench::printFigure("seconds", "taglist", tagged);
  bench::printFigure("seconds", "list", all);
  bench::printRatio("taglist_vs_list", tagged, all);
  ENDTAGS_();
  fs::current_path(old);
  std::error_code ec;
  if (!std::getenv("KEEP")) fs::remove_all(dir, ec);
  return failed ? 1 : 0;
}
