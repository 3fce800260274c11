/*
 * Marks a record as in use by one of two routes, picked by where the file lives: a claim on the
 * server when a drive-root file's place is on one, otherwise a one-byte lock in the file's .lck
 * file. claimedElsewhere picks its route the same way, so it looks where claim would have put the
 * mark.
 */
#include "runtime/record_claim.h"

#include "runtime/pg_storage.h"
#include "runtime/record_file.h"
#include "runtime/storage_place.h"

namespace rt {

namespace {

// The server of the file's company, or none (the claim is in the local lock file).
bool onServerPlace(const FileDef& def, ServerPlace& place) {
  if (def.base != FileBase::DriveRoot) return false;
  place = serverPlace();
  return place.onServer();
}

}  // namespace

bool RecordClaim::claim(const FileDef& def, int64_t recordNumber) {
  release();
  if (ServerPlace place; recordNumber > 0 && onServerPlace(def, place)) {
    server_ = pgClaim(def, place, recordNumber);
    if (!server_) return false;
    record_ = recordNumber;
    return true;
  }
  if (recordNumber <= 0 || !lock_.open(resolvePath(def) + ".lck")) return false;
  if (!lock_.tryLockRange(StationLock::kClaimBase + recordNumber, 1)) {
    lock_.close();
    return false;
  }
  record_ = recordNumber;
  return true;
}

void RecordClaim::release() {
  pgReleaseClaim(server_);
  server_ = nullptr;
  lock_.close();
  record_ = 0;
}

bool claimedElsewhere(const FileDef& def, int64_t recordNumber) {
  if (ServerPlace place; recordNumber > 0 && onServerPlace(def, place))
    return pgClaimedElsewhere(def, place, recordNumber);
  StationLock probe;
  if (recordNumber <= 0 || !probe.open(resolvePath(def) + ".lck")) return false;
  // Getting the lock shows that nobody else had the byte, hence the negation.
  return !probe.tryLockRange(StationLock::kClaimBase + recordNumber, 1);   // closing gives it back
}

}  // namespace rt
