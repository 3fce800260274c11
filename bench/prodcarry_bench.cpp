// F5's products list on a small and a large company: opening it and paging
// through it must read the vendor's own products (a page at most per key), so
// each keystroke costs the same whatever the size of PRODUCTS. Two demo
// companies are built in a temporary directory (`zeph-data demo --products`:
// 1,000 products over 100 vendors and 1,000,000 over 100,000 by default;
// `prodcarry_bench SMALL LARGE` for other product counts, ten per vendor), and
// PRODCARRY runs as F5 calls it (the vendor in the buffer, VENDORS open as the
// vendor table has it) on the headless screen for four vendors the benchmark
// adds to both companies: one whose twelve products (two pages) come first in
// PRO.VENCARY, one whose twelve lie in the middle of the key, one whose twelve
// come last, and one without products in the middle. A key source times every keystroke from the
// moment it is handed over until the list waits again (drawing included) and
// counts the records the list read meanwhile; opening counts as a keystroke.
// Prints, per size, vendor and keystroke, the medians over the rounds:
//   vendor N POS CODE products K
//   keystroke N POS KEY reads R ms T max M
// then
//   ms prodcarry_slowest_1M T     the slowest keystroke's median on the large
//                                 company (target < 50 ms)
//   reads prodcarry_most_N R      the most records any keystroke read
//   reads prodcarry_same_reads Y  every keystroke read the same on both sizes
//   ratio prodcarry_key_1M_vs_1K R  the worst ratio of a keystroke's median on
//                                 the large company over the same keystroke of
//                                 the same position on the small (target <= 2)
//   key prodcarry_slowest_key POS KEY  which keystroke that was
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/open_files.h"
#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/headless_screen.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/record_file.h"
#include "screens/table_probe.h"
#include "services/globals.h"
#include "vendors/vendors.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
namespace key = rt::key;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 25;
constexpr int kReject = 279;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Step {
  std::string name;
  int key;
};

// The keys, and what each cost. Nothing is typed ahead: a look at the keyboard
// finds no key waiting, so each key is handled on its own.
class TimedKeys : public rt::KeySource {
 public:
  explicit TimedKeys(std::vector<Step> steps) : steps_(std::move(steps)) {}
  void start() {
    current_ = "open";
    readsBefore_ = 0;
    handedOver_ = Clock::now();
  }
  int readKey(int timeoutMs) override {
    if (timeoutMs == 0) return 0;
    if (!current_.empty()) {
      times[current_].push_back(msSince(handedOver_));
      reads[current_] = std::max(reads[current_], screens::tableReads() - readsBefore_);
    }
    if (next_ >= steps_.size()) {
      current_.clear();
      return kReject;
    }
    const Step& s = steps_[next_++];
    current_ = s.name;
    readsBefore_ = screens::tableReads();
    handedOver_ = Clock::now();
    return s.key;
  }
  std::map<std::string, std::vector<double>> times;
  std::map<std::string, int64_t> reads;

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  std::string current_;
  int64_t readsBefore_ = 0;
  Clock::time_point handedOver_;
};

std::vector<Step> pagingScript() {
  std::vector<Step> s;
  for (int i = 0; i < 12; ++i) s.push_back({"Down", key::Down});
  for (int i = 0; i < 3; ++i) s.push_back({"PgDn", key::PgDn});
  for (int i = 0; i < 3; ++i) s.push_back({"PgUp", key::PgUp});
  s.push_back({"Ctrl-PgDn", key::CtrlPgDn});
  s.push_back({"Up", key::Up});
  s.push_back({"Ctrl-PgUp", key::CtrlPgUp});
  return s;
}

struct Pick {
  std::string position, code;
  int64_t products = 0;
};

// The vendors measured, added by the benchmark to the demo company so that both
// sizes have the same lists in the same places: three with kPaged products (two
// pages) whose products come first in PRO.VENCARY, in the middle of it (between
// two demo vendors' products) and last, and one without products in the middle.
// Each key then reads the same records on both sizes.
constexpr int64_t kPaged = 12;

bool addVendor(const std::string& code, int64_t products) {
  VEN.clear();
  VEN.CODE = code;
  VEN.NAME = "Benchmark Vendor";
  VENDORS.add();
  if (rt::errorCode() != 0) return false;
  for (int64_t i = 1; i <= products; ++i) {
    PRO.clear();
    PRO.ITEM = code + "-" + std::to_string(i);
    PRO.DESC = "Benchmark product";
    PRO.DISTRIBUTOR = code;
    PRO.PRICE.setScaled(100 * i);
    PRO.QNTAV = i % 3 == 0 ? -i : i;
    PRO.TAXABLE = "Y";
    PRODUCTS.add();
    if (rt::errorCode() != 0) return false;
  }
  return true;
}

std::vector<Pick> placeVendors() {
  std::vector<std::string> codes;
  VENDORS.set(VendorsRecord::VEND_KEY);
  for (;;) {
    VENDORS.next();
    if (rt::errorCode() != 0) break;
    codes.push_back(VEN.CODE.clip());
  }
  rt::clearError();
  // Demo codes are three letters and digits: a code ending in a letter sorts
  // just after the vendor it was made from, before the next one.
  const std::string middle = codes[codes.size() / 2].substr(0, 7);
  std::vector<Pick> picks = {{"start", "0FIRST", kPaged}, {"middle", middle + "A", kPaged},
                             {"end", "ZZZZLAST", kPaged}, {"none", middle + "B", 0}};
  for (const Pick& p : picks)
    if (!addVendor(p.code, p.products)) {
      std::fprintf(stderr, "prodcarry_bench: adding %s: %s\n", p.code.c_str(), rt::errorText().c_str());
      std::exit(1);
    }
  return picks;
}

struct Result {
  std::vector<Pick> picks;
  std::map<std::string, std::map<std::string, double>> medians, maxima;   // position -> key -> ms
  std::map<std::string, std::map<std::string, int64_t>> reads;
};

Result measure(const fs::path& root) {
  rt::setDriveRoot(root.string());
  resetGlobals();
  rt::installHeadlessScreen();
  int32_t vendorsHere = 0, productsHere = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, vendorsHere, VEN, "VENDORS");
  OPEN_(PRODUCTS, Mem.ProductsOpen, productsHere, PRO, "PRODUCTS");
  Result r;
  r.picks = placeVendors();
  CLOSE_(PRODUCTS, Mem.ProductsOpen, productsHere);   // F5 finds PRODUCTS closed
  for (const Pick& pick : r.picks) {
    if (pick.code.empty()) {
      std::fprintf(stderr, "prodcarry_bench: no %s vendor\n", pick.position.c_str());
      std::exit(1);
    }
    std::map<std::string, std::vector<double>> times;
    for (int round = 0; round < kRounds; ++round) {
      auto keys = std::make_unique<TimedKeys>(pick.products > 0 ? pagingScript() : std::vector<Step>{});
      TimedKeys* k = keys.get();
      rt::keyboard().setSource(std::move(keys));
      VEN.CODE = pick.code;
      VENDORS.get(VendorsRecord::VEND_KEY);
      Mem.Action = 0;
      k->start();
      PRODCARRY();
      if (rt::errorCode() != 0) {
        std::fprintf(stderr, "prodcarry_bench: %s\n", rt::errorText().c_str());
        std::exit(1);
      }
      for (const auto& [name, t] : k->times) times[name].insert(times[name].end(), t.begin(), t.end());
      for (const auto& [name, n] : k->reads) r.reads[pick.position][name] = std::max(r.reads[pick.position][name], n);
    }
    for (const auto& [name, t] : times) {
      r.medians[pick.position][name] = median(t);
      r.maxima[pick.position][name] = *std::max_element(t.begin(), t.end());
    }
  }
  CLOSE_(VENDORS, Mem.VendorsOpen, vendorsHere);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int small = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int large = argc > 2 ? std::atoi(argv[2]) : 1000000;
  std::string tmpl = (fs::temp_directory_path() / "zeph-prodcarry-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  std::map<int, Result> results;
  for (int n : {small, large}) {
    const fs::path root = dir / std::to_string(n);
    fs::create_directories(root);
    const auto t0 = Clock::now();
    if (!bench::runQuiet({std::string(ZEPH_BUILD_DIR) + "/zeph-data", "demo", "--root", root.string(), "--vendors",
                          std::to_string(std::max(1, n / 10)), "--products", std::to_string(n), "--invoices", "0"})) {
      std::fprintf(stderr, "prodcarry_bench: zeph-data demo --products %d failed\n", n);
      return 1;
    }
    std::printf("seconds demo_%d %.1f\n", n, msSince(t0) / 1000);
    results[n] = measure(root);
    const Result& r = results[n];
    for (const Pick& p : r.picks) {
      std::printf("vendor %d %s %s products %lld\n", n, p.position.c_str(), p.code.c_str(),
                  static_cast<long long>(p.products));
      for (const auto& [name, ms] : r.medians.at(p.position))
        std::printf("keystroke %d %s %s reads %lld ms %.3f max %.3f\n", n, p.position.c_str(), name.c_str(),
                    static_cast<long long>(r.reads.at(p.position).at(name)), ms, r.maxima.at(p.position).at(name));
    }
    std::fflush(stdout);
  }
  double worst = 0, slowest = 0;
  std::string worstKey;
  bool sameReads = true;
  std::map<int, int64_t> most;
  for (int n : {small, large})
    for (const auto& [pos, keys] : results[n].reads)
      for (const auto& [name, reads] : keys) most[n] = std::max(most[n], reads);
  for (const auto& [pos, keys] : results[large].medians) {
    for (const auto& [name, ms] : keys) {
      slowest = std::max(slowest, ms);
      const double base = results[small].medians[pos][name];
      const double ratio = base > 0 ? ms / base : 0;
      if (ratio > worst) {
        worst = ratio;
        worstKey = pos + " " + name;
      }
    }
  }
  for (const auto& [pos, keys] : results[large].reads)
    for (const auto& [name, reads] : keys)
      if (results[small].reads[pos][name] != reads) sameReads = false;
  std::printf("ms prodcarry_slowest_1M %.3f\n", slowest);
  std::printf("reads prodcarry_most_%d %lld\n", small, static_cast<long long>(most[small]));
  std::printf("reads prodcarry_most_%d %lld\n", large, static_cast<long long>(most[large]));
  std::printf("reads prodcarry_same_reads %s\n", sameReads ? "yes" : "no");
  if (!sameReads) std::fprintf(stderr, "prodcarry_bench: a keystroke read more on the large company\n");
  std::printf("ratio prodcarry_key_1M_vs_1K %.2f\n", worst);
  std::printf("key prodcarry_slowest_key %s\n", worstKey.c_str());
  std::error_code ec;
  if (!std::getenv("KEEP")) fs::remove_all(dir, ec);
  return 0;
}
