/*
 * Gives a station the lowest number whose byte it can lock; the open descriptor carries the claim
 * until release() closes it.
 */
#include "runtime/station_slot.h"

#include "runtime/record_file.h"

namespace rt {

int StationSlot::claim(const FileDef& def, int maxSlot) {
  // Must come first: lock_.open() closes the old descriptor, which would give up the slot.
  if (slot_ != 0) return slot_;
  if (!lock_.open(resolvePath(def) + ".lck")) return 0;
  for (int n = 1; n <= maxSlot; ++n) {
    if (lock_.tryLockRange(StationLock::kSlotBase + n, 1)) {
      slot_ = n;
      return n;
    }
  }
  lock_.close();
  return 0;
}

void StationSlot::release() {
  lock_.close();
  slot_ = 0;
}

bool openExclusiveElsewhere(const FileDef& def) {
  StationLock probe;
  if (!probe.open(resolvePath(def) + ".lck")) return false;
  return !probe.lockMode(false);   // closing the probe gives its read lock back
}

}  // namespace rt
