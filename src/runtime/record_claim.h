// Claims on records: a station marks a record as in use by it for as long as it
// keeps the claim, without holding the record (a claimed record can still be
// held, read, rewritten and deleted by anyone). A claim is a write lock on byte
// StationLock::kClaimBase + n of the file's lock file, on a descriptor of the
// claim's own, so the kernel drops it when the station ends however it ends:
// a record whose claim can be taken is claimed by no living station.
//
// For a file on a server (storage_place.h) the claim is the server's instead: a
// session advisory lock of a connection of the claim's own (pg_storage.h), so
// stations on other machines see it too.
//
// Used for records that stand for work a station has in progress (a payment's
// placeholder while its form is open), so that a tool can tell the ones a
// killed station left from the ones a living station is still working on.
#pragma once
#include <cstdint>

#include "runtime/file_def.h"
#include "runtime/station_lock.h"

namespace rt {

class RecordClaim {
 public:
  RecordClaim() = default;
  ~RecordClaim() { release(); }
  RecordClaim(const RecordClaim&) = delete;
  RecordClaim& operator=(const RecordClaim&) = delete;

  // Claims record `recordNumber` of the file of `def`. Never waits; false when
  // another station claims it or the lock file cannot be opened. A claim held
  // already is given back first.
  bool claim(const FileDef& def, int64_t recordNumber);
  void release();
  int64_t claimed() const { return record_; }

 private:
  StationLock lock_;
  void* server_ = nullptr;   // the server claim's connection (pg_storage.h)
  int64_t record_ = 0;
};

// True while a living station (another descriptor, this process included) claims
// that record. Never waits.
bool claimedElsewhere(const FileDef& def, int64_t recordNumber);

}  // namespace rt
