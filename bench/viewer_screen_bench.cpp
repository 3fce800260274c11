// The viewer as the user meets it, on a large report, against the pager of
// this machine, side by side in one run. A statement-like report (LF line
// ends, printer-code markers) is generated in a temporary directory: 1 GB
// unless `viewer_screen_bench MB` or VIEWER_BENCH_MB=MB says otherwise.
//   viewer_end       the real `zeph view REPORT` on a pseudo-terminal of 80x25:
//                    from its start until its last screen has reached the
//                    terminal, through the first screen and Ctrl-PgDn; against
//                    `less -n +G REPORT` on a terminal of its own, from its
//                    start until its last screen has reached the terminal.
//                    Runs alternate (ours, the pager's, ...); the ratio is the
//                    median of the pairs' ratios (goal <= 1.0)
//   start_*_version  `zeph --version` and `less --version` the same way: what
//                    starting each program costs before it does anything
//   keys_after_end   VIEW_ in this process on the terminal backend: Down, PgDn,
//                    Up and PgUp once the end is known (after Ctrl-PgDn and
//                    the count), each from the key to the screen sent, on the
//                    big report and on one of 1 MB (goal under 5 ms, the same
//                    on both)
// Prints `ratio NAME VALUE`, `ms NAME ...` with
// `spread NAME MIN MAX RUNS` after each figure (bench/measure.h).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "key_timing.h"
#include "measure.h"
#include "runtime/keys.h"
#include "services/globals.h"
#include "viewer/markers.h"
#include "viewer/viewer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Pairs of runs: a run takes a few milliseconds, and a machine's noise is of
// that order, so the median wants many.
constexpr int kRounds = 61;
const char* const kLastLine = "End of statements: run 4711-ZQX";

void generate(const std::string& path, uint64_t bytes) {
  std::ofstream out(path, std::ios::binary);
  std::string page;
  char line[160];
  uint64_t written = 0;
  for (int vendor = 1; written < bytes; ++vendor) {
    page.clear();
    page += viewer::marker(6) + "                              VENDOR STATEMENT" + viewer::marker(7) + "\n";
    std::snprintf(line, sizeof line, "  Acme Industrial Supply %05d          Page %5d      Date 03/14/24\n",
                  vendor, vendor);
    page += line;
    for (int i = 0; i < 40; ++i) {
      std::snprintf(line, sizeof line, "  %08d   %02d/%02d/24  NET30   %9d.%02d  %9d.%02d  %9d.%02d\n",
                    vendor * 100 + i, 1 + i % 12, 1 + i % 28, 1000 + i * 37, i % 100, 400 + i, (i * 7) % 100,
                    600 + i * 36, (i * 13) % 100);
      page += line;
    }
    std::snprintf(line, sizeof line, "  Total due %33d.00\n\f", vendor * 3);
    page += line;
    out << page;
    written += page.size();
  }
  out << kLastLine << "\n";
  out.close();
  // On disk before the runs: the write-back of a just-written gigabyte would
  // otherwise run through them.
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    (void)::fdatasync(fd);
    ::close(fd);
  }
}

// Starts `args` on a new 80x25 pseudo-terminal; once the output shows `ready`
// (empty: at once) types `keys`; returns the milliseconds from the start until the
// output shows `done`, then types `quit` and waits for the program to end.
// -1 when `done` never came within 60 s.
double onTerminal(const std::vector<std::string>& args, const std::string& ready, const std::string& keys,
                  const std::string& done, const std::string& quit) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const auto start = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", "xterm", 1);
    setenv("LESS", "", 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) return -1;
  std::string seen;
  bool typed = ready.empty();
  if (typed && !keys.empty()) (void)!write(master, keys.data(), keys.size());
  double ms = -1;
  char buf[65536];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 60000) <= 0) break;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
    if (!typed && seen.find(ready) != std::string::npos) {
      typed = true;
      seen.clear();   // `done` must come after the keys
      (void)!write(master, keys.data(), keys.size());
      continue;
    }
    if (typed && seen.find(done) != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
    if (seen.size() > (1u << 20)) seen.erase(0, seen.size() - 4096);
  }
  (void)!write(master, quit.data(), quit.size());
  // Read on until it ends, so that it never blocks on a full terminal.
  for (int waited = 0; waited < 5000; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      break;
    }
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10) > 0 && read(master, buf, sizeof buf) <= 0) usleep(1000);
  }
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  close(master);
  return ms;
}

// Keys handed over one at a time to VIEW_ in this process (bench/key_timing.h).
std::map<std::string, std::vector<double>> keysAfterEnd(const std::string& name) {
  Pty pty;
  if (!bench::startTerminal(pty, "viewer_screen_bench")) std::exit(1);
  std::vector<bench::KeyStep> steps{{"ctrl_pgdn", rt::key::CtrlPgDn}};
  for (int i = 0; i < 10; ++i) {
    steps.push_back({"up", rt::key::Up});
    steps.push_back({"pgup", rt::key::PgUp});
    steps.push_back({"pgdn", rt::key::PgDn});
    steps.push_back({"down", rt::key::Down});
  }
  auto source = std::make_unique<bench::TimedKeys>(steps, pty);
  bench::TimedKeys* keys = source.get();
  rt::keyboard().setSource(std::move(source));
  keys->start();
  VIEW_(name);
  auto times = keys->times;
  rt::setScreen(nullptr);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  long mb = 1024;
  if (const char* env = std::getenv("VIEWER_BENCH_MB")) mb = std::atol(env);
  if (argc > 1) mb = std::atol(argv[1]);
  if (mb < 1) {
    std::fprintf(stderr, "usage: viewer_screen_bench [MB]\n");
    return 2;
  }
  const std::string zeph = std::string(ZEPH_BUILD_DIR) + "/zeph";
  char pattern[] = "/tmp/zeph-viewer-screen-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path dir = pattern, before = fs::current_path();
  fs::current_path(dir);
  const std::string report = "REPORT.TXT", small = "SMALL.TXT";
  generate(report, static_cast<uint64_t>(mb) << 20);
  generate(small, uint64_t{1} << 20);
  std::printf("bytes report %llu\n", static_cast<unsigned long long>(fs::file_size(report)));

  const bool haveLess = std::system("command -v less >/dev/null") == 0;
  std::vector<double> ours, peer;
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms the page cache
    const double a = onTerminal({zeph, "view", report}, "*** Start of Report ***", "\x1b[6;5~", kLastLine, "\x1b[27u");
    const double b = haveLess ? onTerminal({"less", "-n", "+G", report}, "", "", kLastLine, "q") : 0;
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "viewer_screen_bench: a run did not show the last line\n");
      return 1;
    }
    if (round == 0) continue;
    ours.push_back(a);
    peer.push_back(b);
  }
  // What starting a program costs on its own: `zeph --version` and `less
  // --version` on a terminal, until their first line arrives.
  std::vector<double> zephStart, lessStart;
  for (int i = 0; i < kRounds; ++i) {
    zephStart.push_back(onTerminal({zeph, "--version"}, "", "", "zeph", ""));
    if (haveLess) lessStart.push_back(onTerminal({"less", "--version"}, "", "", "less", ""));
  }
  bench::printFigure("ms", "viewer_end", ours);
  if (haveLess) {
    bench::printFigure("ms", "viewer_end_less_n_G", peer);
    bench::printRatio("viewer_end_vs_less", ours, peer);
  }
  bench::printFigure("ms", "start_zeph_version", zephStart);
  if (haveLess) bench::printFigure("ms", "start_less_version", lessStart);

  for (const std::string& name : {report, small}) {
    const auto times = keysAfterEnd(name);
    const std::string size = name == report ? "big" : "1mb";
    for (const char* k : {"down", "pgdn", "up", "pgup"}) {
      auto it = times.find(k);
      if (it == times.end()) continue;
      bench::printFigure("ms", ("keys_after_end_" + std::string(k) + "_" + size).c_str(), it->second);
    }
  }

  std::error_code ec;
  fs::current_path(before, ec);
  fs::remove_all(dir, ec);
  return 0;
}
