#include "viewer/line_index.h"

namespace viewer {

void LineIndex::append(size_t length) {
  const int64_t i = count_;  // 0-based number of the new line
  if (i % kBlockLines == 0) blocks_.push_back(std::make_unique<Block>());
  Block& block = *blocks_.back();
  const int64_t inBlock = i % kBlockLines;
  if (inBlock % kGroup == 0) block.groupStart[inBlock / kGroup] = end_;
  block.length[inBlock] = static_cast<uint16_t>(length);
  end_ += length;
  ++count_;
}

uint64_t LineIndex::start(int64_t line) const {
  const int64_t i = line - 1;
  const Block& block = *blocks_[static_cast<size_t>(i / kBlockLines)];
  const int64_t inBlock = i % kBlockLines;
  const int64_t first = inBlock - inBlock % kGroup;
  uint64_t offset = block.groupStart[first / kGroup];
  for (int64_t j = first; j < inBlock; ++j) offset += block.length[j];
  return offset;
}

void LineIndex::clear() {
  blocks_.clear();
  count_ = 0;
  end_ = 0;
}

size_t LineIndex::memoryBytes() const {
  return blocks_.size() * sizeof(Block) + blocks_.capacity() * sizeof(blocks_[0]);
}

}  // namespace viewer
