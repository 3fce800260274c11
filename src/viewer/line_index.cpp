#include "viewer/line_index.h"

namespace viewer {

// Uninitialised on purpose: every entry is written before it is read.
void LineIndex::addBlock() {
  blocks_.push_back(std::unique_ptr<Block>(new Block));
  last_ = blocks_.back().get();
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
