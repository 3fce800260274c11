// The line index of the file being viewed: where each line starts, with 64-bit
// offsets and 64-bit line numbers, kept in memory by the run that built it
// (nothing on disk that another run could share or truncate).
//
// Compact: a line takes at most 65,535 bytes (line_pieces.h), so a line is kept
// as its 16-bit length, and every 64th line's start as a full offset; about
// 2.1 bytes a line, 2.1 MB for a million lines. Memory grows in blocks of 65,536
// lines, never by copying what is there.
//
// Lines are numbered from 1. Line n starts at start(n); the index also knows
// where the last indexed line ends (end()), which is where the next line
// starts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace viewer {

class LineIndex {
 public:
  // Appends a line that starts at end() and takes `length` bytes (1..65,535).
  void append(size_t length) {
    const auto inBlock = static_cast<uint64_t>(count_) & (kBlockLines - 1);
    if (inBlock == 0) addBlock();
    if (inBlock % kGroup == 0) last_->groupStart[inBlock / kGroup] = end_;
    last_->length[inBlock] = static_cast<uint16_t>(length);
    end_ += length;
    ++count_;
  }
  // Appends n lines of these lengths (each 1..65,535), as n append() calls do,
  // with the bookkeeping kept out of memory for the run.
  void appendAll(const uint16_t* lengths, size_t n);
  int64_t count() const { return count_; }
  uint64_t start(int64_t line) const;  // 1 <= line <= count()
  // The first line that starts at or after `offset`; count() + 1 when none does.
  int64_t lineFrom(uint64_t offset) const;
  uint64_t end() const { return end_; }
  void clear();
  size_t memoryBytes() const;          // what the index holds allocated

 private:
  static constexpr uint64_t kGroup = 64;           // lines per full offset
  static constexpr uint64_t kBlockLines = 65536;   // lines per allocation
  struct Block {
    uint64_t groupStart[kBlockLines / kGroup];
    uint16_t length[kBlockLines];
  };
  void addBlock();
  std::vector<std::unique_ptr<Block>> blocks_;
  Block* last_ = nullptr;  // blocks_.back()
  int64_t count_ = 0;
  uint64_t end_ = 0;
};

}  // namespace viewer
