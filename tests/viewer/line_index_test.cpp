// The line index: exact starts at every line, across its groups and blocks and
// past 4 GiB, in about two bytes a line.
#include "viewer/line_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

// Appends `count` lines of the lengths `lengthOf(i)` gives to `index`, their
// starts to `starts`; returns where the last one ends.
uint64_t appendLines(viewer::LineIndex& index, std::vector<uint64_t>& starts, int count,
                     const std::function<size_t(int)>& lengthOf) {
  uint64_t at = 0;
  for (int i = 0; i < count; ++i) {
    const size_t length = lengthOf(i);
    starts.push_back(at);
    index.append(length);
    at += length;
  }
  return at;
}

TEST(LineIndex, StartsAreExactPastFourGibibytes) {
  // 100,000 lines of up to 65,535 bytes end beyond 4 GiB: a 32-bit offset would
  // wrap there. Lengths vary so that every group's sum is checked.
  std::mt19937 rng(3);
  viewer::LineIndex index;
  std::vector<uint64_t> starts;
  const uint64_t at =
      appendLines(index, starts, 100000, [&](int i) { return i % 3 == 0 ? size_t{65535} : 1 + rng() % 65535; });
  ASSERT_GT(at, uint64_t{1} << 32);
  EXPECT_EQ(index.count(), 100000);
  EXPECT_EQ(index.end(), at);
  for (size_t i = 0; i < starts.size(); ++i) ASSERT_EQ(index.start(static_cast<int64_t>(i + 1)), starts[i]) << i;

  // The same lines appended in runs of every size up to a word's 64 lines.
  viewer::LineIndex runs;
  std::vector<uint16_t> lengths;
  for (size_t i = 0; i < starts.size(); ++i)
    lengths.push_back(static_cast<uint16_t>((i + 1 < starts.size() ? starts[i + 1] : at) - starts[i]));
  for (size_t i = 0; i < lengths.size();) {
    const size_t n = std::min<size_t>(rng() % 65, lengths.size() - i);
    runs.appendAll(lengths.data() + i, n);
    i += n;
  }
  EXPECT_EQ(runs.count(), index.count());
  EXPECT_EQ(runs.end(), at);
  for (size_t i = 0; i < starts.size(); ++i) ASSERT_EQ(runs.start(static_cast<int64_t>(i + 1)), starts[i]) << i;

  index.clear();
  EXPECT_EQ(index.count(), 0);
  EXPECT_EQ(index.end(), 0u);
  index.append(5);
  EXPECT_EQ(index.start(1), 0u);
  EXPECT_EQ(index.end(), 5u);
}

TEST(LineIndex, TheLineFromAnOffsetIsTheFirstStartingThere) {
  // Lines across groups and blocks; every offset of some lines, and the ends.
  std::mt19937 rng(4);
  viewer::LineIndex index;
  std::vector<uint64_t> starts;
  const uint64_t at =
      appendLines(index, starts, 140000, [&](int i) { return size_t{1} + rng() % (i % 1000 == 0 ? 65535 : 90); });
  auto linear = [&](uint64_t offset) {
    return static_cast<int64_t>(std::lower_bound(starts.begin(), starts.end(), offset) - starts.begin()) + 1;
  };
  for (int i = 0; i < 20000; ++i) {
    const uint64_t offset = rng() % (at + 10);
    ASSERT_EQ(index.lineFrom(offset), linear(offset)) << offset;
  }
  for (uint64_t offset : {uint64_t{0}, uint64_t{1}, starts[64], starts[64] - 1, starts[65536], starts[65536] + 1,
                          starts.back(), starts.back() + 1, at, at + 1})
    EXPECT_EQ(index.lineFrom(offset), linear(offset)) << offset;
  EXPECT_EQ(viewer::LineIndex().lineFrom(0), 1);
}

TEST(LineIndex, AMillionLinesTakeAboutTwoMegabytes) {
  viewer::LineIndex index;
  for (int i = 0; i < 1000000; ++i) index.append(80);
  EXPECT_EQ(index.start(1000000), 80u * 999999);
  EXPECT_LT(index.memoryBytes(), 2500000u);
}

}  // namespace
