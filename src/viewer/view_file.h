// The report file open in the viewer: read-only, with its line index built as
// far as the lines asked for (line_pieces.h says what a line is).
//
// Reading goes in blocks of 256 KiB (small enough to stay in a core's cache
// between the read and the look at its bytes) from where the index ends: a
// block's line feeds are found 64 at a time (byte_masks.h) and its lines indexed
// together, so indexing a file runs near the speed of reading it. The index may thus run ahead of the line asked for by up to a
// block; what the caller is told of the file (view_routines.h) does not.
//
// Guarantees:
//  - Every operation that reads returns Outcome::Error with the status of the
//    failure, never a line or the end of the file in its place. A line the index
//    knows that can no longer be read whole (the file shrank) is an error.
//  - A long operation asks `stop` between blocks (every 256 KiB) and ends with
//    Outcome::Stopped when it says so; what was indexed stays indexed.
//  - Every block read makes progress or ends the operation: nothing spins.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/binary_file.h"
#include "viewer/line_index.h"

namespace viewer {

using StopCheck = std::function<bool()>;

// The bytes of one read; copy() hands on pieces of this size.
inline constexpr size_t kViewBlock = size_t{256} << 10;

enum class Outcome { Done, PastEnd, Error, Stopped };

class ViewFile {
 public:
  rt::FileStatus open(const std::string& path);
  void close();
  bool isOpen() const { return file_.isOpen(); }

  // Indexes lines until `line` is indexed (Done) or the file has ended before
  // it (PastEnd: every line is indexed then).
  Outcome reach(int64_t line, rt::FileStatus& status, const StopCheck& stop = {});
  // The content of an indexed line (1 <= line <= lines()).
  rt::FileStatus content(int64_t line, std::string& out);

  // The first line at or after `fromLine` whose shown text, with a to z made
  // capitals, holds `upperText` (already in capitals, not empty): Done with
  // `found`, or PastEnd.
  Outcome search(std::string_view upperText, int64_t fromLine, int64_t& found, rt::FileStatus& status,
                 const StopCheck& stop = {});

  // Hands the bytes from offset `from` up to `to` to `sink`, in pieces of up to
  // a block; the sink returns false to give up (Error with the sink's status).
  using ByteSink = std::function<rt::FileStatus(std::string_view)>;
  Outcome copy(uint64_t from, uint64_t to, const ByteSink& sink, rt::FileStatus& status,
               const StopCheck& stop = {});

  // The last lines of the file, found by reading back from its end instead of
  // indexing the whole file: the end drawn at once, the lines counted later.
  // Their starts are those the index will give them (a line feed followed by
  // neither a marker byte nor a long run of carriage returns always ends a
  // line, whatever came before). False when the index is near enough to the
  // end (within `near` bytes) that reading on costs little, or when no such line end lies within
  // kTailReach of the end: the caller reads forward then. False with a status
  // that is not ok on a read error.
  struct Tail {
    std::vector<uint64_t> starts;  // the lines' starts, in order
    uint64_t end = 0;              // where the last one ends: the file's size
  };
  static constexpr uint64_t kTailNear = uint64_t{4} << 20;
  static constexpr uint64_t kTailReach = uint64_t{1} << 20;
  bool findTail(size_t want, Tail& tail, rt::FileStatus& status, uint64_t near = kTailNear);
  // The content of the line that starts at `start` and ends at `end` (from a Tail).
  rt::FileStatus contentAt(uint64_t start, uint64_t end, std::string& out);

  int64_t lines() const { return index_.count(); }
  bool endFound() const { return endFound_; }
  uint64_t lineStart(int64_t line) const { return index_.start(line); }
  uint64_t indexedEnd() const { return index_.end(); }  // where the last indexed line ends
  const LineIndex& index() const { return index_; }
  const rt::BinaryFile& file() const { return file_; }

 private:
  struct Span {
    size_t start;     // in the block
    size_t content;
  };
  // Reads the block at where line `first` starts, indexing its lines as
  // needed, and (with `listLines`) lists its whole lines in spans_. PastEnd
  // when the file ends before line `first`.
  Outcome readBlock(int64_t first, bool listLines, rt::FileStatus& status);
  // The lines of the block read last, again from its bytes, as readBlock.
  Outcome walkBlock(int64_t first, bool listLines, rt::FileStatus& status);
  // Whether a listed line of the block holds upperText, whose byte at `rare`
  // has its places in candidates_ (npos: every line compared by its shown
  // text); `hit` is the line's number in the block from 0.
  bool blockHits(std::string_view upperText, size_t rare, int64_t& hit);

  rt::BinaryFile file_;
  LineIndex index_;
  bool endFound_ = false;
  std::vector<uint8_t> block_;
  size_t blockRead_ = 0;    // the bytes read into the block
  size_t blockBytes_ = 0;   // the bytes of the block's whole lines
  int64_t blockLines_ = 0;
  std::vector<Span> spans_;
  std::vector<uint64_t> masks_;       // the block's line feeds
  std::vector<uint64_t> candidates_;  // a search's candidate bytes
  std::string scratch_;
};

}  // namespace viewer
