// The viewer's status-line values: a range such as "120-142" put into a field
// of a fixed width, in a compact form when the plain one does not fit, never
// cut. Each part is a number or a word ("END", "TOP"). The first form that fits:
//   1. plain:            "120-142", "5-END"
//   2. shared digits:    "14421505-27" (the second number's leading digits that
//                        equal the first's left out; both numbers the same length)
//   3. distance:         "99999991+22" (the second as its distance from the first)
//   4. scaled:           "1.44M-14.4M", "14.4M-END" (3 significant digits, rounded
//                        down, with k, M, G, T, P, E)
//   5. the first alone:  "14.4M+" (always fits in 6 columns)
// Numbers are never negative here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace viewer {

// A part of a range: a number, or a word when `word` is not empty.
struct RangePart {
  int64_t number = 0;
  std::string_view word;
};

std::string rangeText(RangePart first, RangePart second, size_t width);

// A number in at most 5 columns: as it is below 1000, else scaled ("14.4M").
std::string scaledNumber(int64_t n);

}  // namespace viewer
