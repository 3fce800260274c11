#include "runtime/record_claim.h"

#include "runtime/record_file.h"

namespace rt {

bool RecordClaim::claim(const FileDef& def, int64_t recordNumber) {
  release();
  if (recordNumber <= 0 || !lock_.open(resolvePath(def) + ".lck")) return false;
  if (!lock_.tryLockRange(StationLock::kClaimBase + recordNumber, 1)) {
    lock_.close();
    return false;
  }
  record_ = recordNumber;
  return true;
}

void RecordClaim::release() {
  lock_.close();
  record_ = 0;
}

bool claimedElsewhere(const FileDef& def, int64_t recordNumber) {
  StationLock probe;
  if (recordNumber <= 0 || !probe.open(resolvePath(def) + ".lck")) return false;
  return !probe.tryLockRange(StationLock::kClaimBase + recordNumber, 1);   // closing gives it back
}

}  // namespace rt
