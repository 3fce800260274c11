// The payment form's vendor lists on a small and a large company: the open
// invoices (MAN) and the checks list (CHECKS) of a vendor in the middle of the
// files must open and page reading the vendor's own records only, so each
// keystroke costs the same whatever the size of ORDERAP and PAYMENTP. Two demo
// companies are built in a temporary directory (`zeph-data demo`: 1,000 and
// 1,000,000 invoices, a vendor per ten invoices; `paylists_bench SMALL LARGE
// [ROUNDS]` for other sizes), and PAYMENTP is filled up to as many payments as
// there are invoices (the demo makes a payment for most invoices, two for a
// few) with payments of the demo's vendors in turn. One vendor is added to both
// companies whose code sorts in the middle of the vendor codes, with 30 open
// invoices and 30 checks (three pages of each list), so that both sizes show
// the same lists.
//
// Each list runs as the payment form calls it (the vendor in the buffer,
// VENDORS, ORDERAP and PAYMENTP open as the form has them) on the real terminal backend into a
// pseudo-terminal, fed by a key source that times every keystroke from the
// moment it is handed over until the list waits again (drawing and the screen
// flush included) and counts the records the list read meanwhile; opening, until
// the list waits for its first key, counts as a keystroke (MAN's open includes
// its total over the vendor's invoices). The sizes run in turn, round after
// round, so that drift in the machine's speed falls on both. Prints
//   keystroke N LIST KEY reads R ms T    (T: the median over the rounds)
// then
//   ms man_open_1M T / ms checks_open_1M T    opening on the large company
//                                              (target < 50 ms), with spreads
//   reads paylists_same_reads Y        every keystroke read as many records on
//                                      both sizes (yes / no)
//   ratio man_open_1M_vs_1K R          MAN's opening, large / small (target <= 2)
//   ratio checks_open_1M_vs_1K R       the same for CHECKS
//   ratio paylists_key_1M_vs_1K R      the keystroke of either list whose median
//                                      ratio is the highest (target <= 2)
//   key paylists_slowest_key LIST KEY  which keystroke that was
// and, for the payment table PAYMENT on the same companies as stations share
// them (files opened shared), Ins: from the key until the payment form waits for
// its first key, the receipt number allocated and the placeholder stored on
// the way; then RejectKey, which leaves the form and removes the placeholder
// again, so every Ins allocates the same number:
//   ms ins_1K T / ms ins_1M T          Ins on each size (target < 50 ms on 1M),
//                                      with spreads over the rounds
//   ms ins_leave_1M T                  leaving the form (the removal)
//   ratio ins_1M_vs_1K R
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
#include "payables/payables.h"
#include "payables/payment_lists.h"
#include "payables/receipts.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/record_file.h"
#include "runtime/terminal.h"
#include "runtime/terminal_screen.h"
#include "screens/table_probe.h"
#include "services/globals.h"
#include "support/pty.h"
#include "key_timing.h"
#include "measure.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
namespace key = rt::key;

constexpr int kEach = 30;   // open invoices and checks of the measured vendor

using bench::median;
using bench::TimedKeys;
using Step = bench::KeyStep;

// Three pages: every key that moves, the paging keys past the ends, a search.
std::vector<Step> script(bool numericLocator) {
  std::vector<Step> s;
  for (int i = 0; i < 12; ++i) s.push_back({"Down", key::Down});
  for (int i = 0; i < 4; ++i) s.push_back({"PgDn", key::PgDn});
  for (int i = 0; i < 4; ++i) s.push_back({"PgUp", key::PgUp});
  for (int i = 0; i < 3; ++i) {
    s.push_back({"Ctrl-PgDn", key::CtrlPgDn});
    s.push_back({"Up", key::Up});
    s.push_back({"Ctrl-PgUp", key::CtrlPgUp});
  }
  s.push_back({"locate", numericLocator ? '5' : 'C'});
  return s;
}

void fail(const char* what) {
  std::fprintf(stderr, "paylists_bench: %s: %s\n", what, rt::errorText().c_str());
  std::exit(1);
}

// The measured vendor and PAYMENTP filled up to `payments` records; returns the
// vendor's code.
std::string prepare(const fs::path& root, int64_t payments) {
  rt::setDriveRoot(root.string());
  resetGlobals();
  int32_t vHere = 0, oHere = 0, pHere = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, vHere, VEN, "VENDORS");
  OPEN_(ORDERAP, Mem.OrderApOpen, oHere, OR2, "ORDERAP");
  OPEN_(PAYMENTP, Mem.PaymentPOpen, pHere, IN2, "PAYMENTP");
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
  const std::string code = codes[codes.size() / 2].substr(0, 7) + "A";
  int64_t order = 0, receipt = 0;
  OR2.clear(rt::ClearTo::Highest);
  ORDERAP.set(OrderapRecord::ORDER_KEY);
  ORDERAP.previous();
  order = rt::errorCode() == 0 ? OR2.ORDER.get() : 0;
  IN2.clear(rt::ClearTo::Highest);
  PAYMENTP.set(PaymentpRecord::RECIEPT);
  PAYMENTP.previous();
  receipt = rt::errorCode() == 0 ? IN2.RECIEPTNUM.get() : 0;
  rt::clearError();

  VENDORS.begin();
  ORDERAP.begin();
  PAYMENTP.begin();
  VEN.clear();
  VEN.CODE = code;
  VEN.NAME = "Benchmark Vendor";
  VENDORS.add();
  if (rt::errorCode() != 0) fail("adding the vendor");
  for (int i = 1; i <= kEach; ++i) {
    OR2.clear();
    OR2.ORDER = ++order;
    OR2.INVOICENUM = 500000 + 97 * i;
    OR2.CUS_CODE = code;
    OR2.TOTAL.setScaled(10000 + i);
    OR2.AMTDUE.setScaled(5000 + i);
    ORDERAP.add();
    if (rt::errorCode() != 0) fail("adding an invoice");
    IN2.clear();
    IN2.RECIEPTNUM = ++receipt;
    IN2.CUS_CODE = code;
    IN2.INVOICENUM = OR2.INVOICENUM.get();
    IN2.ORDER = OR2.ORDER.get();
    IN2.AMTDUE.setScaled(5000 - i);
    IN2.CHKNUM = "C" + std::to_string(70000 + 13 * i);
    IN2.METHOD = "Check";
    PAYMENTP.add();
    if (rt::errorCode() != 0) fail("adding a payment");
  }
  for (size_t v = 0; PAYMENTP.records() < payments; ++v) {   // cash payments of every vendor in turn
    IN2.clear();
    IN2.RECIEPTNUM = ++receipt;
    IN2.CUS_CODE = codes[v % codes.size()];
    IN2.INVOICENUM = 1 + static_cast<int64_t>(v);
    IN2.AMTDUE.setScaled(100);
    IN2.METHOD = "Cash";
    PAYMENTP.add();
    if (rt::errorCode() != 0) fail("adding a payment");
  }
  PAYMENTP.commit();
  ORDERAP.commit();
  VENDORS.commit();
  CLOSE_(PAYMENTP, Mem.PaymentPOpen, pHere);
  CLOSE_(ORDERAP, Mem.OrderApOpen, oHere);
  CLOSE_(VENDORS, Mem.VendorsOpen, vHere);
  return code;
}

struct List {
  std::string name;
  void (*proc)();
  bool numericLocator;
};
const List kLists[] = {{"MAN", payables::MAN, true}, {"CHECKS", payables::CHECKS, false}};

// One round on one company: per list and keystroke the median time of the
// script and the most records one keystroke read.
struct Round {
  std::map<std::string, std::map<std::string, double>> ms;
  std::map<std::string, std::map<std::string, int64_t>> reads;
};

Round runRound(const fs::path& root, const std::string& code, Pty& pty) {
  rt::setDriveRoot(root.string());
  resetGlobals();
  int32_t vendorsHere = 0, invoicesHere = 0, paymentsHere = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, vendorsHere, VEN, "VENDORS");
  OPEN_(ORDERAP, Mem.OrderApOpen, invoicesHere, OR2, "ORDERAP");
  OPEN_(PAYMENTP, Mem.PaymentPOpen, paymentsHere, IN2, "PAYMENTP");
  Round r;
  for (const List& list : kLists) {
    auto keys = std::make_unique<TimedKeys>(script(list.numericLocator), pty);
    TimedKeys* k = keys.get();
    rt::keyboard().setSource(std::move(keys));
    VEN.CODE = code;
    VENDORS.get(VendorsRecord::VEND_KEY);
    OR2.clear();
    Mem.Action = 4;
    pty.drain(1, 3);
    k->start();
    list.proc();
    if (rt::errorCode() != 0) fail(list.name.c_str());
    for (const auto& [name, t] : k->times) r.ms[list.name][name] = median(t);
    r.reads[list.name] = k->reads;
  }
  CLOSE_(PAYMENTP, Mem.PaymentPOpen, paymentsHere);
  CLOSE_(ORDERAP, Mem.OrderApOpen, invoicesHere);
  CLOSE_(VENDORS, Mem.VendorsOpen, vendorsHere);
  return r;
}

constexpr int kInsPerRound = 5;

// Ins in PAYMENT, each followed by leaving the form unsaved.
std::vector<Step> insScript() {
  std::vector<Step> s;
  for (int i = 0; i < kInsPerRound; ++i) {
    s.push_back({"Ins", key::Ins});
    s.push_back({"leave", 279});
  }
  return s;
}

// The timed keys, watching that every Ins left the station's own placeholder
// stored when the form waited, and every leave removed it again.
class InsKeys : public rt::KeySource {
 public:
  explicit InsKeys(Pty& pty) : timed_(insScript(), pty) {}
  void start() { timed_.start(); }
  int readKey(int timeoutMs) override {
    if (timeoutMs == 0) return 0;
    const bool stored = payables::ownPlaceholder() != 0;
    if (last_ == key::Ins && stored) ++opened;
    if (last_ == 279 && !stored) ++removed;
    last_ = timed_.readKey(timeoutMs);
    return last_;
  }
  TimedKeys& timed() { return timed_; }
  int opened = 0, removed = 0;

 private:
  TimedKeys timed_;
  int last_ = 0;
};

// One round of Ins on one company: the median Ins and leave of the round.
struct InsRound {
  double ins = 0, leave = 0;
};

InsRound runInsRound(const fs::path& root, Pty& pty) {
  rt::setDriveRoot(root.string());
  resetGlobals();
  sSingleMulti = "M";
  const int64_t before = [] {
    int32_t here = 0;
    OPEN_(PAYMENTP, Mem.PaymentPOpen, here, IN2, "PAYMENTP");
    const int64_t n = PAYMENTP.records();
    CLOSE_(PAYMENTP, Mem.PaymentPOpen, here);
    return n;
  }();
  auto keys = std::make_unique<InsKeys>(pty);
  InsKeys* watch = keys.get();
  TimedKeys* k = &keys->timed();
  rt::keyboard().setSource(std::move(keys));
  Mem.Action = 0;
  pty.drain(1, 3);
  watch->start();
  payables::PAYMENT();
  if (rt::errorCode() != 0) fail("PAYMENT");
  if (watch->opened != kInsPerRound || watch->removed < kInsPerRound)
    fail("an Ins did not open the form on a stored placeholder, or a leave did not remove it");
  int32_t here = 0;
  OPEN_(PAYMENTP, Mem.PaymentPOpen, here, IN2, "PAYMENTP");
  const int64_t after = PAYMENTP.records();
  CLOSE_(PAYMENTP, Mem.PaymentPOpen, here);
  if (after != before) fail("a placeholder was left behind");
  return {median(k->times["Ins"]), median(k->times["leave"])};
}

}  // namespace

int main(int argc, char** argv) {
  const int small = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int large = argc > 2 ? std::atoi(argv[2]) : 1000000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 11;
  std::string tmpl = (fs::temp_directory_path() / "zeph-paylists-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  std::map<int, std::string> codes;
  for (int n : {small, large}) {
    const fs::path root = dir / std::to_string(n);
    fs::create_directories(root);
    const bench::Run demo =
        bench::runMeasured({std::string(ZEPH_BUILD_DIR) + "/zeph-data", "demo", "--root", root.string(), "--vendors",
                            std::to_string(std::max(1, n / 10)), "--invoices", std::to_string(n), "--products", "0"});
    if (!demo.ok) {
      std::fprintf(stderr, "paylists_bench: zeph-data demo --invoices %d failed\n", n);
      return 1;
    }
    std::printf("seconds demo_%d %.1f\n", n, demo.wallSeconds);
    codes[n] = prepare(root, n);
    std::printf("vendor %d %s invoices %d checks %d\n", n, codes[n].c_str(), kEach, kEach);
    std::fflush(stdout);
  }

  Pty pty;
  if (!bench::startTerminal(pty, "paylists_bench")) return 1;

  // Round 0 of each warms the page cache and is not counted.
  auto runs = bench::interleavedRounds(small, large, rounds,
                                       [&](int n) { return runRound(dir / std::to_string(n), codes[n], pty); });

  std::map<int, std::map<std::string, std::map<std::string, int64_t>>> reads;
  for (int n : {small, large})
    for (const List& list : kLists) {
      std::map<std::string, std::vector<double>> ms;
      for (const Round& r : runs[n])
        for (const auto& [name, t] : r.ms.at(list.name)) {
          ms[name].push_back(t);
          reads[n][list.name][name] = std::max(reads[n][list.name][name], r.reads.at(list.name).at(name));
        }
      for (const auto& [name, t] : ms)
        std::printf("keystroke %d %s %s reads %lld ms %.3f\n", n, list.name.c_str(), name.c_str(),
                    static_cast<long long>(reads[n][list.name][name]), median(t));
    }

  std::map<std::string, std::vector<double>> ratios, largeMs;
  double worst = 0;
  std::string worstKey;
  for (const List& list : kLists)
    for (const auto& [name, unused] : runs[large].front().ms.at(list.name)) {
      const std::string label = list.name + " " + name;
      for (size_t i = 0; i < runs[large].size(); ++i) {
        const double big = runs[large][i].ms.at(list.name).at(name);
        const double base = runs[small][i].ms.at(list.name).at(name);
        largeMs[label].push_back(big);
        if (base > 0) ratios[label].push_back(big / base);
      }
      if (median(ratios[label]) > worst) worst = median(ratios[label]), worstKey = label;
    }
  bool sameReads = true;
  for (const auto& [list, keys] : reads[large])
    for (const auto& [name, n] : keys)
      if (reads[small][list][name] != n) sameReads = false;

  bench::printFigure("ms", "man_open_1M", largeMs["MAN open"]);
  bench::printFigure("ms", "checks_open_1M", largeMs["CHECKS open"]);
  std::printf("reads paylists_same_reads %s\n", sameReads ? "yes" : "no");
  bench::printFigure("ratio", "man_open_1M_vs_1K", ratios["MAN open"]);
  bench::printFigure("ratio", "checks_open_1M_vs_1K", ratios["CHECKS open"]);
  bench::printFigure("ratio", "paylists_key_1M_vs_1K", ratios[worstKey]);
  std::printf("key paylists_slowest_key %s\n", worstKey.c_str());

  auto ins = bench::interleavedRounds(small, large, rounds,
                                      [&](int n) { return runInsRound(dir / std::to_string(n), pty); });
  std::map<int, std::vector<double>> insMs;
  std::vector<double> leaveMs, insRatios;
  for (size_t i = 0; i < ins[large].size(); ++i) {
    insMs[small].push_back(ins[small][i].ins);
    insMs[large].push_back(ins[large][i].ins);
    leaveMs.push_back(ins[large][i].leave);
  }
  bench::printFigure("ms", "ins_1K", insMs[small]);
  bench::printFigure("ms", "ins_1M", insMs[large]);
  bench::printFigure("ms", "ins_leave_1M", leaveMs);
  bench::printRatio("ins_1M_vs_1K", insMs[large], insMs[small]);

  rt::setScreen(nullptr);
  std::error_code ec;
  if (!std::getenv("KEEP")) fs::remove_all(dir, ec);
  return sameReads ? 0 : 1;
}
