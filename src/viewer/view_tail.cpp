// The end of a report found from its end (ViewFile::findTail).
#include <algorithm>
#include <cstring>

#include "viewer/line_pieces.h"
#include "viewer/markers.h"
#include "viewer/view_file.h"

namespace viewer {
namespace {

// The first place in b[from, n) where a line surely starts, given that b[n] is
// the end of the file; n when there is none.
size_t sureStart(const uint8_t* b, size_t from, size_t n) {
  for (size_t p = from; p < n;) {
    const void* hit = std::memchr(b + p, '\n', n - p);
    if (!hit) return n;
    const size_t lf = static_cast<size_t>(static_cast<const uint8_t*>(hit) - b);
    size_t start = 0;
    if (sureLineEnd(b, lf, n, true, start) == SureEnd::Yes) return start;
    p = lf + 1;
  }
  return n;
}

}  // namespace

bool ViewFile::findTail(size_t want, Tail& tail, rt::FileStatus& status, uint64_t near) {
  status = {};
  tail = {};
  if (!file_.isOpen() || endFound_ || want == 0) return false;
  uint64_t size = 0;
  status = file_.size(size);
  if (!status.ok()) return false;
  const uint64_t floor = index_.end();  // a line starts there for certain
  if (size <= floor || size - floor <= near) return false;

  std::vector<uint8_t> bytes;
  for (uint64_t back = uint64_t{8} << 10;; back *= 2) {
    // Back as far as the index's end, a line start for certain, at most.
    const bool toFloor = back >= size - floor;
    const uint64_t from = toFloor ? floor : size - back;
    bytes.resize(static_cast<size_t>(size - from));
    size_t got = 0;
    status = file_.readAt(from, bytes.data(), bytes.size(), got);
    if (!status.ok()) return false;
    if (got < bytes.size()) return false;  // the file shrank: read forward, which says so
    const size_t n = bytes.size();
    size_t off = toFloor ? 0 : sureStart(bytes.data(), 0, n);
    std::vector<uint64_t> starts;
    while (off < n) {
      Piece piece = nextPiece(bytes.data() + off, n - off, true);
      if (piece.length == 0) break;
      starts.push_back(from + off);
      off += piece.length;
    }
    if (starts.size() >= want || (toFloor && !starts.empty())) {
      const size_t keep = std::min(want, starts.size());
      tail.starts.assign(starts.end() - static_cast<std::ptrdiff_t>(keep), starts.end());
      tail.end = size;
      return true;
    }
    if (toFloor || back >= kTailReach) return false;
  }
}

}  // namespace viewer
