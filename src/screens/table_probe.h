// A measurement seam of the table engine, for benchmarks and tests only (the
// screens never use it): how many records the running table has read, so a
// benchmark can hold "a keystroke reads a page at most" against a large file.
#pragma once
#include <cstdint>

namespace screens {

// Records read from the table's file by the table running now, since it
// started (0 when none runs).
int64_t tableReads();

}  // namespace screens
