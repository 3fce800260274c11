/*
 * Takes the smaller of the hardware thread count and the calling thread's affinity count, using
 * whichever is known and 1 when neither is.
 */
#include "runtime/processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace rt {

unsigned usableProcessors() {
  unsigned n = std::thread::hardware_concurrency();  // 0 when unknown
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const auto bound = static_cast<unsigned>(CPU_COUNT(&set));
    n = n == 0 ? bound : std::min(n, bound);
  }
  return std::max(n, 1u);
}

}  // namespace rt
