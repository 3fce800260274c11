// The report file open in the viewer: read-only, with its line index built as
// far as the lines asked for (line_pieces.h says what a line is).
//
// Reading goes in blocks of 256 KiB (small enough to stay in a core's cache
// between the read and the look at its bytes) from where the index ends: a
// block's line feeds are found 64 at a time and its lines indexed together
// (block_lines.h), so indexing a file runs near the speed of reading it.
//
// A long pass (indexing far ahead, a search) over a large file is shared among
// threads (view_pass.cpp): the bytes ahead are cut into chunks that threads
// read and walk side by side, each from the first place in its chunk where a
// line surely starts (sureLineEnd), and their lines are taken into the index
// in order, the first match of a search winning. Lines are the same as one
// reader finds; a chunk whose lines do not join the ones before it (which
// cannot happen unless the file changes under the pass) is read again on this
// thread. The index may thus run ahead of the line asked for by up to a block,
// or a pass's chunks in hand; what the caller is told of the file
// (view_routines.h) does not.
//
// Guarantees:
//  - Every operation that reads returns Outcome::Error with the status of the
//    failure, never a line or the end of the file in its place. A line the index
//    knows that can no longer be read whole (the file shrank) is an error.
//  - A long operation asks `stop` between blocks (every 256 KiB), or in a
//    shared pass between the chunks this thread walks and every 2 ms while it
//    waits, and ends with Outcome::Stopped when it says so; what was indexed
//    stays indexed. `stop` is only ever called on the calling thread.
//  - Every block read makes progress or ends the operation: nothing spins.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/binary_file.h"
#include "viewer/block_lines.h"
#include "viewer/line_index.h"

namespace viewer {

using StopCheck = std::function<bool()>;

enum class Outcome { Done, PastEnd, Error, Stopped };

class ViewFile {
 public:
  rt::FileStatus open(const std::string& path);
  void close();
  bool isOpen() const { return file_.isOpen(); }

  // Indexes lines until `line` is indexed (Done) or the file has ended before
  // it (PastEnd: every line is indexed then).
  Outcome reach(int64_t line, rt::FileStatus& status, const StopCheck& stop = {});
  // The content of an indexed line (1 <= line <= lines()), read from the file
  // at each call; while lines are held, a window of lines at a time.
  rt::FileStatus content(int64_t line, std::string& out);
  // While a screen is drawn: its lines come from one read rather than one read
  // each, and the file is read again at the next screen.
  class HeldLines {
   public:
    explicit HeldLines(ViewFile& file) : file_(file) { file_.holding_ = true; }
    ~HeldLines() {
      file_.holding_ = false;
      file_.freshLines();
    }
    HeldLines(const HeldLines&) = delete;
    HeldLines& operator=(const HeldLines&) = delete;

   private:
    ViewFile& file_;
  };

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

  // How passes are shared among threads: at most `threads` at once (1: this
  // thread alone), `chunk` bytes each at a time, and only for a pass over at
  // least `minBytes` (smaller ones run here). The default counts the usable
  // processors (rt::usableProcessors), up to kMaxThreads.
  struct Parallel {
    unsigned threads = 1;
    uint64_t chunk = uint64_t{2} << 20;
    uint64_t minBytes = uint64_t{16} << 20;
  };
  static constexpr unsigned kMaxThreads = 16;
  static Parallel defaultParallel();
  void setParallel(const Parallel& parallel) {
    parallel_ = parallel;
    parallelKnown_ = true;
  }
  // The processors are counted at the first pass that may share, not at the
  // open: the first screen needs none of them.
  const Parallel& parallel() const {
    if (!parallelKnown_) {
      parallel_ = defaultParallel();
      parallelKnown_ = true;
    }
    return parallel_;
  }

  // What the shared passes since open() did (for tests and benchmarks): the
  // passes, the threads of the last one, the chunks taken in, and the passes
  // that left the rest to this thread because a chunk did not join the one
  // before it (none unless the file changes under them).
  struct PassCounts {
    int64_t passes = 0;
    unsigned threads = 0;
    int64_t chunks = 0;
    int64_t fallbacks = 0;
  };
  const PassCounts& passCounts() const { return passCounts_; }

  int64_t lines() const { return index_.count(); }
  bool endFound() const { return endFound_; }
  uint64_t lineStart(int64_t line) const { return index_.start(line); }
  uint64_t indexedEnd() const { return index_.end(); }  // where the last indexed line ends
  const LineIndex& index() const { return index_; }
  const rt::BinaryFile& file() const { return file_; }

 private:
  // Reads the block at where line `first` starts, indexing its lines as
  // needed. PastEnd when the file ends before line `first`.
  Outcome readBlock(int64_t first, rt::FileStatus& status);
  // Whether a pass from the index's end to line `line`, or over the rest of
  // the file from line `from` (line 0), is worth sharing among threads.
  bool worthSharing(int64_t line, int64_t from);

  // A pass shared among threads (view_pass.cpp) over the lines from `first`:
  // until the index holds line `target`, or with `text` until a line holds it
  // (`found`) or the end. Fallback when it ended early and left the rest to
  // this thread, from line `next`.
  enum class Pass { Done, PastEnd, Error, Stopped, Fallback };
  Pass sharedPass(int64_t first, int64_t target, const SearchText* text, int64_t& found, int64_t& next,
                  rt::FileStatus& status, const StopCheck& stop);

  rt::BinaryFile file_;
  LineIndex index_;
  bool endFound_ = false;
  mutable Parallel parallel_;
  mutable bool parallelKnown_ = false;
  PassCounts passCounts_;
  BlockLines reader_;
  BlockLines::Walk walked_;  // the lines of the block read last
  void freshLines() { windowStart_ = windowEnd_ = 0; }
  bool holding_ = false;
  std::string window_;                     // bytes of the file kept for content()
  uint64_t windowStart_ = 0, windowEnd_ = 0;  // where they are; empty: none kept
  static constexpr size_t kContentWindow = 8192;
};

}  // namespace viewer
