// Figures of repeated measurements for the benchmarks: the spread of a set of runs
// (min, median, max) and the ratios of interleaved pairs (ours and a peer's in
// turn, A B A B ..., so that drift in the machine's speed falls on both alike and
// each ratio compares runs made side by side).
//
// Printed as `NAME`-lines that stay easy to read and to grep:
//   ratio NAME MEDIAN          the median of the pairwise ratios ours / peer
//   spread NAME MIN MAX RUNS   of the figure on the line before
#pragma once
#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

struct Spread {
  double min = 0, median = 0, max = 0;
  size_t runs = 0;
};

inline Spread spreadOf(std::vector<double> v) {
  Spread s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.min = v.front();
  s.max = v.back();
  s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  s.runs = v.size();
  return s;
}

// a[i] / b[i] for each pair.
inline std::vector<double> pairRatios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> r;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (b[i] > 0) r.push_back(a[i] / b[i]);
  return r;
}

// "UNIT NAME MEDIAN" and its spread.
inline void printFigure(const char* unit, const char* name, const std::vector<double>& runs,
                        const char* format = "%.3f") {
  const Spread s = spreadOf(runs);
  std::printf("%s %s ", unit, name);
  std::printf(format, s.median);
  std::printf("\nspread %s ", name);
  std::printf(format, s.min);
  std::printf(" ");
  std::printf(format, s.max);
  std::printf(" %zu\n", s.runs);
}

inline void printRatio(const char* name, const std::vector<double>& ours, const std::vector<double>& peer) {
  printFigure("ratio", name, pairRatios(ours, peer));
}

}  // namespace bench
