// Progress of long work (demo, large imports, check) on stderr, only when stderr is
// a terminal: one line rewritten in place at most ten times a second, erased when
// the work ends. Quiet otherwise, so scripts and tests see only the results.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

class Progress {
 public:
  Progress();
  ~Progress() { finish(); }
  // Shows "what: done of total" (total 0: just the count).
  void update(const std::string& what, int64_t done, int64_t total = 0);
  void finish();   // erases the line

 private:
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_{};
};
