#include "viewer/view_file.h"

#include <algorithm>
#include <cstring>

#include "viewer/line_pieces.h"
#include "viewer/markers.h"

namespace viewer {
namespace {

constexpr size_t kBlock = 1 << 20;
static_assert(kBlock > kPieceLookahead, "a block must always hold one whole line");

constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;

rt::FileStatus changedUnderUs() {
  return {rt::StorageError, std::string(rt::standardErrorText(rt::StorageError)) +
                                ": the file changed while it was being read"};
}

}  // namespace

rt::FileStatus ViewFile::open(const std::string& path) {
  close();
  rt::FileStatus status = file_.openRead(path);
  if (status.ok()) block_.resize(kBlock);
  return status;
}

void ViewFile::close() {
  (void)file_.close();  // read-only: nothing to lose
  index_.clear();
  endFound_ = false;
  block_.clear();
  block_.shrink_to_fit();
  blockBytes_ = 0;
  spans_.clear();
}

Outcome ViewFile::readBlock(int64_t first, rt::FileStatus& status) {
  spans_.clear();
  blockBytes_ = 0;
  const bool indexed = first <= index_.count();
  const uint64_t at = indexed ? index_.start(first) : index_.end();
  size_t got = 0;
  status = file_.readAt(at, block_.data(), kBlock, got);
  if (!status.ok()) return Outcome::Error;
  const bool atEof = got < kBlock;
  int64_t line = first;
  size_t off = 0;
  for (;;) {
    Piece piece = nextPiece(block_.data() + off, got - off, atEof);
    if (piece.needMore) break;
    if (piece.length == 0) {  // the end of the file
      if (line <= index_.count()) {
        status = changedUnderUs();
        return Outcome::Error;
      }
      endFound_ = true;
      break;
    }
    if (line > index_.count()) index_.append(piece.length);
    spans_.push_back({off, piece.content});
    off += piece.length;
    ++line;
  }
  blockBytes_ = off;
  return spans_.empty() ? Outcome::PastEnd : Outcome::Done;
}

Outcome ViewFile::reach(int64_t line, rt::FileStatus& status, const StopCheck& stop) {
  status = {};
  if (!file_.isOpen()) {
    status = {rt::FileNotOpen, rt::standardErrorText(rt::FileNotOpen)};
    return Outcome::Error;
  }
  while (index_.count() < line && !endFound_) {
    if (stop && stop()) return Outcome::Stopped;
    if (readBlock(index_.count() + 1, status) == Outcome::Error) return Outcome::Error;
  }
  return index_.count() >= line ? Outcome::Done : Outcome::PastEnd;
}

rt::FileStatus ViewFile::content(int64_t line, std::string& out) {
  out.clear();
  if (line < 1 || line > index_.count()) return {rt::RecordNotAvailable, "no such line"};
  const uint64_t start = index_.start(line);
  const uint64_t end = line < index_.count() ? index_.start(line + 1) : index_.end();
  const auto length = static_cast<size_t>(end - start);
  scratch_.resize(length);
  size_t got = 0;
  rt::FileStatus status = file_.readAt(start, scratch_.data(), length, got);
  if (!status.ok()) return status;
  if (got < length) return changedUnderUs();
  Piece piece = nextPiece(reinterpret_cast<const uint8_t*>(scratch_.data()), length, true);
  out.assign(scratch_, 0, piece.content);
  return {};
}

bool ViewFile::blockHits(std::string_view upperText, int64_t& hit) {
  uint8_t* b = block_.data();
  const size_t n = blockBytes_;
  const size_t count = spans_.size();
  auto spanOf = [&](size_t pos) {  // the span that holds byte `pos`
    auto it = std::upper_bound(spans_.begin(), spans_.end(), pos,
                               [](size_t p, const Span& s) { return p < s.start; });
    return static_cast<size_t>(it - spans_.begin()) - 1;
  };
  auto matchesShown = [&](size_t j) {
    shownText(std::string_view(reinterpret_cast<const char*>(b) + spans_[j].start, spans_[j].content), scratch_);
    return scratch_.find(upperText) != std::string::npos;
  };
  // Folding touches letters only, never line feeds, carriage returns or marker
  // bytes, so the lines are found the same in the folded block.
  upperAscii(reinterpret_cast<char*>(b), n);

  // A needle with a line feed, carriage return or marker byte of its own is
  // compared with every line's shown text.
  if (upperText.find_first_of(std::string_view("\n\r\xFF", 3)) != std::string_view::npos) {
    for (size_t j = 0; j < count; ++j)
      if (matchesShown(j)) {
        hit = static_cast<int64_t>(j);
        return true;
      }
    return false;
  }

  // Lines whose shown text differs from their bytes other than at the end (a
  // carriage return inside, or a marker) are "special": they are compared by
  // their shown text. In every other line a match of the bytes is the match.
  special_.assign(count, 0);
  for (size_t pos = 0, j = 0; pos < n;) {
    const void* cr = std::memchr(b + pos, kCr, n - pos);
    if (!cr) break;
    size_t c = static_cast<size_t>(static_cast<const uint8_t*>(cr) - b);
    while (j + 1 < count && spans_[j + 1].start <= c) ++j;
    const size_t contentEnd = spans_[j].start + spans_[j].content;
    if (c + 1 < contentEnd) special_[j] = 1;
    pos = c + 1;
  }
  for (size_t pos = 0, j = 0; pos < n;) {
    const void* ff = std::memchr(b + pos, kMarkerFill, n - pos);
    if (!ff) break;
    size_t f = static_cast<size_t>(static_cast<const uint8_t*>(ff) - b);
    pos = f + 1;
    if (f == 0 || !isCodeNumber(b[f - 1])) continue;
    while (j + 1 < count && spans_[j + 1].start <= f - 1) ++j;
    const size_t contentEnd = spans_[j].start + spans_[j].content;
    if (f - 1 < contentEnd && isMarker(b + f - 1, contentEnd - (f - 1))) {
      special_[j] = 1;
      pos = f - 1 + kMarkerSize;
    }
  }

  size_t raw = count;  // the first ordinary line with a match of the bytes
  for (size_t pos = 0; pos + upperText.size() <= n;) {
    const void* m = memmem(b + pos, n - pos, upperText.data(), upperText.size());
    if (!m) break;
    size_t q = static_cast<size_t>(static_cast<const uint8_t*>(m) - b);
    size_t j = spanOf(q);
    if (!special_[j] && q + upperText.size() <= spans_[j].start + spans_[j].content) {
      raw = j;
      break;
    }
    pos = q + 1;
  }
  for (size_t j = 0; j < raw; ++j)
    if (special_[j] && matchesShown(j)) {
      hit = static_cast<int64_t>(j);
      return true;
    }
  if (raw == count) return false;
  hit = static_cast<int64_t>(raw);
  return true;
}

Outcome ViewFile::search(std::string_view upperText, int64_t fromLine, int64_t& found, rt::FileStatus& status,
                         const StopCheck& stop) {
  found = 0;
  if (fromLine < 1) fromLine = 1;
  Outcome before = reach(fromLine - 1, status, stop);
  if (before != Outcome::Done) return before;
  for (int64_t line = fromLine;;) {
    if (line > index_.count() && endFound_) return Outcome::PastEnd;
    if (stop && stop()) return Outcome::Stopped;
    Outcome r = readBlock(line, status);
    if (r != Outcome::Done) return r;
    int64_t hit = 0;
    if (blockHits(upperText, hit)) {
      found = line + hit;
      return Outcome::Done;
    }
    line += static_cast<int64_t>(spans_.size());
  }
}

Outcome ViewFile::copy(uint64_t from, uint64_t to, const ByteSink& sink, rt::FileStatus& status,
                       const StopCheck& stop) {
  status = {};
  for (uint64_t at = from; at < to;) {
    if (stop && stop()) return Outcome::Stopped;
    const auto want = static_cast<size_t>(std::min<uint64_t>(kBlock, to - at));
    size_t got = 0;
    status = file_.readAt(at, block_.data(), want, got);
    if (!status.ok()) return Outcome::Error;
    if (got < want) {
      status = changedUnderUs();
      return Outcome::Error;
    }
    status = sink(std::string_view(reinterpret_cast<const char*>(block_.data()), got));
    if (!status.ok()) return Outcome::Error;
    at += got;
  }
  return Outcome::Done;
}

}  // namespace viewer
