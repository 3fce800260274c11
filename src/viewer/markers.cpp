#include "viewer/markers.h"

#include <cstring>

namespace viewer {

bool isMarker(const uint8_t* p, size_t left) {
  if (left < kMarkerSize || !isCodeNumber(p[0])) return false;
  for (size_t i = 1; i < kMarkerSize; ++i)
    if (p[i] != kMarkerFill) return false;
  return true;
}

std::string marker(int k) {
  std::string m(kMarkerSize, static_cast<char>(kMarkerFill));
  m[0] = static_cast<char>(k);
  return m;
}

namespace {

// Whether the `left` (< 30) bytes at p could be the start of a marker.
bool mayStartMarker(const uint8_t* p, size_t left) {
  if (left == 0 || !isCodeNumber(p[0])) return false;
  for (size_t i = 1; i < left; ++i)
    if (p[i] != kMarkerFill) return false;
  return true;
}

}  // namespace

void MarkerReplacer::feed(std::string_view piece, std::string& out) {
  std::string_view data = piece;
  if (!carry_.empty()) {
    joined_.assign(carry_).append(piece);
    carry_.clear();
    data = joined_;
  }
  const auto* b = reinterpret_cast<const uint8_t*>(data.data());
  const size_t n = data.size();
  // A marker tail is 0xFF bytes, so every marker holds a 0xFF at its second
  // byte: look for those, and copy the stretches between them whole.
  size_t copied = 0;
  size_t i = 0;
  while (i < n) {
    const void* hit = std::memchr(b + i, kMarkerFill, n - i);
    if (!hit) break;
    size_t ff = static_cast<size_t>(static_cast<const uint8_t*>(hit) - b);
    if (ff == 0 || !isCodeNumber(b[ff - 1])) {
      i = ff + 1;
      continue;
    }
    size_t start = ff - 1;
    if (isMarker(b + start, n - start)) {
      out.append(data.substr(copied, start - copied));
      size_t k = b[start];
      out.append(record_.substr(kFirstCodeOffset + kMarkerSize * (k - 1), kMarkerSize));
      copied = i = start + kMarkerSize;
      continue;
    }
    if (mayStartMarker(b + start, n - start)) {  // cut short by the end of the piece
      out.append(data.substr(copied, start - copied));
      carry_.assign(data.substr(start));
      return;
    }
    i = ff + 1;
  }
  // A code number as the very last byte may begin a marker too.
  size_t end = n;
  if (n > copied && isCodeNumber(b[n - 1])) end = n - 1;
  out.append(data.substr(copied, end - copied));
  carry_.assign(data.substr(end));
}

void MarkerReplacer::finish(std::string& out) {
  out.append(carry_);
  carry_.clear();
}

}  // namespace viewer
