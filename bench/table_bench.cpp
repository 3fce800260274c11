// The vendor table's keystrokes on a small and a large file: a keystroke must read
// a page at most, by key, whatever the size of the file. Two demo companies are
// built in a temporary directory (`zeph-data demo`, 1,000 and 1,000,000 vendors by
// default; `table_bench SMALL LARGE [ROUNDS]` for others), and the real vendor table
// runs over each on the real terminal backend into a pseudo-terminal, fed by a key
// source that times every keystroke from the moment it is handed over until the
// table waits again (drawing and the screen flush included), counts the records
// read meanwhile and, once the time is taken, the bytes the terminal received.
// The two sizes run in turn, round after round (small large, large small, ...), so
// that drift in the machine's speed falls on both; a round's figure per keystroke
// is its median over the script, and its ratio large / small compares the two
// runs made side by side. Prints per size and keystroke:
//   keystroke N KEY reads R ms T bytes B   (T, B: the median over the rounds)
//   ms table_open_N T            opening the table until it waits for the first key
//                                (target on the large file < 50 ms)
// then per keystroke `ratio table_key_KEY R` and its spread over the rounds, and
//   ratio table_key_1M_vs_1K R   the keystroke whose median ratio is the highest
//                                (target <= 2), with its spread
//   key table_slowest_key KEY    which keystroke that was
//   bytes table_key_KEY B        bytes to the terminal for that keystroke on the
//                                large file (the median)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/records.h"
#include "services/globals.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/record_file.h"
#include "screens/table.h"
#include "screens/table_probe.h"
#include "vendors/vendors.h"
#include "key_timing.h"
#include "measure.h"
#include "run_program.h"
#include "runtime/terminal.h"
#include "runtime/terminal_screen.h"
#include "support/pty.h"

namespace {

namespace fs = std::filesystem;
namespace key = rt::key;
using bench::Clock;
using bench::median;
using bench::msSince;

// The keys, and what each cost. Nothing is ever typed ahead: a look at the
// keyboard finds no key waiting, so every key is handled on its own.
class TimedKeys : public rt::KeySource {
 public:
  struct Step {
    std::string name;   // empty: not measured (a key that sets up the next one)
    int key;
  };
  TimedKeys(std::vector<Step> steps, Pty& pty) : steps_(std::move(steps)), pty_(pty) {}

  void start() { start_ = Clock::now(); }
  int readKey(int timeoutMs) override {
    if (timeoutMs == 0) return 0;
    const int64_t reads = screens::tableReads();
    const double ms = msSince(first_ ? start_ : handedOver_);
    // What the terminal received for the key: the screen was flushed before this
    // wait, the pseudo-terminal may pass it on a moment later.
    const size_t bytes = pty_.drain(1, 3).size();
    if (first_) {
      openMs = ms;
      first_ = false;
    } else if (!current_.empty()) {
      times[current_].push_back(ms);
      sent[current_].push_back(static_cast<double>(bytes));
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
  std::map<std::string, std::vector<double>> times, sent;
  std::map<std::string, int64_t> readCounts;   // the most any one keystroke read

 private:
  std::vector<Step> steps_;
  Pty& pty_;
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

// One round on one company: per keystroke the median time and bytes of the script.
struct Round {
  double openMs = 0;
  std::map<std::string, double> ms, bytes;
  std::map<std::string, int64_t> reads;
};

Round runTable(const fs::path& root, Pty& pty) {
  rt::setDriveRoot(root.string());
  resetGlobals();
  auto keys = std::make_unique<TimedKeys>(script(), pty);
  TimedKeys* k = keys.get();
  rt::keyboard().setSource(std::move(keys));
  Mem.Action = 0;
  pty.drain(1, 3);
  k->start();
  VENDOR();
  if (rt::errorCode() != 0) {
    std::fprintf(stderr, "table_bench: %s\n", rt::errorText().c_str());
    std::exit(1);
  }
  Round r;
  r.openMs = k->openMs;
  for (const auto& [name, t] : k->times) r.ms[name] = median(t);
  for (const auto& [name, b] : k->sent) r.bytes[name] = median(b);
  r.reads = k->readCounts;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int small = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int large = argc > 2 ? std::atoi(argv[2]) : 1000000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 15;
  std::string tmpl = (fs::temp_directory_path() / "zeph-table-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  for (int n : {small, large}) {
    const fs::path root = dir / std::to_string(n);
    fs::create_directories(root);
    const bench::Run demo = bench::runMeasured({std::string(ZEPH_BUILD_DIR) + "/zeph-data", "demo", "--root",
                                                root.string(), "--vendors", std::to_string(n), "--invoices", "100"});
    if (!demo.ok) {
      std::fprintf(stderr, "table_bench: zeph-data demo --vendors %d failed\n", n);
      return 1;
    }
    std::printf("seconds demo_%d %.1f\nmib demo_%d_peak %.1f\n", n, demo.wallSeconds, n, demo.peakMiB);
    std::fflush(stdout);
  }

  Pty pty;
  if (!bench::startTerminal(pty, "table_bench")) return 1;

  // Round 0 of each warms the page cache and is not counted.
  auto runs = bench::interleavedRounds(small, large, rounds, [&](int n) { return runTable(dir / std::to_string(n), pty); });

  for (int n : {small, large}) {
    const std::vector<Round>& rs = runs[n];
    std::map<std::string, std::vector<double>> ms, bytes;
    std::vector<double> open;
    int64_t reads = 0;
    for (const Round& r : rs) {
      open.push_back(r.openMs);
      for (const auto& [name, t] : r.ms) ms[name].push_back(t);
      for (const auto& [name, b] : r.bytes) bytes[name].push_back(b);
    }
    for (const auto& [name, t] : ms) {
      for (const Round& r : rs) reads = std::max(reads, r.reads.at(name));
      std::printf("keystroke %d %s reads %lld ms %.3f bytes %.0f\n", n, name.c_str(),
                  static_cast<long long>(reads), median(t), median(bytes[name]));
      reads = 0;
    }
    bench::printFigure("ms", ("table_open_" + std::to_string(n)).c_str(), open, "%.2f");
  }

  double worst = 0;
  std::string worstKey;
  std::map<std::string, std::vector<double>> ratios;
  for (size_t i = 0; i < runs[large].size(); ++i)
    for (const auto& [name, ms] : runs[large][i].ms) {
      const double base = runs[small][i].ms[name];
      if (base > 0) ratios[name].push_back(ms / base);
    }
  for (const auto& [name, r] : ratios) {
    std::string label = "table_key_" + name;
    for (char& c : label)
      if (c == ' ' || c == '-') c = '_';
    bench::printFigure("ratio", label.c_str(), r);
    if (median(r) > worst) worst = median(r), worstKey = name;
  }
  bench::printFigure("ratio", "table_key_1M_vs_1K", ratios[worstKey]);
  std::printf("key table_slowest_key %s\n", worstKey.c_str());
  std::vector<double> sent;
  for (const Round& r : runs[large]) sent.push_back(r.bytes.at(worstKey));
  bench::printFigure("bytes", "table_key_1M_slowest", sent, "%.0f");
  rt::setScreen(nullptr);
  std::error_code ec;
  if (!std::getenv("KEEP")) fs::remove_all(dir, ec);
  return 0;
}
