/*
 * Compares input bytes with a small set of wanted bytes and packs the answers into 64-bit words,
 * the lowest bit for the earliest byte. byteMasks picks a kernel by a processor check and calls
 * byteMasksWith, which sizes the output and lets a vector kernel fill the whole words. That kernel
 * returns how many bytes it covered, and the plain loop goes on from there.
 */
#include "viewer/byte_masks.h"

#if defined(__x86_64__)
#include <immintrin.h>
#if __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif
#endif

namespace viewer {
namespace {

// `from` must be a multiple of 64, because bits are counted from `at` and the word is at / 64.
// With from = 128 and n = 130 only word 2 is written, and its bits from 2 up stay 0.
void masksPlain(const uint8_t* b, size_t from, size_t n, const uint8_t* set, int count, uint64_t* out) {
  for (size_t at = from; at < n; at += 64) {
    uint64_t mask = 0;
    const size_t end = at + 64 < n ? at + 64 : n;
    for (size_t i = at; i < end; ++i)
      for (int k = 0; k < count; ++k)
        if (b[i] == set[k]) mask |= uint64_t{1} << (i - at);
    out[at / 64] = mask;
  }
}

#if defined(__x86_64__)
// The whole 64-byte words; the last, partial one is left to masksPlain.
size_t masksSse2(const uint8_t* b, size_t n, const uint8_t* set, int count, uint64_t* out) {
  __m128i want[4];
  // Slots past `count` repeat set[0], so `set` is not read beyond its end.
  for (int k = 0; k < 4; ++k) want[k] = _mm_set1_epi8(static_cast<char>(set[k < count ? k : 0]));
  size_t at = 0;
  for (; at + 64 <= n; at += 64) {
    uint64_t mask = 0;
    for (int q = 0; q < 4; ++q) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at + 16 * q));
      __m128i hit = _mm_cmpeq_epi8(v, want[0]);
      for (int k = 1; k < count; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, want[k]));
      mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(hit))) << (16 * q);
    }
    out[at / 64] = mask;
  }
  return at;
}

// The target attribute allows AVX2 instructions in this function alone, so hasAvx2() must hold
// before it is called.
__attribute__((target("avx2"))) size_t masksAvx2(const uint8_t* b, size_t n, const uint8_t* set, int count,
                                                  uint64_t* out) {
  __m256i want[4];
  for (int k = 0; k < 4; ++k) want[k] = _mm256_set1_epi8(static_cast<char>(set[k < count ? k : 0]));
  size_t at = 0;
  for (; at + 64 <= n; at += 64) {
    __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + at));
    __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + at + 32));
    __m256i hitLo = _mm256_cmpeq_epi8(lo, want[0]);
    __m256i hitHi = _mm256_cmpeq_epi8(hi, want[0]);
    for (int k = 1; k < count; ++k) {
      hitLo = _mm256_or_si256(hitLo, _mm256_cmpeq_epi8(lo, want[k]));
      hitHi = _mm256_or_si256(hitHi, _mm256_cmpeq_epi8(hi, want[k]));
    }
    // The movemask result is a negative int when the last of the 32 bytes matches; without the
    // uint32_t step, sign extension of the low half would set all 32 upper bits.
    out[at / 64] = static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hitLo))) |
                   static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hitHi))) << 32;
  }
  return at;
}

// What the C library found at its start, asked when first needed: the
// compiler's own check would run the processor's identification again in a
// constructor at every start (each a trap to the host on a virtual machine).
bool hasAvx2() {
#if defined(CPU_FEATURE_ACTIVE)
  static const bool active = CPU_FEATURE_ACTIVE(AVX2);
#else
  static const bool active = __builtin_cpu_supports("avx2");
#endif
  return active;
}
#endif

}  // namespace

std::vector<MaskKernel> availableMaskKernels() {
  std::vector<MaskKernel> kernels{MaskKernel::Plain};
#if defined(__x86_64__)
  kernels.push_back(MaskKernel::Sse2);
  if (hasAvx2()) kernels.push_back(MaskKernel::Avx2);
#endif
  return kernels;
}

void byteMasksWith(MaskKernel kernel, const uint8_t* b, size_t n, const uint8_t* set, int count,
                   std::vector<uint64_t>& masks) {
  // Old contents need no clearing, since the kernels assign whole words rather than adding bits to
  // them.
  masks.resize((n + 63) / 64);
  size_t done = 0;
#if defined(__x86_64__)
  // Avx2 requested on a processor without it falls through to the SSE2 branch.
  if (kernel == MaskKernel::Avx2 && hasAvx2()) done = masksAvx2(b, n, set, count, masks.data());
  else if (kernel != MaskKernel::Plain) done = masksSse2(b, n, set, count, masks.data());
#else
  (void)kernel;
#endif
  // `done` is a multiple of 64 here; when it equals n, the loop does not run.
  masksPlain(b, done, n, set, count, masks.data());
}

void byteMasks(const uint8_t* b, size_t n, const uint8_t* set, int count, std::vector<uint64_t>& masks) {
#if defined(__x86_64__)
  byteMasksWith(hasAvx2() ? MaskKernel::Avx2 : MaskKernel::Sse2, b, n, set, count, masks);
#else
  byteMasksWith(MaskKernel::Plain, b, n, set, count, masks);
#endif
}

}  // namespace viewer
