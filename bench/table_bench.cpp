// The vendor table's keystrokes on a small and a large file: a keystroke must read
// a page at most, by key, whatever the size of the file. Two demo companies are
// built in a temporary directory (`zeph-data demo`, 1,000 and 1,000,000 vendors by
// default; `table_bench SMALL LARGE` for other sizes), and the real vendor table
// runs over each on the headless screen, fed by a key source that times every
// keystroke from the moment it is handed over until the table waits again
// (drawing and the screen flush included) and counts the records read meanwhile.
// Prints, per size and keystroke, the records read and the median time:
//   keystroke N KEY reads R ms T
//   ms table_open_N T            opening the table until it waits for the first key
//                                (target on the large file < 50 ms)
//   ratio table_key_1M_vs_1K R   the slowest keystroke's median on the large file
//                                over its median on the small one (target <= 2)
//   key table_slowest_key KEY    which keystroke that was
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/records.h"
#include "services/globals.h"
#include "runtime/errors.h"
#include "runtime/headless_screen.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/record_file.h"
#include "screens/table.h"
#include "screens/table_probe.h"
#include "vendors/vendors.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
namespace key = rt::key;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The keys, and what each cost. Nothing is ever typed ahead: a look at the
// keyboard finds no key waiting, so every key is handled on its own.
class TimedKeys : public rt::KeySource {
 public:
  struct Step {
    std::string name;   // empty: not measured (a key that sets up the next one)
    int key;
  };
  explicit TimedKeys(std::vector<Step> steps) : steps_(std::move(steps)) {}

  void start() { start_ = Clock::now(); }
  int readKey(int timeoutMs) override {
    if (timeoutMs == 0) return 0;
    const int64_t reads = screens::tableReads();
    if (first_) {
      openMs = msSince(start_);
      openReads = reads;
      first_ = false;
    } else if (!current_.empty()) {
      times[current_].push_back(msSince(handedOver_));
      readCounts[current_] = std::max(readCounts[current_], reads - readsBefore_);
    }
    if (next_ >= steps_.size()) return 279;   // RejectKey: leave the table
    const Step& s = steps_[next_++];
    current_ = s.name;
    readsBefore_ = screens::tableReads();
    handedOver_ = Clock::now();
    return s.key;
  }

  double openMs = 0;
  int64_t openReads = 0;
  std::map<std::string, std::vector<double>> times;
  std::map<std::string, int64_t> readCounts;   // the most any one keystroke read

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool first_ = true;
  std::string current_;
  int64_t readsBefore_ = 0;
  Clock::time_point start_, handedOver_;
};

std::vector<TimedKeys::Step> script() {
  std::vector<TimedKeys::Step> s;
  for (int i = 0; i < 40; ++i) s.push_back({"Down", key::Down});
  for (int i = 0; i < 40; ++i) s.push_back({"PgDn", key::PgDn});
  for (int i = 0; i < 15; ++i) {
    s.push_back({"Ctrl-PgDn", key::CtrlPgDn});
    s.push_back({"", key::CtrlPgUp});
  }
  for (int i = 0; i < 40; ++i) {
    s.push_back({"locator letter", 'A' + (i * 7) % 26});
    s.push_back({"", key::Down});   // empties the locator again
  }
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Result {
  double openMs = 0;
  std::map<std::string, double> medians;
  std::map<std::string, int64_t> reads;
};

Result measure(const fs::path& root) {
  rt::setDriveRoot(root.string());
  resetGlobals();
  rt::installHeadlessScreen();
  Result r;
  for (int round = 0; round < 2; ++round) {   // the second round runs on a warm page cache
    auto keys = std::make_unique<TimedKeys>(script());
    TimedKeys* k = keys.get();
    rt::keyboard().setSource(std::move(keys));
    Mem.Action = 0;
    k->start();
    VENDOR();
    if (rt::errorCode() != 0) {
      std::fprintf(stderr, "table_bench: %s\n", rt::errorText().c_str());
      std::exit(1);
    }
    r.openMs = k->openMs;
    for (const auto& [name, t] : k->times) r.medians[name] = median(t);
    r.reads = k->readCounts;
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int small = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int large = argc > 2 ? std::atoi(argv[2]) : 1000000;
  std::string tmpl = (fs::temp_directory_path() / "zeph-table-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  std::map<int, Result> results;
  for (int n : {small, large}) {
    const fs::path root = dir / std::to_string(n);
    fs::create_directories(root);
    const auto t0 = Clock::now();
    if (!bench::runQuiet({std::string(ZEPH_BUILD_DIR) + "/zeph-data", "demo", "--root", root.string(), "--vendors",
                   std::to_string(n), "--invoices", "100"})) {
      std::fprintf(stderr, "table_bench: zeph-data demo --vendors %d failed\n", n);
      return 1;
    }
    std::printf("seconds demo_%d %.1f\n", n, msSince(t0) / 1000);
    results[n] = measure(root);
    const Result& r = results[n];
    for (const auto& [name, ms] : r.medians)
      std::printf("keystroke %d %s reads %lld ms %.3f\n", n, name.c_str(), static_cast<long long>(r.reads.at(name)), ms);
    std::printf("ms table_open_%d %.2f\n", n, r.openMs);
    std::fflush(stdout);
  }
  double worst = 0;
  std::string worstKey;
  for (const auto& [name, ms] : results[large].medians) {
    const double base = results[small].medians[name];
    const double ratio = base > 0 ? ms / base : 0;
    if (ratio > worst) {
      worst = ratio;
      worstKey = name;
    }
  }
  std::printf("ratio table_key_1M_vs_1K %.2f\n", worst);
  std::printf("key table_slowest_key %s\n", worstKey.c_str());
  std::error_code ec;
  if (!std::getenv("KEEP")) fs::remove_all(dir, ec);
  return 0;
}
