#include "viewer/line_index.h"

namespace viewer {

// Uninitialised on purpose: every entry is written before it is read.
void LineIndex::addBlock() {
  blocks_.push_back(std::unique_ptr<Block>(new Block));
  last_ = blocks_.back().get();
}

void LineIndex::appendAll(const uint16_t* lengths, size_t n) {
  auto count = static_cast<uint64_t>(count_);
  uint64_t end = end_;
  Block* block = last_;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t inBlock = count & (kBlockLines - 1);
    if (inBlock == 0) {
      addBlock();
      block = last_;
    }
    if (inBlock % kGroup == 0) block->groupStart[inBlock / kGroup] = end;
    block->length[inBlock] = lengths[i];
    end += lengths[i];
    ++count;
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
