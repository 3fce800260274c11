/*
 * Keeps a file open for reading together with an index of its lines, which grows forward from the
 * start as lines are asked for. reach and search extend the index through readBlock, or through
 * sharedPass when enough bytes lie ahead, and content then finds a line's bytes by its indexed
 * start. The blocks read on the calling thread go through one reader, and walked_ describes the
 * last one, so search must look at a block before the next is read. endFound_ tells a line not
 * indexed yet from one the file does not have.
 */
#include "viewer/view_file.h"

#include <algorithm>

#include "runtime/processors.h"
#include "viewer/line_pieces.h"

namespace viewer {
namespace {

rt::FileStatus changedUnderUs() {
  return {rt::StorageError, rt::storageErrorText({}, "the file changed while it was being read")};
}

}  // namespace

ViewFile::Parallel ViewFile::defaultParallel() {
  Parallel p;
  p.threads = std::min(rt::usableProcessors(), kMaxThreads);
  return p;
}

rt::FileStatus ViewFile::open(const std::string& path) {
  // The index, the end flag and the kept window belong to the former file, so they go before
  // another is opened.
  close();
  return file_.openRead(path);
}

void ViewFile::close() {
  (void)file_.close();  // read-only: nothing to lose
  index_.clear();
  endFound_ = false;
  passCounts_ = {};
  reader_.release();
  walked_ = {};
  freshLines();
}

Outcome ViewFile::readBlock(int64_t first, rt::FileStatus& status) {
  walked_ = {};
  const int64_t indexedBefore = index_.count();  // lines after it are new
  // A line past the index is read from the index's end, which is its true start only when `first`
  // is at most count + 1. reach and search keep to that.
  const uint64_t at = first <= indexedBefore ? index_.start(first) : index_.end();
  // The first screen wants a few lines: the first read is short, the later
  // ones whole blocks.
  status = reader_.read(file_, at, indexedBefore == 0 ? kFirstLook : kViewBlock);
  // No whole line in the short read, and not at the file's end: the first line is longer than the
  // read.
  if (status.ok() && indexedBefore == 0 && !reader_.atEof() && reader_.walk({}).lines == 0)
    status = reader_.read(file_, at, kFirstViewRead);  // a longer line than that
  if (!status.ok()) return Outcome::Error;
  walked_ = reader_.walk({});
  const auto n = static_cast<int64_t>(walked_.lines);
  // Lines of this block that the index already has must not be appended twice. With 100 lines
  // indexed, first = 91 and n = 30, known is 10 and only the last 20 lengths are added.
  const int64_t known = std::clamp<int64_t>(indexedBefore + 1 - first, 0, n);
  index_.appendAll(reader_.lengths() + known, static_cast<size_t>(n - known));
  // The last line read is first + n - 1, so this holds when the file ends short of the last
  // indexed line.
  if (walked_.ended && first + n <= indexedBefore) {
    status = changedUnderUs();  // the file ends before lines it had
    return Outcome::Error;
  }
  if (walked_.ended) endFound_ = true;
  return n == 0 ? Outcome::PastEnd : Outcome::Done;
}

// Estimates the bytes a pass would cover: from line `from` to the file's end for a search, or up
// to `line` when `from` is 0. A size that cannot be had means no sharing, and the ordinary read
// then reports the error.
bool ViewFile::worthSharing(int64_t line, int64_t from) {
  if (parallel().threads < 2) return false;
  uint64_t size = 0;
  if (!file_.size(size).ok()) return false;  // the reads say what is wrong
  uint64_t bytes = 0;
  if (from > 0) {
    const uint64_t at = from <= index_.count() ? index_.start(from) : index_.end();
    bytes = size > at ? size - at : 0;
  } else {
    // The bytes to the line, by the lines indexed so far (80 a line before any).
    const double perLine = index_.count() > 0 ? static_cast<double>(index_.end()) / static_cast<double>(index_.count()) : 80.0;
    const double want = static_cast<double>(line - index_.count()) * perLine;
    const uint64_t rest = size > index_.end() ? size - index_.end() : 0;
    // Compared as doubles first, because for a huge `line` the estimate would not fit in uint64_t.
    bytes = want < static_cast<double>(rest) ? static_cast<uint64_t>(want) : rest;
  }
  return bytes >= parallel().minBytes && bytes > parallel().chunk;
}

Outcome ViewFile::reach(int64_t line, rt::FileStatus& status, const StopCheck& stop) {
  status = {};
  if (!file_.isOpen()) {
    status = {rt::FileNotOpen, rt::standardErrorText(rt::FileNotOpen)};
    return Outcome::Error;
  }
  bool shared = false;  // one shared pass at most: after a fallback this thread reads on
  while (index_.count() < line && !endFound_) {
    if (stop && stop()) return Outcome::Stopped;
    if (!shared && worthSharing(line, 0)) {
      shared = true;
      int64_t found = 0, next = 0;
      switch (sharedPass(index_.count() + 1, line, nullptr, found, next, status, stop)) {
        case Pass::Error: return Outcome::Error;
        case Pass::Stopped: return Outcome::Stopped;
        // Done, PastEnd and Fallback all go back to the loop's condition, which judges by the
        // index and endFound_ alone.
        default: continue;
      }
    }
    if (readBlock(index_.count() + 1, status) == Outcome::Error) return Outcome::Error;
  }
  return index_.count() >= line ? Outcome::Done : Outcome::PastEnd;
}

rt::FileStatus ViewFile::content(int64_t line, std::string& out) {
  out.clear();
  if (line < 1 || line > index_.count()) return {rt::RecordNotAvailable, "no such line"};
  const uint64_t start = index_.start(line);
  // The last indexed line has no following start, so the index's end closes it.
  return contentAt(start, line < index_.count() ? index_.start(line + 1) : index_.end(), out);
}

rt::FileStatus ViewFile::contentAt(uint64_t start, uint64_t end, std::string& out) {
  out.clear();
  const auto length = static_cast<size_t>(end - start);
  // The window serves again only while lines are held and only if it has the whole line. A read at
  // 10000 keeps up to 8192 bytes, so a line at 10080 to 10160 needs no second read.
  if (!holding_ || start < windowStart_ || end > windowEnd_) {
    // A screen's lines in one read rather than one read each.
    freshLines();
    window_.resize(std::max(length, kContentWindow));
    size_t got = 0;
    rt::FileStatus status = file_.readAt(start, window_.data(), window_.size(), got);
    if (!status.ok()) return status;
    // Fewer bytes than the window are normal near the file's end; fewer than the line means the
    // file shrank.
    if (got < length) return changedUnderUs();
    windowStart_ = start;
    windowEnd_ = start + got;
  }
  const char* line = window_.data() + (start - windowStart_);
  Piece piece = nextPiece(reinterpret_cast<const uint8_t*>(line), length, true);
  out.assign(line, piece.content);
  return {};
}

Outcome ViewFile::search(std::string_view upperText, int64_t fromLine, int64_t& found, rt::FileStatus& status,
                         const StopCheck& stop) {
  found = 0;
  if (fromLine < 1) fromLine = 1;
  Outcome before = reach(fromLine - 1, status, stop);
  if (before != Outcome::Done) return before;

  const SearchText text(upperText);
  bool shared = false;
  for (int64_t line = fromLine;;) {
    if (line > index_.count() && endFound_) return Outcome::PastEnd;
    if (stop && stop()) return Outcome::Stopped;
    if (!shared && worthSharing(0, line)) {
      shared = true;
      int64_t next = 0;
      switch (sharedPass(line, 0, &text, found, next, status, stop)) {
        case Pass::Done: return Outcome::Done;
        case Pass::PastEnd: return Outcome::PastEnd;
        case Pass::Error: return Outcome::Error;
        case Pass::Stopped: return Outcome::Stopped;
        // The pass took in the lines before `next` without a match, so the search resumes there,
        // on this thread only.
        case Pass::Fallback: line = next; continue;
      }
    }
    Outcome r = readBlock(line, status);
    if (r != Outcome::Done) return r;
    size_t hit = 0;
    if (reader_.find(text, {}, walked_, hit)) {
      found = line + static_cast<int64_t>(hit);
      return Outcome::Done;
    }
    // Done from readBlock means at least one line, so the search always moves on.
    line += static_cast<int64_t>(walked_.lines);
  }
}

Outcome ViewFile::copy(uint64_t from, uint64_t to, const ByteSink& sink, rt::FileStatus& status,
                       const StopCheck& stop) {
  status = {};
  // An empty or reversed range gives an empty block, and the loop below never runs: Done without a
  // read.
  std::vector<uint8_t> block(static_cast<size_t>(std::min<uint64_t>(kViewBlock, to > from ? to - from : 0)));
  for (uint64_t at = from; at < to;) {
    if (stop && stop()) return Outcome::Stopped;
    const auto want = static_cast<size_t>(std::min<uint64_t>(kViewBlock, to - at));
    size_t got = 0;
    status = file_.readAt(at, block.data(), want, got);
    if (!status.ok()) return Outcome::Error;
    if (got < want) {
      status = changedUnderUs();
      return Outcome::Error;
    }
    status = sink(std::string_view(reinterpret_cast<const char*>(block.data()), got));
    if (!status.ok()) return Outcome::Error;
    at += got;
  }
  return Outcome::Done;
}

}  // namespace viewer
