#include "viewer/view_file.h"

#include <algorithm>
#include <cstring>

#include "viewer/byte_masks.h"
#include "viewer/line_pieces.h"
#include "viewer/markers.h"

namespace viewer {
namespace {

constexpr size_t kBlock = kViewBlock;
static_assert(kBlock > kPieceLookahead, "a block must always hold one whole line");

constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;

rt::FileStatus changedUnderUs() {
  return {rt::StorageError, rt::storageErrorText({}, "the file changed while it was being read")};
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

Outcome ViewFile::readBlock(int64_t first, bool listLines, rt::FileStatus& status) {
  spans_.clear();
  blockBytes_ = 0;
  blockLines_ = 0;
  const bool indexed = first <= index_.count();
  const uint64_t at = indexed ? index_.start(first) : index_.end();
  status = file_.readAt(at, block_.data(), kBlock, blockRead_);
  if (!status.ok()) return Outcome::Error;
  return walkBlock(first, listLines, status);
}

Outcome ViewFile::walkBlock(int64_t first, bool listLines, rt::FileStatus& status) {
  spans_.clear();
  const size_t got = blockRead_;
  const bool atEof = got < kBlock;
  int64_t line = first;
  size_t off = 0;
  const uint8_t* b = block_.data();
  const int64_t indexedBefore = index_.count();  // lines after it are new
  auto take = [&](size_t content, size_t length) __attribute__((always_inline)) {
    if (line > indexedBefore) index_.append(length);
    if (listLines) spans_.push_back({off, content});
    off += length;
    ++line;
  };
  // nextPiece's lines from `off` until off passes `upTo`. False when the block
  // ends first (a line that needs more bytes, or the end of the file).
  bool ended = false;
  auto slowUntil = [&](size_t upTo) {
    while (off <= upTo) {
      Piece piece = nextPiece(b + off, got - off, atEof);
      if (piece.needMore) return false;
      if (piece.length == 0) {
        ended = true;
        return false;
      }
      take(piece.content, piece.length);
    }
    return true;
  };

  static constexpr uint8_t kLineFeed[] = {kLf};
  byteMasks(b, got, kLineFeed, 1, masks_);
  bool more = true;
  // Lines new to the index and not listed (indexing ahead, the first look at a
  // block a search reads): the common lines are gathered, their bookkeeping
  // in registers, and appended to the index a thousand or so at a time; any
  // other line end goes to nextPiece as below.
  size_t w = 0;
  if (!listLines && line > indexedBefore) {
    constexpr size_t kRun = 1024;
    uint16_t run[kRun];
    size_t k = 0, o = off;
    auto flush = [&] {
      index_.appendAll(run, k);
      line += static_cast<int64_t>(k);
      k = 0;
      off = o;
    };
    for (; w < masks_.size() && more; ++w) {
      if (k > kRun - 64) flush();  // room for a word's line feeds
      for (uint64_t m = masks_[w]; m != 0; m &= m - 1) {
        const size_t lf = w * 64 + static_cast<size_t>(__builtin_ctzll(m));
        if (lf < o) continue;
        if (lf + 1 < got && lf - o < kReadLimit && b[lf + 1] != kMarkerFill && b[lf + 1] != kCr) {
          run[k++] = static_cast<uint16_t>(lf + 1 - o);
          o = lf + 1;
          continue;
        }
        flush();
        more = slowUntil(lf);
        o = off;
        if (!more) break;
      }
    }
    flush();
  }
  for (; w < masks_.size() && more; ++w) {
    for (uint64_t m = masks_[w]; m != 0; m &= m - 1) {
      const size_t lf = w * 64 + static_cast<size_t>(__builtin_ctzll(m));
      if (lf < off) continue;  // inside a line already taken
      // The common line, decided here: a line feed within the limit, followed
      // by neither a marker's 0xFF nor a carriage return. nextPiece decides the
      // rest (and gives the same for these).
      if (lf + 1 < got && lf - off < kReadLimit && b[lf + 1] != kMarkerFill && b[lf + 1] != kCr) {
        take(lf - off, lf + 1 - off);
        continue;
      }
      if (!slowUntil(lf)) {
        more = false;
        break;
      }
    }
  }
  if (more) slowUntil(got);  // the lines after the last line feed
  if (ended && line <= index_.count()) {
    status = changedUnderUs();  // the file ends before lines it had
    return Outcome::Error;
  }
  if (ended) endFound_ = true;
  blockBytes_ = off;
  blockLines_ = line - first;
  return blockLines_ == 0 ? Outcome::PastEnd : Outcome::Done;
}

Outcome ViewFile::reach(int64_t line, rt::FileStatus& status, const StopCheck& stop) {
  status = {};
  if (!file_.isOpen()) {
    status = {rt::FileNotOpen, rt::standardErrorText(rt::FileNotOpen)};
    return Outcome::Error;
  }
  while (index_.count() < line && !endFound_) {
    if (stop && stop()) return Outcome::Stopped;
    if (readBlock(index_.count() + 1, false, status) == Outcome::Error) return Outcome::Error;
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

namespace {

// How common a byte is in report text, for choosing the byte a search looks
// for first: the rarer, the fewer places to compare.
int commonness(uint8_t c) {
  static constexpr const char* kLetters = "zqjxkvbpygfwmucldrhsnioate";  // rarest first
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
  if (c >= 'A' && c <= 'Z') return 10 + static_cast<int>(std::strchr(kLetters, c + 32) - kLetters);
  if (c >= '0' && c <= '9') return 40;
  if (c == ' ') return 100;
  if (std::strchr(".,-/:()$", c) && c != 0) return 30;
  return 1;
}

uint8_t foldAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

}  // namespace

bool ViewFile::blockHits(std::string_view upperText, size_t rare, int64_t& hit) {
  const uint8_t* b = block_.data();
  const size_t n = blockBytes_;
  const size_t count = spans_.size();
  const size_t m = upperText.size();
  auto matchesShown = [&](size_t j) {
    shownText(std::string_view(reinterpret_cast<const char*>(b) + spans_[j].start, spans_[j].content), scratch_);
    upperAscii(scratch_.data(), scratch_.size());
    return scratch_.find(upperText) != std::string::npos;
  };

  if (rare == std::string_view::npos) {  // every line by its shown text
    for (size_t j = 0; j < count; ++j)
      if (matchesShown(j)) {
        hit = static_cast<int64_t>(j);
        return true;
      }
    return false;
  }

  // Only the places of the rarest byte (candidates_) are compared. A line
  // whose shown text is not its bytes (a carriage return inside, or a marker)
  // is compared by its shown text, once.
  MaskFinder places(candidates_, n);
  auto special = [&](const Span& s) {
    const uint8_t* from = b + s.start;
    const uint8_t* end = from + s.content;
    if (s.content > 1 && std::memchr(from, kCr, s.content - 1)) return true;
    for (const uint8_t* p = from; (p = static_cast<const uint8_t*>(std::memchr(p, kMarkerFill, end - p))); ++p)
      if (p > from && isMarker(p - 1, static_cast<size_t>(end - (p - 1)))) return true;
    return false;
  };
  size_t j = 0;
  size_t looked = SIZE_MAX;  // the line whose kind is known, and its kind
  bool isSpecial = false;
  for (size_t c = places.next(0); c < n; c = places.next(c + 1)) {
    while (j + 1 < count && spans_[j + 1].start <= c) ++j;
    const Span& s = spans_[j];
    const size_t contentEnd = s.start + s.content;
    if (c >= contentEnd) continue;
    if (j != looked) {
      looked = j;
      isSpecial = special(s);
    } else if (isSpecial) {
      continue;  // already compared by its shown text
    }
    if (isSpecial) {
      if (matchesShown(j)) {
        hit = static_cast<int64_t>(j);
        return true;
      }
      continue;
    }
    if (c < s.start + rare || c - rare + m > contentEnd) continue;
    const uint8_t* at = b + c - rare;
    size_t i = 0;
    while (i < m && foldAscii(at[i]) == static_cast<uint8_t>(upperText[i])) ++i;
    if (i == m) {
      hit = static_cast<int64_t>(j);
      return true;
    }
  }
  return false;
}

Outcome ViewFile::search(std::string_view upperText, int64_t fromLine, int64_t& found, rt::FileStatus& status,
                         const StopCheck& stop) {
  found = 0;
  if (fromLine < 1) fromLine = 1;
  Outcome before = reach(fromLine - 1, status, stop);
  if (before != Outcome::Done) return before;

  // Every match holds the text's rarest byte, in either case: a block without
  // it has no match, and in one with it only its places are compared. A text
  // with a line feed, carriage return or marker byte of its own is compared
  // with every line's shown text instead (rare is npos then).
  size_t rare = std::string_view::npos;
  if (upperText.find_first_of(std::string_view("\n\r\xFF", 3)) == std::string_view::npos) {
    rare = 0;
    for (size_t i = 1; i < upperText.size(); ++i)
      if (commonness(static_cast<uint8_t>(upperText[i])) < commonness(static_cast<uint8_t>(upperText[rare]))) rare = i;
  }
  uint8_t look[2] = {};
  if (rare != std::string_view::npos) {
    const auto up = static_cast<uint8_t>(upperText[rare]);
    look[0] = up;
    look[1] = up >= 'A' && up <= 'Z' ? static_cast<uint8_t>(up + 32) : up;
  }

  for (int64_t line = fromLine;;) {
    if (line > index_.count() && endFound_) return Outcome::PastEnd;
    if (stop && stop()) return Outcome::Stopped;
    Outcome r = readBlock(line, false, status);
    if (r != Outcome::Done) return r;
    bool candidates = true;
    if (rare != std::string_view::npos) {
      byteMasks(block_.data(), blockBytes_, look, 2, candidates_);
      candidates = std::any_of(candidates_.begin(), candidates_.end(), [](uint64_t w) { return w != 0; });
    }
    if (candidates) {
      // The block's lines listed, from the bytes already read.
      if (Outcome listed = walkBlock(line, true, status); listed != Outcome::Done) return listed;
      int64_t hit = 0;
      if (blockHits(upperText, rare, hit)) {
        found = line + hit;
        return Outcome::Done;
      }
    }
    line += blockLines_;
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
