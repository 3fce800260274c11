/*
 * Keeps one status line on standard error up to date, and stays silent when that is not a
 * terminal. update rewrites the line in place and finish erases it.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

Progress::Progress() : enabled_(isatty(STDERR_FILENO) == 1) {}

void Progress::update(const std::string& what, int64_t done, int64_t total) {
  if (!enabled_) return;
  auto now = std::chrono::steady_clock::now();
  // The final count is shown even within 100 ms of the last line.
  if (shown_ && now - last_ < std::chrono::milliseconds(100) && done != total) return;
  last_ = now;
  shown_ = true;
  if (total > 0)
    std::fprintf(stderr, "\r\033[K%s: %lld of %lld (%d%%)", what.c_str(),
                 static_cast<long long>(done), static_cast<long long>(total),
                 static_cast<int>(done * 100 / total));
  else
    std::fprintf(stderr, "\r\033[K%s: %lld", what.c_str(), static_cast<long long>(done));
  std::fflush(stderr);
}

void Progress::finish() {
  if (!shown_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  shown_ = false;
}
