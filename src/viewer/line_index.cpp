#include "viewer/line_index.h"

namespace viewer {

// Uninitialised on purpose: every entry is written before it is read.
void LineIndex::addBlock() { blocks_.push_back(std::unique_ptr<Block>(new Block)); }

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
