#include "viewer/block_lines.h"

#include <algorithm>
#include <cstring>

#include "viewer/byte_masks.h"
#include "viewer/line_pieces.h"
#include "viewer/markers.h"

namespace viewer {
namespace {

static_assert(kViewBlock > kPieceLookahead && kFirstViewRead > kPieceLookahead, "a block must always hold one whole line");

constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;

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

SearchText::SearchText(std::string_view upperText) : upper(upperText) {
  if (upper.find_first_of(std::string_view("\n\r\xFF", 3)) != std::string_view::npos) return;
  rare = 0;
  for (size_t i = 1; i < upper.size(); ++i)
    if (commonness(static_cast<uint8_t>(upper[i])) < commonness(static_cast<uint8_t>(upper[rare]))) rare = i;
  const auto up = static_cast<uint8_t>(upper[rare]);
  look[0] = up;
  look[1] = up >= 'A' && up <= 'Z' ? static_cast<uint8_t>(up + 32) : up;
}

rt::FileStatus BlockLines::read(const rt::BinaryFile& file, uint64_t at, size_t want) {
  if (!block_) {
    block_.reset(new uint8_t[kViewBlock]);
    lengths_.reset(new uint16_t[kViewBlock]);
  }
  offset_ = at;
  got_ = 0;
  want_ = std::min(want, kViewBlock);
  rt::FileStatus status = file.readAt(at, block_.get(), want_, got_);
  if (!status.ok()) got_ = 0;
  static constexpr uint8_t kLineFeed[] = {kLf};
  byteMasks(block_.get(), got_, kLineFeed, 1, masks_);
  return status;
}

void BlockLines::release() {
  block_.reset();
  lengths_.reset();
  masks_ = {};
  spans_ = {};
  candidates_ = {};
  scratch_ = {};
  got_ = 0;
}

BlockLines::Walk BlockLines::walk(const WalkStop& stop, bool list) {
  return list ? walkLines<true>(stop) : walkLines<false>(stop);
}

template <bool kList>
BlockLines::Walk BlockLines::walkLines(const WalkStop& stop) {
  Walk r;
  if constexpr (kList) spans_.clear();
  const uint8_t* b = block_.get();
  const size_t got = got_;
  const bool atEof = got < want_;
  // The stop in block offsets.
  size_t at = SIZE_MAX;
  if (stop.kind != WalkStop::Kind::None)
    at = stop.at <= offset_ ? 0 : static_cast<size_t>(std::min<uint64_t>(stop.at - offset_, SIZE_MAX - 1));
  if (stop.kind == WalkStop::Kind::Exact && at == 0) {
    r.stopped = true;  // the block starts where the lines were to stop
    return r;
  }
  // A common line stops the walk when its line feed is at or after this: it
  // ends there (Exact), and it ends surely (Sure: sureLineEnd says yes).
  const size_t commonStop = stop.kind == WalkStop::Kind::Exact ? at - 1 : at;
  uint16_t* out = lengths_.get();
  size_t k = 0;
  size_t off = 0;
  auto take = [&](size_t content, size_t length) __attribute__((always_inline)) {
    out[k++] = static_cast<uint16_t>(length);
    if constexpr (kList) spans_.push_back({off, content});
    off += length;
  };
  // Whether the line at `off` stops the walk: 1 yes, 0 no, -1 it cannot be
  // told from this block (the walk ends before the line).
  auto stopsAfter = [&](const Piece& piece) {
    switch (stop.kind) {
      case WalkStop::Kind::None: return 0;
      case WalkStop::Kind::Exact: return off + piece.length >= at ? 1 : 0;
      case WalkStop::Kind::Sure: {
        if (piece.length == piece.content || off + piece.content < at) return 0;  // no line feed, or before
        size_t start = 0;
        switch (sureLineEnd(b, off + piece.content, got, atEof, start)) {
          case SureEnd::Yes: return 1;
          case SureEnd::No: return 0;
          case SureEnd::Undecided: return -1;
        }
      }
    }
    return 0;
  };
  // nextPiece's lines from `off` until off passes `upTo`. False when the walk
  // is over (a line that needs more bytes, the end of the file, the stop).
  auto slowUntil = [&](size_t upTo) {
    while (off <= upTo) {
      Piece piece = nextPiece(b + off, got - off, atEof);
      if (piece.needMore) return false;
      if (piece.length == 0) {
        r.ended = true;
        return false;
      }
      const int stops = stopsAfter(piece);
      if (stops < 0) return false;
      take(piece.content, piece.length);
      if (stops > 0) {
        r.stopped = true;
        return false;
      }
    }
    return true;
  };

  bool more = true;
  const size_t words = masks_.size();
  for (size_t w = 0; w < words && more; ++w) {
    for (uint64_t m = masks_[w]; m != 0; m &= m - 1) {
      const size_t lf = w * 64 + static_cast<size_t>(__builtin_ctzll(m));
      if (lf < off) continue;  // inside a line already taken
      // The common line, decided here (nextPiece gives the same for it).
      if (lf + 1 < got && lf - off < kReadLimit && b[lf + 1] != kMarkerFill && b[lf + 1] != kCr) {
        take(lf - off, lf + 1 - off);
        if (lf >= commonStop) {
          r.stopped = true;
          more = false;
          break;
        }
        continue;
      }
      if (!slowUntil(lf)) {
        more = false;
        break;
      }
    }
  }
  if (more) slowUntil(got);  // the lines after the last line feed
  r.end = off;
  r.lines = k;
  return r;
}

BlockLines::Found BlockLines::sureStart(uint64_t from, uint64_t upTo, uint64_t& start) const {
  if (upTo <= offset_ || from >= offset_ + got_) return Found::No;
  const size_t lo = from > offset_ ? static_cast<size_t>(from - offset_) : 0;
  const size_t hi = static_cast<size_t>(std::min<uint64_t>(upTo - offset_, got_));
  MaskFinder lineFeeds(masks_, got_);
  for (size_t lf = lineFeeds.next(lo); lf < hi; lf = lineFeeds.next(lf + 1)) {
    size_t at = 0;
    switch (sureLineEnd(block_.get(), lf, got_, atEof(), at)) {
      case SureEnd::Yes: start = offset_ + at; return Found::Yes;
      case SureEnd::Undecided: start = offset_ + lf; return Found::Undecided;
      case SureEnd::No: break;
    }
  }
  return Found::No;
}

bool BlockLines::find(const SearchText& text, const WalkStop& stop, const Walk& walked, size_t& hit) {
  if (walked.lines == 0) return false;
  // Every match holds the text's rarest byte, in either case: a block without
  // it has no match, and in one with it only its places are compared.
  if (text.rare != std::string_view::npos) {
    byteMasks(block_.get(), walked.end, text.look, 2, candidates_);
    if (std::none_of(candidates_.begin(), candidates_.end(), [](uint64_t w) { return w != 0; })) return false;
  }
  walk(stop, true);  // the same lines again, listed
  return listedHits(text, walked.end, hit);
}

bool BlockLines::listedHits(const SearchText& text, size_t bytes, size_t& hit) {
  const uint8_t* b = block_.get();
  const size_t count = spans_.size();
  const std::string_view upperText = text.upper;
  const size_t rare = text.rare;
  const size_t m = upperText.size();
  auto matchesShown = [&](size_t j) {
    shownText(std::string_view(reinterpret_cast<const char*>(b) + spans_[j].start, spans_[j].content), scratch_);
    upperAscii(scratch_.data(), scratch_.size());
    return scratch_.find(upperText) != std::string::npos;
  };

  if (rare == std::string_view::npos) {  // every line by its shown text
    for (size_t j = 0; j < count; ++j)
      if (matchesShown(j)) {
        hit = j;
        return true;
      }
    return false;
  }

  // Only the places of the rarest byte (candidates_) are compared. A line
  // whose shown text is not its bytes (a carriage return inside, or a marker)
  // is compared by its shown text, once.
  MaskFinder places(candidates_, bytes);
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
  for (size_t c = places.next(0); c < bytes; c = places.next(c + 1)) {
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
        hit = j;
        return true;
      }
      continue;
    }
    if (c < s.start + rare || c - rare + m > contentEnd) continue;
    const uint8_t* at = b + c - rare;
    size_t i = 0;
    while (i < m && foldAscii(at[i]) == static_cast<uint8_t>(upperText[i])) ++i;
    if (i == m) {
      hit = j;
      return true;
    }
  }
  return false;
}

}  // namespace viewer
