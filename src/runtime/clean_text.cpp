#include "runtime/clean_text.h"

#include <cstdint>
#include <cstring>

namespace rt {
namespace {
// The bytes the rule changes are all below 0x1B: one compare passes the rest.
inline bool changed(unsigned char c) { return c <= 0x1A && (c == 0 || c == '\n' || c == '\r' || c == 0x1A); }
}  // namespace

bool needsCleaning(std::string_view text) {
  const char* p = text.data();
  size_t n = text.size();
  // Eight bytes at a time: a word with no byte below 0x1B needs nothing.
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if (((w - kOnes * 0x1B) & ~w & kHigh) == 0) continue;
    for (int i = 0; i < 8; ++i)
      if (changed(static_cast<unsigned char>(p[i]))) return true;
  }
  for (; n > 0; ++p, --n)
    if (changed(static_cast<unsigned char>(*p))) return true;
  return false;
}

void appendClean(std::string_view text, std::string& out) {
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!changed(c)) continue;
    out.append(text.substr(from, i - from));
    if (c == '\n') out.append("\r\n");
    from = i + 1;
  }
  out.append(text.substr(from));
}

}  // namespace rt
