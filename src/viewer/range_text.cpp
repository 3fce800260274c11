/*
 * Builds short texts for numbers and ranges by trying forms from the most exact to the shortest.
 * rangeText measures each candidate against the width and returns the first that fits, while
 * scaledNumber supplies the rounded parts for the last two forms.
 */
#include "viewer/range_text.h"

#include <cstdio>

namespace viewer {
namespace {

std::string plain(RangePart p) { return p.word.empty() ? std::to_string(p.number) : std::string(p.word); }
std::string scaled(RangePart p) { return p.word.empty() ? scaledNumber(p.number) : std::string(p.word); }

}  // namespace

std::string scaledNumber(int64_t n) {
  if (n < 1000) return std::to_string(n);
  static constexpr const char* kUnits = "kMGTPE";
  // n = m * 1000^u with 1 <= m < 1000; three significant digits, rounded down.
  int u = 0;
  int64_t scale = 1000;
  // Dividing n instead of growing the scale past it keeps this from overflowing: for the largest
  // int64_t the scale stops at 10^18. With n = 14421505 the scale ends at 1000000 and u at 1, so
  // whole is 14, rest / 100000 is 4 and the text is "14.4M".
  while (n / scale >= 1000) {
    scale *= 1000;
    ++u;
  }
  const int64_t whole = n / scale;
  const int64_t rest = n % scale;
  char out[48];
  if (whole >= 100)
    std::snprintf(out, sizeof out, "%lld%c", static_cast<long long>(whole), kUnits[u]);
  else if (whole >= 10)
    std::snprintf(out, sizeof out, "%lld.%lld%c", static_cast<long long>(whole),
                  static_cast<long long>(rest / (scale / 10)), kUnits[u]);
  else
    std::snprintf(out, sizeof out, "%lld.%02lld%c", static_cast<long long>(whole),
                  static_cast<long long>(rest / (scale / 100)), kUnits[u]);
  return out;
}

std::string rangeText(RangePart first, RangePart second, size_t width) {
  const std::string a = plain(first), b = plain(second);
  if (a.size() + 1 + b.size() <= width) return a + "-" + b;
  const bool numbers = first.word.empty() && second.word.empty();
  // Equal lengths and a strictly greater second number leave at least one digit after the shared
  // ones.
  if (numbers && a.size() == b.size() && second.number > first.number) {
    size_t same = 0;
    while (same < a.size() && a[same] == b[same]) ++same;
    std::string shorter = a + "-" + b.substr(same);
    if (shorter.size() <= width) return shorter;
  }
  // Equal numbers are let in here, giving "+0".
  if (numbers && second.number >= first.number) {
    std::string distance = a + "+" + std::to_string(second.number - first.number);
    if (distance.size() <= width) return distance;
  }
  std::string both = scaled(first) + "-" + scaled(second);
  if (both.size() <= width) return both;
  return scaled(first) + "+";
}

}  // namespace viewer
