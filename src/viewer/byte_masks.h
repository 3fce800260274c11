// Finding bytes 64 at a time: the inner loops of the file routines (line ends,
// a search's candidate bytes, the bytes a clean-up changes) work on bit masks
// of a whole block, made in one pass at the speed of memory (AVX2 where the
// processor has it, SSE2 on every x86-64, plain loops elsewhere; the masks are
// the same), and then visited set bit by set bit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace viewer {

// masks[w] bit i is set when b[64 * w + i] is one of the `count` (1 to 4) bytes
// of `set`; the masks cover b[0..n), the last one partly. `masks` is resized
// to (n + 63) / 64 words.
void byteMasks(const uint8_t* b, size_t n, const uint8_t* set, int count, std::vector<uint64_t>& masks);

// The ways of making the masks; byteMasks takes the fastest this processor
// has. The same masks whichever is used (tests run every one available).
enum class MaskKernel { Plain, Sse2, Avx2 };
std::vector<MaskKernel> availableMaskKernels();
void byteMasksWith(MaskKernel kernel, const uint8_t* b, size_t n, const uint8_t* set, int count,
                   std::vector<uint64_t>& masks);

// The set bits of masks made by byteMasks, in order.
class MaskFinder {
 public:
  MaskFinder(const std::vector<uint64_t>& masks, size_t n) : masks_(masks.data()), n_(n) {}
  // The first position >= pos whose bit is set; n when there is none.
  size_t next(size_t pos) const {
    if (pos >= n_) return n_;
    size_t w = pos / 64;
    uint64_t m = masks_[w] & (~uint64_t{0} << (pos % 64));
    const size_t words = (n_ + 63) / 64;
    while (m == 0) {
      if (++w == words) return n_;
      m = masks_[w];
    }
    return w * 64 + static_cast<size_t>(__builtin_ctzll(m));
  }

 private:
  const uint64_t* masks_;
  size_t n_;
};

}  // namespace viewer
