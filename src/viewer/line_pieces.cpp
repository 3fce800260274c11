#include "viewer/line_pieces.h"

#include <algorithm>
#include <cstring>

#include "viewer/markers.h"

namespace viewer {
namespace {
constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;
}  // namespace

Piece nextPiece(const uint8_t* b, size_t n, bool atEof) {
  constexpr Piece kNeedMore{0, 0, true};
  if (n == 0) return atEof ? Piece{} : kNeedMore;
  const size_t limit = std::min(n, kReadLimit);
  size_t i = 0;
  while (i < limit) {
    const void* hit = std::memchr(b + i, kLf, limit - i);
    if (!hit) break;
    size_t lf = static_cast<size_t>(static_cast<const uint8_t*>(hit) - b);
    if (!atEof && lf + kMarkerSize > n) return kNeedMore;  // a marker or not: unseen yet
    if (isMarker(b + lf, n - lf)) {
      if (lf + kMarkerSize > kReadLimit) return {lf, lf};  // would straddle the limit
      i = lf + kMarkerSize;
      continue;
    }
    size_t end = lf + 1;
    const size_t endLimit = std::min(n, kMaxLineBytes);
    while (end < endLimit && b[end] == kCr) {
      if (!atEof && end + kMarkerSize > n) return kNeedMore;
      if (isMarker(b + end, n - end)) break;
      ++end;
    }
    if (!atEof && end == n && n < kMaxLineBytes) return kNeedMore;  // more carriage returns?
    return {lf, end};
  }
  if (n <= kReadLimit && atEof) return {n, n};  // the last line, without a line feed
  if (n < kReadLimit + kMarkerSize - 1 && !atEof) return kNeedMore;
  // A long line (n > kReadLimit here): cut at the limit, or before a marker
  // that straddles it.
  for (size_t s = kReadLimit - (kMarkerSize - 1); s < kReadLimit; ++s)
    if (isMarker(b + s, n - s)) return {s, s};
  return {kReadLimit, kReadLimit};
}

SureEnd sureLineEnd(const uint8_t* b, size_t lf, size_t n, bool atEof, size_t& start) {
  size_t q = lf + 1;
  while (q < n && b[q] == kCr && q - lf <= kMaxCrRun) ++q;
  if (q - lf > kMaxCrRun) return SureEnd::No;
  if (q == n) {
    if (!atEof) return SureEnd::Undecided;
  } else if (b[q] == kMarkerFill) {  // b[q] is no carriage return here
    return SureEnd::No;
  }
  start = q;
  return SureEnd::Yes;
}

void lineWindow(std::string_view content, int64_t startColumn, int64_t width, std::string& out) {
  out.clear();
  if (width < 1) return;
  const auto* b = reinterpret_cast<const uint8_t*>(content.data());
  const size_t n = content.size();
  size_t pos = 0;
  for (int64_t skip = startColumn - 1; skip > 0 && pos < n;) {
    if (isMarker(b + pos, n - pos)) {
      pos += kMarkerSize;
    } else {
      ++pos;
      --skip;
    }
  }
  const auto want = static_cast<size_t>(width);
  out.reserve(want);
  while (out.size() < want && pos < n) {
    // Bytes above the code numbers begin no marker and are no carriage return:
    // a run of them is copied at once.
    const size_t limit = std::min(n, pos + (want - out.size()));
    size_t plain = pos;
    while (plain < limit && b[plain] > kCodeCount) ++plain;
    if (plain > pos) {
      out.append(content.data() + pos, plain - pos);
      pos = plain;
    } else if (isMarker(b + pos, n - pos)) {
      pos += kMarkerSize;
    } else {
      if (b[pos] != kCr) out.push_back(static_cast<char>(b[pos]));
      ++pos;
    }
  }
  out.resize(want, ' ');
}

void shownText(std::string_view content, std::string& out) {
  out.clear();
  const auto* b = reinterpret_cast<const uint8_t*>(content.data());
  const size_t n = content.size();
  for (size_t pos = 0; pos < n;) {
    if (isMarker(b + pos, n - pos)) {
      pos += kMarkerSize;
    } else {
      if (b[pos] != kCr) out.push_back(static_cast<char>(b[pos]));
      ++pos;
    }
  }
}

void upperAscii(char* p, size_t n) {
  // Eight bytes at a time: a byte is a small letter when it is below 0x80 and
  // in 'a'..'z'; its 0x20 bit is then cleared. Bytes from 0x80 stay as they are.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    uint64_t low7 = w & ~kHigh;
    uint64_t geA = low7 + kOnes * (0x80 - 'a');      // high bit: byte >= 'a'
    uint64_t gtZ = low7 + kOnes * (0x80 - 'z' - 1);  // high bit: byte > 'z'
    uint64_t lower = (geA & ~gtZ) & ~w & kHigh;
    w ^= lower >> 2;
    std::memcpy(p + i, &w, 8);
  }
  for (; i < n; ++i)
    if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<char>(p[i] - 32);
}

}  // namespace viewer
