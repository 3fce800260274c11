#include "viewer/line_index.h"

#include <algorithm>
#include <cstring>

namespace viewer {

// Uninitialised on purpose: every entry is written before it is read.
void LineIndex::addBlock() {
  blocks_.push_back(std::unique_ptr<Block>(new Block));
  last_ = blocks_.back().get();
}

void LineIndex::appendAll(const uint16_t* lengths, size_t n) {
  // A block's worth at a time: the lengths copied as they are, and the start
  // of each group that begins among them summed from the lengths before it.
  auto count = static_cast<uint64_t>(count_);
  uint64_t end = end_;
  while (n > 0) {
    uint64_t inBlock = count & (kBlockLines - 1);
    if (inBlock == 0) addBlock();
    Block& block = *last_;
    const size_t take = static_cast<size_t>(std::min<uint64_t>(n, kBlockLines - inBlock));
    std::memcpy(block.length + inBlock, lengths, take * sizeof(uint16_t));
    for (size_t i = 0; i < take;) {
      if (inBlock % kGroup == 0) block.groupStart[inBlock / kGroup] = end;
      const size_t run = static_cast<size_t>(std::min<uint64_t>(take - i, kGroup - inBlock % kGroup));
      uint32_t sum = 0;  // at most 64 lengths of 65,535
      for (size_t j = 0; j < run; ++j) sum += lengths[i + j];
      end += sum;
      i += run;
      inBlock += run;
    }
    lengths += take;
    n -= take;
    count += take;
  }
  count_ = static_cast<int64_t>(count);
  end_ = end;
}

uint64_t LineIndex::start(int64_t line) const {
  const auto i = static_cast<uint64_t>(line - 1);
  const Block& block = *blocks_[i / kBlockLines];
  const uint64_t inBlock = i % kBlockLines;
  const uint64_t first = inBlock - inBlock % kGroup;
  uint64_t offset = block.groupStart[first / kGroup];
  for (uint64_t j = first; j < inBlock; ++j) offset += block.length[j];
  return offset;
}

int64_t LineIndex::lineFrom(uint64_t offset) const {
  if (offset >= end_) return count_ + 1;
  // The last group that starts at or before the offset, then its lines.
  const uint64_t groups = (static_cast<uint64_t>(count_) + kGroup - 1) / kGroup;
  auto groupStart = [&](uint64_t g) { return blocks_[g / (kBlockLines / kGroup)]->groupStart[g % (kBlockLines / kGroup)]; };
  uint64_t lo = 0, hi = groups;  // groupStart(lo) <= offset < groupStart(hi)
  while (hi - lo > 1) {
    const uint64_t mid = lo + (hi - lo) / 2;
    (groupStart(mid) <= offset ? lo : hi) = mid;
  }
  const Block& block = *blocks_[lo / (kBlockLines / kGroup)];
  uint64_t i = lo * kGroup;
  uint64_t at = groupStart(lo);
  while (at < offset) at += block.length[i++ % kBlockLines];
  return static_cast<int64_t>(i + 1);
}

void LineIndex::clear() {
  blocks_.clear();
  last_ = nullptr;
  count_ = 0;
  end_ = 0;
}

size_t LineIndex::memoryBytes() const {
  return blocks_.size() * sizeof(Block) + blocks_.capacity() * sizeof(blocks_[0]);
}

}  // namespace viewer
