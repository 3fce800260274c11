#include "viewer/byte_masks.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The masks of every kernel and the finder agree with a byte-by-byte look, for
// sizes around the 64-byte words and sets of one to four bytes.
TEST(ByteMasks, AgreeWithLookingAtEachByte) {
  std::mt19937 rng(11);
  const uint8_t sets[][4] = {{'\n'}, {'z', 'Z'}, {0, '\n', '\r', 0x1A}, {0xFF, 0x80, 1, 2}};
  for (size_t n : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{200}, size_t{4099}}) {
    std::vector<uint8_t> b(n);
    for (uint8_t& c : b) c = static_cast<uint8_t>(rng() % 6 == 0 ? sets[rng() % 4][rng() % 4] : rng());
    for (int count = 1; count <= 4; ++count) {
      const uint8_t* set = sets[count - 1];
      for (viewer::MaskKernel kernel : viewer::availableMaskKernels()) {
        std::vector<uint64_t> masks;
        viewer::byteMasksWith(kernel, b.data(), n, set, count, masks);
        ASSERT_EQ(masks.size(), (n + 63) / 64);
        viewer::MaskFinder finder(masks, n);
        size_t pos = 0;
        for (size_t i = 0; i < n; ++i) {
          bool in = false;
          for (int k = 0; k < count; ++k) in = in || b[i] == set[k];
          ASSERT_EQ((masks[i / 64] >> (i % 64)) & 1, in ? 1u : 0u)
              << "kernel " << static_cast<int>(kernel) << " n " << n << " byte " << i;
          if (in) {
            ASSERT_EQ(finder.next(pos), i);
            pos = i + 1;
          }
        }
        EXPECT_EQ(finder.next(pos), n);
      }
    }
  }
}

}  // namespace
