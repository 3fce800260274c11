// Locks between stations (processes) on one data file, kept in a side lock file
// beside it ("VENDORS.DAT.lck"), never on the database file itself.
//
// Open-file-description locks (F_OFD_SETLK): they belong to this object's own
// descriptor, so two StationLock objects conflict even inside one process, and
// the kernel drops them when the process ends however it ends. The descriptor is
// close-on-exec, so a program started by a station never inherits its locks.
//
// Layout of the lock file's byte ranges:
//  - byte 0: the open mode; shared opens take a read lock, exclusive opens a write
//    lock, so they exclude each other as the open modes must.
//  - byte 1 (kFileLockByte): the whole-file lock (RecordFile::lock). The locking
//    station takes a write lock; every write by a station that has not locked the
//    file takes a read lock for the moment of the write (never waiting), so a
//    write and another station's whole-file lock exclude each other.
//  - bytes kSlotBase + n: station slots (station_slot.h).
//  - byte kHoldBase + n: the hold on record number n (a write lock), also taken for
//    the moment of a rewrite or delete by a station that does not hold it.
//  - byte kClaimBase + n: a claim on record number n (record_claim.h).
//
// One descriptor's locks on a byte replace each other (a read lock taken where
// this object has a write lock turns it into a read lock), so callers never
// share a byte they have locked themselves.
#pragma once
#include <cstdint>
#include <string>

namespace rt {

class StationLock {
 public:
  static constexpr int64_t kFileLockByte = 1;
  static constexpr int64_t kSlotBase = int64_t{1} << 31;
  static constexpr int64_t kHoldBase = int64_t{1} << 32;
  static constexpr int64_t kClaimBase = int64_t{1} << 40;

  StationLock() = default;
  ~StationLock() { close(); }
  StationLock(const StationLock&) = delete;
  StationLock& operator=(const StationLock&) = delete;

  // Opens (creating) the lock file; false with errno set when it cannot.
  bool open(const std::string& lockPath);
  void close();   // drops every lock this object holds
  bool isOpen() const { return fd_ >= 0; }

  // Never waits. Changing a held mode (shared to exclusive) is allowed.
  bool lockMode(bool exclusive);
  void unlockMode();

  bool tryLockRecord(int64_t recordNumber);
  // Tries until the lock is taken or `waitSeconds` have passed (polling).
  bool lockRecord(int64_t recordNumber, double waitSeconds);
  void unlockRecord(int64_t recordNumber);

  // The whole-file lock: tries until it is taken or `waitSeconds` have passed.
  bool lockFile(double waitSeconds);
  void unlockFile();
  // A write's read lock on the file-lock byte; false while another station has
  // the file locked. Never waits.
  bool shareFile();
  void unshareFile();

  // Write locks on `length` bytes from `start`, all or none; never waits.
  bool tryLockRange(int64_t start, int64_t length);
  void unlockRange(int64_t start, int64_t length);

 private:
  bool setLock(short type, int64_t start, int64_t length);
  int fd_ = -1;
};

}  // namespace rt
