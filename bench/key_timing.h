// Keystroke timing for the benchmarks that drive a screen on the real terminal
// backend into a pseudo-terminal and compare a small company with a large one.
//
//   TimedKeys       a key source handing over a script of keys one at a time; it
//                   times each keystroke from the moment it is handed over until
//                   the screen waits again (drawing and the flush included) and
//                   counts the records the table read meanwhile. start() opens
//                   the "open" keystroke: until the screen waits for its first key.
//   startTerminal   the terminal backend on the pseudo-terminal as the screen;
//                   false (and a message naming the program) when it cannot start.
//   interleavedRounds  runs the two sizes in turn, round after round (small large,
//                   large small, ...), so that drift in the machine's speed falls
//                   on both; round 0 warms the page cache and is not kept.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/keyboard.h"
#include "runtime/terminal.h"
#include "runtime/terminal_screen.h"
#include "screens/table_probe.h"
#include "support/pty.h"
#include "measure.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}
inline double median(const std::vector<double>& v) { return spreadOf(v).median; }

struct KeyStep {
  std::string name;
  int key;
};

// The keys, and what each cost. Nothing is typed ahead: a look at the keyboard
// finds no key waiting, so each key is handled on its own. After the script it
// answers RejectKey, which leaves the screen.
class TimedKeys : public rt::KeySource {
 public:
  TimedKeys(std::vector<KeyStep> steps, Pty& pty) : steps_(std::move(steps)), pty_(pty) {}
  void start() {
    current_ = "open";
    readsBefore_ = screens::tableReads();
    handedOver_ = Clock::now();
  }
  int readKey(int timeoutMs) override {
    if (timeoutMs == 0) return 0;
    if (!current_.empty()) {
      times[current_].push_back(msSince(handedOver_));
      reads[current_] = std::max(reads[current_], screens::tableReads() - readsBefore_);
    }
    pty_.drain(1, 3);   // what the terminal received, so that it never fills up
    if (next_ >= steps_.size()) {
      current_.clear();
      return kRejectKey;
    }
    const KeyStep& s = steps_[next_++];
    current_ = s.name;
    readsBefore_ = screens::tableReads();
    handedOver_ = Clock::now();
    return s.key;
  }
  std::map<std::string, std::vector<double>> times;   // per keystroke, every time it was made
  std::map<std::string, int64_t> reads;               // the most any one of them read

 private:
  static constexpr int kRejectKey = 279;
  std::vector<KeyStep> steps_;
  Pty& pty_;
  size_t next_ = 0;
  std::string current_;
  int64_t readsBefore_ = 0;
  Clock::time_point handedOver_;
};

inline bool startTerminal(Pty& pty, const char* program) {
  std::string why;
  auto backend = rt::TerminalScreen::start(pty.slaveOut(), "xterm-256color", &why);
  if (!pty.ok() || !backend) {
    std::fprintf(stderr, "%s: cannot start the terminal backend: %s\n", program, why.c_str());
    return false;
  }
  rt::setScreen(std::make_unique<rt::Screen>(std::move(backend)));
  return true;
}

// `run(n)` measures one round on the company of size n; per size, the kept rounds.
template <typename Run>
auto interleavedRounds(int small, int large, int rounds, Run run) {
  std::map<int, std::vector<decltype(run(small))>> runs;
  for (int round = 0; round <= rounds; ++round)
    for (int i = 0; i < 2; ++i) {
      const int n = (round % 2 == 0) == (i == 0) ? small : large;
      auto r = run(n);
      if (round > 0) runs[n].push_back(std::move(r));
    }
  return runs;
}

}  // namespace bench
