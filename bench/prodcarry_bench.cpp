// F5's products list on a small and a large company: opening it and paging
// through it must read the vendor's own products (a page at most per key), so
// each keystroke costs the same whatever the size of PRODUCTS. Two demo
// companies are built in a temporary directory (`zeph-data demo --products`:
// 1,000 products over 100 vendors and 1,000,000 over 100,000 by default;
// `prodcarry_bench SMALL LARGE [ROUNDS]` for other product counts, ten per
// vendor). Four vendors are added to both, so that both sizes have the same
// lists in the same places: one whose twelve products (two pages) come first in
// PRO.VENCARY, one whose twelve lie in the middle of the key, one whose twelve
// come last, and one without products in the middle.
//
// PRODCARRY runs as F5 calls it (the vendor in the buffer, VENDORS open as the
// vendor table has it, PRODUCTS not) on the real terminal backend into a
// pseudo-terminal, fed by a key source that times every keystroke from the
// moment it is handed over until the list waits again (drawing and the screen
// flush included) and counts the records the list read meanwhile; opening, until
// the list (or the message of an empty one) waits for its first key, counts as a
// keystroke. The two sizes run in turn, round after round (small large, large
// small, ...), so that drift in the machine's speed falls on both; a round's
// figure per vendor and keystroke is its median over the script, and its ratio
// large / small compares two runs made side by side. Prints
//   vendor N POS CODE products K
//   keystroke N POS KEY reads R ms T   (T: the median over the rounds)
// then
//   ms prodcarry_slowest_1M T          the slowest keystroke on the large company
//                                      (target < 50 ms), with its spread
//   reads prodcarry_most_N R           the most records any one keystroke read
//   reads prodcarry_same_reads Y       every keystroke read as many records on
//                                      both sizes (yes / no)
//   ratio prodcarry_key_1M_vs_1K R     the keystroke whose median ratio large /
//                                      small is the highest (target <= 2), with
//                                      its spread over the rounds
//   key prodcarry_slowest_key POS KEY  which keystroke that was
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/open_files.h"
#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/record_file.h"
#include "runtime/terminal.h"
#include "runtime/terminal_screen.h"
#include "screens/table_probe.h"
#include "services/globals.h"
#include "support/pty.h"
#include "vendors/vendors.h"
#include "key_timing.h"
#include "measure.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
namespace key = rt::key;

constexpr int64_t kPaged = 12;   // products of each measured vendor: two pages

using bench::median;
using bench::TimedKeys;
using Step = bench::KeyStep;

// A list of two pages: every key that moves in it, the paging keys past its ends.
std::vector<Step> pagingScript() {
  std::vector<Step> s;
  for (int i = 0; i < 12; ++i) s.push_back({"Down", key::Down});
  for (int i = 0; i < 3; ++i) s.push_back({"PgDn", key::PgDn});
  for (int i = 0; i < 3; ++i) s.push_back({"PgUp", key::PgUp});
  for (int i = 0; i < 3; ++i) {
    s.push_back({"Ctrl-PgDn", key::CtrlPgDn});
    s.push_back({"Up", key::Up});
    s.push_back({"Ctrl-PgUp", key::CtrlPgUp});
  }
  return s;
}

struct Pick {
  std::string position, code;
  int64_t products = 0;
};

bool addVendor(const Pick& p) {
  VEN.clear();
  VEN.CODE = p.code;
  VEN.NAME = "Benchmark Vendor";
  VENDORS.add();
  if (rt::errorCode() != 0) return false;
  for (int64_t i = 1; i <= p.products; ++i) {
    PRO.clear();
    PRO.ITEM = p.code + "-" + std::to_string(i);
    PRO.DESC = "Benchmark product";
    PRO.DISTRIBUTOR = p.code;
    PRO.PRICE.setScaled(100 * i);
    PRO.QNTAV = i % 3 == 0 ? -i : i;
    PRO.TAXABLE = "Y";
    PRODUCTS.add();
    if (rt::errorCode() != 0) return false;
  }
  return true;
}

// The measured vendors, added to the company under `root`.
std::vector<Pick> placeVendors(const fs::path& root) {
  rt::setDriveRoot(root.string());
  resetGlobals();
  int32_t vendorsHere = 0, productsHere = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, vendorsHere, VEN, "VENDORS");
  OPEN_(PRODUCTS, Mem.ProductsOpen, productsHere, PRO, "PRODUCTS");
  std::vector<std::string> codes;
  VENDORS.set(VendorsRecord::VEND_KEY);
  for (;;) {
    VENDORS.next();
    if (rt::errorCode() != 0) break;
    codes.push_back(VEN.CODE.clip());
  }
  rt::clearError();
  // Demo codes are letters then digits: a code ending in a letter sorts just
  // after the vendor it was made from, before the next one.
  const std::string middle = codes[codes.size() / 2].substr(0, 7);
  std::vector<Pick> picks = {{"start", "0FIRST", kPaged}, {"middle", middle + "A", kPaged},
                             {"end", "ZZZZLAST", kPaged}, {"none", middle + "B", 0}};
  for (const Pick& p : picks)
    if (!addVendor(p)) {
      std::fprintf(stderr, "prodcarry_bench: adding %s: %s\n", p.code.c_str(), rt::errorText().c_str());
      std::exit(1);
    }
  CLOSE_(PRODUCTS, Mem.ProductsOpen, productsHere);
  CLOSE_(VENDORS, Mem.VendorsOpen, vendorsHere);
  return picks;
}

// One round on one company: per vendor and keystroke the median time of the
// script and the most records one keystroke read.
struct Round {
  std::map<std::string, std::map<std::string, double>> ms;
  std::map<std::string, std::map<std::string, int64_t>> reads;
};

Round runRound(const fs::path& root, const std::vector<Pick>& picks, Pty& pty) {
  rt::setDriveRoot(root.string());
  resetGlobals();
  int32_t vendorsHere = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, vendorsHere, VEN, "VENDORS");
  Round r;
  for (const Pick& pick : picks) {
    auto keys = std::make_unique<TimedKeys>(pick.products > 0 ? pagingScript() : std::vector<Step>{}, pty);
    TimedKeys* k = keys.get();
    rt::keyboard().setSource(std::move(keys));
    VEN.CODE = pick.code;
    VENDORS.get(VendorsRecord::VEND_KEY);
    Mem.Action = 0;
    pty.drain(1, 3);
    k->start();
    PRODCARRY();
    if (rt::errorCode() != 0) {
      std::fprintf(stderr, "prodcarry_bench: %s\n", rt::errorText().c_str());
      std::exit(1);
    }
    for (const auto& [name, t] : k->times) r.ms[pick.position][name] = median(t);
    r.reads[pick.position] = k->reads;
  }
  CLOSE_(VENDORS, Mem.VendorsOpen, vendorsHere);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int small = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int large = argc > 2 ? std::atoi(argv[2]) : 1000000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 15;
  std::string tmpl = (fs::temp_directory_path() / "zeph-prodcarry-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  std::map<int, std::vector<Pick>> picks;
  for (int n : {small, large}) {
    const fs::path root = dir / std::to_string(n);
    fs::create_directories(root);
    const bench::Run demo =
        bench::runMeasured({std::string(ZEPH_BUILD_DIR) + "/zeph-data", "demo", "--root", root.string(), "--vendors",
                            std::to_string(std::max(1, n / 10)), "--products", std::to_string(n), "--invoices", "0"});
    if (!demo.ok) {
      std::fprintf(stderr, "prodcarry_bench: zeph-data demo --products %d failed\n", n);
      return 1;
    }
    std::printf("seconds demo_%d %.1f\n", n, demo.wallSeconds);
    picks[n] = placeVendors(root);
    for (const Pick& p : picks[n])
      std::printf("vendor %d %s %s products %lld\n", n, p.position.c_str(), p.code.c_str(),
                  static_cast<long long>(p.products));
    std::fflush(stdout);
  }

  Pty pty;
  if (!bench::startTerminal(pty, "prodcarry_bench")) return 1;

  // Round 0 of each warms the page cache and is not counted.
  auto runs = bench::interleavedRounds(small, large, rounds,
                                       [&](int n) { return runRound(dir / std::to_string(n), picks[n], pty); });

  // Per size, vendor and keystroke: the median over the rounds, the most read.
  std::map<int, std::map<std::string, std::map<std::string, int64_t>>> reads;
  std::map<int, int64_t> most;
  for (int n : {small, large}) {
    for (const Pick& p : picks[n]) {
      std::map<std::string, std::vector<double>> ms;
      for (const Round& r : runs[n])
        for (const auto& [name, t] : r.ms.at(p.position)) {
          ms[name].push_back(t);
          reads[n][p.position][name] = std::max(reads[n][p.position][name], r.reads.at(p.position).at(name));
        }
      for (const auto& [name, t] : ms) {
        most[n] = std::max(most[n], reads[n][p.position][name]);
        std::printf("keystroke %d %s %s reads %lld ms %.3f\n", n, p.position.c_str(), name.c_str(),
                    static_cast<long long>(reads[n][p.position][name]), median(t));
      }
    }
  }

  std::vector<double> slowestRuns;
  double slowest = 0, worst = 0;
  std::string worstKey;
  std::map<std::string, std::vector<double>> ratios;
  for (const Pick& p : picks[large]) {
    for (const auto& [name, unused] : runs[large].front().ms.at(p.position)) {
      const std::string label = p.position + " " + name;
      std::vector<double> ms;
      for (size_t i = 0; i < runs[large].size(); ++i) {
        const double big = runs[large][i].ms.at(p.position).at(name);
        const double base = runs[small][i].ms.at(p.position).at(name);
        ms.push_back(big);
        if (base > 0) ratios[label].push_back(big / base);
      }
      if (median(ms) > slowest) slowest = median(ms), slowestRuns = ms;
      if (median(ratios[label]) > worst) worst = median(ratios[label]), worstKey = label;
    }
  }
  bool sameReads = true;
  for (const auto& [pos, keys] : reads[large])
    for (const auto& [name, n] : keys)
      if (reads[small][pos][name] != n) sameReads = false;

  bench::printFigure("ms", "prodcarry_slowest_1M", slowestRuns);
  std::printf("reads prodcarry_most_%d %lld\n", small, static_cast<long long>(most[small]));
  std::printf("reads prodcarry_most_%d %lld\n", large, static_cast<long long>(most[large]));
  std::printf("reads prodcarry_same_reads %s\n", sameReads ? "yes" : "no");
  bench::printFigure("ratio", "prodcarry_key_1M_vs_1K", ratios[worstKey]);
  std::printf("key prodcarry_slowest_key %s\n", worstKey.c_str());
  rt::setScreen(nullptr);
  std::error_code ec;
  if (!std::getenv("KEEP")) fs::remove_all(dir, ec);
  return sameReads ? 0 : 1;
}
