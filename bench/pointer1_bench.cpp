// Tag all and flip all in the vendor print module on a large company: the time
// of each key and the bytes the terminal received meanwhile (the status line's
// count, shown at most about every 100 ms, and the page shown again after it).
//
// A company of N vendors (1,000,000 by default; `pointer1_bench N`) is written
// straight into VENDORS in a temporary directory. POINTER1 runs on the real
// terminal backend into a pseudo-terminal, fed by a key source that times every
// key from the moment it is handed over until the module waits again. One run
// numbers at most 99,999 tags (the tag values' five characters), so on a company
// larger than that Alt-T tags the first 99,999 vendors and says that the
// sequence stops, and Alt-F then flips those 99,999 off and stops at the first
// vendor that would need a new number. Prints
//   vendors N
//   seconds pointer1_tagall T handled H messages M bytes B
//   seconds pointer1_flipall T handled H messages M bytes B
//   seconds tagall_per_million S     tag all's time per million tags set
//   seconds flipall_per_million S
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/record_file.h"
#include "runtime/terminal.h"
#include "runtime/terminal_screen.h"
#include "services/globals.h"
#include "support/pty.h"
#include "tags/pointer1.h"
#include "tags/tags.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
namespace key = rt::key;
using Clock = std::chrono::steady_clock;
constexpr int kReject = 279;

struct Figure {
  double seconds = 0;
  size_t bytes = 0;
  tags::BatchReport report;
};

// The keys in turn; each one's time and the bytes sent until the next wait.
class TimedKeys : public rt::KeySource {
 public:
  TimedKeys(std::vector<std::string> names, std::vector<int> keys, Pty& pty)
      : names_(std::move(names)), keys_(std::move(keys)), pty_(pty) {}
  int readKey(int timeoutMs) override {
    if (timeoutMs == 0) return 0;   // a look at the keyboard: nothing typed ahead
    const std::string sent = pty_.drain(1, 3);
    if (!current_.empty()) {
      Figure& f = figures[current_];
      f.seconds = std::chrono::duration<double>(Clock::now() - handedOver_).count();
      f.bytes = sent.size();
      f.report = tags::lastBatchReport();
    }
    if (next_ >= keys_.size()) {
      current_.clear();
      return kReject;
    }
    current_ = names_[next_];
    handedOver_ = Clock::now();
    return keys_[next_++];
  }
  std::map<std::string, Figure> figures;

 private:
  std::vector<std::string> names_;
  std::vector<int> keys_;
  Pty& pty_;
  size_t next_ = 0;
  std::string current_;
  Clock::time_point handedOver_;
};

// `zeph-data init`, then the vendors written in one unit.
bool makeCompany(const fs::path& root, int64_t vendors) {
  if (!bench::runQuiet({std::string(ZEPH_BUILD_DIR) + "/zeph-data", "init", "--root", root.string(), "--heading",
                        "Benchmark"}))
    return false;
  rt::setDriveRoot(root.string());
  VENDORS.open(rt::OpenMode::Exclusive);
  if (rt::errorCode() != 0) return false;
  VENDORS.begin();
  char code[24];   // "V" and up to 19 digits
  for (int64_t i = 1; i <= vendors; ++i) {
    std::snprintf(code, sizeof code, "V%07lld", static_cast<long long>(i));
    VEN.clear();
    VEN.CODE = code;
    VEN.NAME = "Benchmark Vendor";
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

void print(const char* name, const Figure& f) {
  std::printf("seconds %s %.3f handled %lld messages %lld bytes %zu\n", name, f.seconds,
              static_cast<long long>(f.report.handled), static_cast<long long>(f.report.messages), f.bytes);
}

double perMillion(const Figure& f) {
  return f.report.handled > 0 ? f.seconds * 1e6 / static_cast<double>(f.report.handled) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t vendors = argc > 1 ? std::atoll(argv[1]) : 1000000;
  std::string tmpl = (fs::temp_directory_path() / "zeph-pointer1-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  const fs::path old = fs::current_path();
  fs::current_path(dir);   // the tag file lives in the current directory
  resetGlobals();
  if (!makeCompany(dir, vendors)) {
    std::fprintf(stderr, "pointer1_bench: making the company: %s\n", rt::errorText().c_str());
    return 1;
  }
  std::printf("vendors %lld\n", static_cast<long long>(vendors));
  std::fflush(stdout);

  Pty pty;
  std::string why;
  auto backend = rt::TerminalScreen::start(pty.slaveOut(), "xterm-256color", &why);
  if (!pty.ok() || !backend) {
    std::fprintf(stderr, "pointer1_bench: cannot start the terminal backend: %s\n", why.c_str());
    return 1;
  }
  rt::setScreen(std::make_unique<rt::Screen>(std::move(backend)));
  resetGlobals();
  // Alt-T, then a key for the message when the sequence stopped, Alt-F, the same.
  const bool stops = vendors > tags::kLastSequence;
  std::vector<std::string> names{"tagall"};
  std::vector<int> keys{key::Alt('T')};
  if (stops) names.push_back("message"), keys.push_back(key::Enter);
  names.push_back("flipall"), keys.push_back(key::Alt('F'));
  if (stops) names.push_back("message2"), keys.push_back(key::Enter);
  auto source = std::make_unique<TimedKeys>(names, keys, pty);
  TimedKeys* timed = source.get();
  rt::keyboard().setSource(std::move(source));
  Mem.Action = 0;
  POINTER1();
  const bool failed = rt::errorCode() != 0;
  if (failed) std::fprintf(stderr, "pointer1_bench: %s\n", rt::errorText().c_str());
  ENDTAGS_();
  rt::setScreen(nullptr);

  const Figure& tagAll = timed->figures["tagall"];
  const Figure& flipAll = timed->figures["flipall"];
  print("pointer1_tagall", tagAll);
  print("pointer1_flipall", flipAll);
  std::printf("seconds tagall_per_million %.3f\n", perMillion(tagAll));
  std::printf("seconds flipall_per_million %.3f\n", perMillion(flipAll));
  fs::current_path(old);
  std::error_code ec;
  if (!std::getenv("KEEP")) fs::remove_all(dir, ec);
  return failed || tagAll.report.handled == 0 ? 1 : 0;
}
