/*
 * Draws 64-bit words from the kernel's random source and folds one into the asked range, throwing
 * away words that would make some results likelier than others.
 */
#include "runtime/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <limits>

namespace rt {
namespace {

bool randomWord(uint64_t& w) {
  unsigned char* p = reinterpret_cast<unsigned char*>(&w);
  size_t got = 0;
  // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // from `got` until the word is full.
  while (got < sizeof w) {
    const ssize_t n = getrandom(p + got, sizeof w - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool secureRandom(int64_t lo, int64_t hi, int64_t& out) {
  if (lo > hi) return false;
  const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;  // 0: the whole range
  // Words at or above `limit` would favour the low numbers: draw again.
  const uint64_t limit = span == 0 ? 0 : std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % span;
  for (;;) {
    uint64_t w;
    if (!randomWord(w)) return false;
    if (span == 0) {
      out = static_cast<int64_t>(w);
      return true;
    }
    if (w < limit) {
      out = static_cast<int64_t>(static_cast<uint64_t>(lo) + w % span);
      return true;
    }
  }
}

}  // namespace rt
