// One reader of a report: a block of its bytes read at an offset, the lines
// that block decides (line_pieces.h says what a line is), and the search of
// those lines. The viewed file (view_file.h) reads through one; each thread of
// a parallel pass has its own, so nothing here is shared between threads.
//
// Line feeds are found 64 at a time (byte_masks.h) and the common line (a line
// feed within the read limit followed by neither a marker's 0xFF nor a carriage
// return) is decided from its mask bit alone; every other line end goes to
// nextPiece, which decides them all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/binary_file.h"

namespace viewer {

// The bytes of one read.
inline constexpr size_t kViewBlock = size_t{256} << 10;
// The first read of a file: enough for its first screen (a fresh buffer's
// every page costs a fault), and when that holds no whole line, enough for one.
inline constexpr size_t kFirstLook = size_t{8} << 10;
inline constexpr size_t kFirstViewRead = size_t{80} << 10;

// What a search looks for: the text in capitals (not empty), and the byte of
// it a block is scanned for first, the rarest in report text, in either case.
// A text with a line feed, carriage return or marker byte of its own is
// compared with every line's shown text instead (rare is npos then).
struct SearchText {
  explicit SearchText(std::string_view upperText);
  std::string_view upper;
  size_t rare = std::string_view::npos;
  uint8_t look[2] = {};
};

// Where a walk of lines stops before the block's end: after the first line
// that ends at or after the file offset `at` (Exact: a line start known to be
// there), or after the first line whose line feed at or after `at` surely ends
// a line (Sure: sureLineEnd, the start a reader that began at `at` finds).
struct WalkStop {
  enum class Kind { None, Exact, Sure };
  Kind kind = Kind::None;
  uint64_t at = 0;
};

class BlockLines {
 public:
  // Reads the block at file offset `at`: `want` bytes (at most kViewBlock),
  // fewer only at the end of the file. A walk decides at least one line of a
  // block of more than kPieceLookahead bytes; of a smaller one it may decide none.
  rt::FileStatus read(const rt::BinaryFile& file, uint64_t at, size_t want = kViewBlock);
  uint64_t offset() const { return offset_; }
  size_t size() const { return got_; }
  bool atEof() const { return got_ < want_; }
  void release();  // gives the memory back

  struct Walk {
    size_t end = 0;        // block offset after the last line walked
    size_t lines = 0;      // their lengths: lengths()[0, lines)
    bool ended = false;    // the file ends after them
    bool stopped = false;  // the stop was reached
  };
  // The lines from the block's start (a line start) until the stop, the end
  // of the file, or the last line the block's bytes decide. With `list`, each
  // line's place and content length go to the spans for find().
  Walk walk(const WalkStop& stop, bool list = false);
  const uint16_t* lengths() const { return lengths_.get(); }

  // Whether one of the lines of `walked` (walked with `stop`) holds the text
  // in its shown text, a to z compared as capitals: the first such line's
  // number from 0 in `hit`.
  bool find(const SearchText& text, const WalkStop& stop, const Walk& walked, size_t& hit);

  // The first sure line start after a line feed at a file offset in
  // [from, upTo) of this block (sureLineEnd): Yes with it in `start`, No, or
  // Undecided when the bytes after a line feed run past the block: `start` is
  // then the line feed's offset, to read again from there.
  enum class Found { Yes, No, Undecided };
  Found sureStart(uint64_t from, uint64_t upTo, uint64_t& start) const;

 private:
  template <bool kList>
  Walk walkLines(const WalkStop& stop);
  // Whether a listed line holds the text, whose byte at text.rare has its
  // places in candidates_; `hit` as find().
  bool listedHits(const SearchText& text, size_t bytes, size_t& hit);

  struct Span {
    size_t start;  // in the block
    size_t content;
  };
  std::unique_ptr<uint8_t[]> block_;   // kViewBlock bytes, left unset: only what is read is touched
  uint64_t offset_ = 0;
  size_t got_ = 0;
  size_t want_ = 0;
  std::vector<uint64_t> masks_;         // the block's line feeds
  std::unique_ptr<uint16_t[]> lengths_; // a walk's line lengths (a block has at most kViewBlock lines)
  std::vector<Span> spans_;
  std::vector<uint64_t> candidates_;    // a search's candidate bytes
  std::string scratch_;
};

}  // namespace viewer
