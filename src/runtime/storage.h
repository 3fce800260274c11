// The storage behind a record file: the keyed store, the file's position for
// sequential reads, and the locks that make stations share it. RecordFile
// (record_file.h) keeps the run time's rules (error codes of the procedures, the
// current record, HOLD before a read); a Storage keeps the records. SQLite now
// (sqlite_storage.h); a database server for stations on several machines later.
//
// Contract for every implementation:
//  - Calls return an error code (errors.h), 0 on success; StorageError comes with
//    errorDetail(), the engine's own words.
//  - Key order is the key's fields ascending, then record number; the order
//    key kRecordOrder (-1) is record-number order. Keys with blanksLeftOut do not
//    hold records whose key fields are all blank or zero.
//  - The position: setPosition() puts it between records ("fresh"); read()
//    moves onto the next record in a direction and reads it; peek() tells which
//    record read() would give without moving. From a fresh position Forward gives
//    the first record at or after it, Backward the last at or before it; from a
//    record, the records strictly after or before it. A read that finds nothing
//    leaves the position past that end (AfterLast or BeforeFirst).
//  - Writes are durable when they return, unless inside begin()/commit().
//  - Side columns go with their record: a new record has them blank, put()
//    leaves them as they are, remove() removes them with the record. A file
//    that lacks one opens with KeysMustBeRebuilt (when keys are checked), and
//    build() adds it, blank in every record.
//  - A FileDef with ownerOnly is created readable and writable by the owner
//    alone (mode 0600), with every file that goes with it.
//  - Holds: one held record per storage object; holdRecord() on a record another
//    station holds waits up to `waitSeconds` and then fails with RecordHeld.
//    put/remove of a record another station holds fail with RecordHeld.
//  - The whole-file lock: lockFile() waits up to `waitSeconds` for other
//    stations' writes and locks, then fails with FileLocked. While another
//    station has the file locked, add/put/remove/removeMatching and begin() fail
//    with FileLocked at once and write nothing.
//  - Unit holds (unit_of_work.h): a unit of work holds every record it rewrites or
//    deletes until it ends, beside the file's one HOLD and whatever HOLD does
//    meanwhile. A record held either way is this station's own: its put and
//    remove need no further lock, and other stations get RecordHeld.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/file_def.h"
#include "runtime/record.h"

namespace rt {

enum class OpenMode { Exclusive, Shared };
enum class Direction { Forward, Backward };

enum class PositionKind {
  Ends,           // SET of the whole key: Forward from the first, Backward from the last
  BeforeFirst,    // Forward from the first; nothing backward
  AfterLast,      // Backward from the last; nothing forward
  AtValue,        // at the key's value in `value` (all its duplicates)
  AtValueRecord,  // at (value, record number); in record order: at the record number
};

class Storage {
 public:
  virtual ~Storage() = default;

  // Opens an existing file (FileNotFound when missing, AccessDenied when another
  // station's mode conflicts, KeysMustBeRebuilt when `checkKeys` and the stored
  // keys differ from the definition, BadRecord when a field has no column).
  virtual int open(OpenMode mode, bool checkKeys) = 0;
  virtual int create() = 0;        // creates or empties it, open exclusive
  // Creates it unless it holds this file's table already (another station's
  // create, made meanwhile, is kept); open exclusive either way.
  virtual int createIfMissing() = 0;
  virtual int build() = 0;         // rebuilds keys and the record count; needs exclusive
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  virtual OpenMode mode() const = 0;

  virtual void setPosition(int key, PositionKind kind, const Record* value, int64_t recordNumber) = 0;
  virtual int key() const = 0;     // the order of the position
  virtual int read(Direction d, Record& out, int64_t& recordNumber) = 0;   // RecordNotAvailable at an end
  virtual int peek(Direction d, int64_t& recordNumber) = 0;                // 0 when none
  // Moves the position n records from its record (the one last read, or the one a
  // fresh position stands before) and leaves it fresh before the record it lands on.
  virtual int skip(int64_t n) = 0;
  // Drops any snapshot the position reads from, so the next read sees every
  // station's latest writes.
  virtual void refresh() = 0;

  // Random reads; both position on the record read (getByKey also sets the order).
  virtual int getByKey(int key, Record& io, int64_t& recordNumber) = 0;    // RecordNotFound
  virtual int getByRecord(int64_t recordNumber, Record& out) = 0;         // RecordNotFound

  virtual int add(const Record& r, int64_t& recordNumber) = 0;            // DuplicateKey
  virtual int put(int64_t recordNumber, const Record& r) = 0;             // DuplicateKey, RecordHeld, RecordNotFound
  virtual int remove(int64_t recordNumber) = 0;                           // RecordHeld, RecordNotFound
  virtual int count(int64_t& n) = 0;                                      // O(1)
  // Side columns (FileDef::sideColumns) of one record: its value as text ('' or
  // the number's digits), and a new value (a number column takes the digits of
  // `value`, '' as 0). RecordNotFound, RecordHeld (put) as for the record itself.
  virtual int getSide(int64_t recordNumber, int column, std::string& out) = 0;
  virtual int putSide(int64_t recordNumber, int column, std::string_view value) = 0;
  virtual int duplicate(int key, const Record& r, int64_t except, bool& found) = 0;

  virtual int holdRecord(int64_t recordNumber, double waitSeconds) = 0;   // RecordHeld
  virtual void releaseRecord() = 0;
  virtual int64_t heldRecord() const = 0;                                 // 0 when none

  virtual int lockFile(double waitSeconds) = 0;                           // FileLocked
  virtual void unlockFile() = 0;
  virtual bool fileLocked() const = 0;                                    // by this object

  // Deletes every record whose first `fields` fields of key `key` equal those of
  // `value`, a step of at most kRemoveStep records at a time, each step durable
  // (or part of the open begin()); `progress` after each step with the running
  // count. A record of the range another station holds stops it with RecordHeld
  // before that step deletes anything; a held record of this object's is deleted
  // and its hold dropped.
  static constexpr int kRemoveStep = 1000;
  virtual int removeMatching(int key, int fields, const Record& value, int64_t& removed,
                             const std::function<void(int64_t)>& progress) = 0;
  // Counted: each holdForUnit() of a record is matched by one releaseUnitHold().
  virtual int holdForUnit(int64_t recordNumber, double waitSeconds) = 0;  // RecordHeld
  virtual void releaseUnitHold(int64_t recordNumber) = 0;
  virtual bool holds(int64_t recordNumber) const = 0;                     // by HOLD or a unit

  virtual int begin() = 0;         // writes until commit() are one durable unit
  virtual int commit() = 0;
  virtual int rollback() = 0;

  // A bulk load inside a batch: setKeysAside() drops the key indexes and the count
  // triggers, restoreKeys() builds them again from the records and recounts; both
  // are part of the batch, so a rollback (or the process ending before commit())
  // brings the keys back as they were. While the keys are set aside, use only
  // add() and getByRecord(). When the records break a unique key, restoreKeys()
  // fails with DuplicateKey and names the key and the lowest record number that
  // repeats an earlier record's value of it (a storage that keeps its keys record
  // by record has nothing to set aside: both may then do nothing). The keys with
  // duplicates are built first, so that they are there even then.
  virtual int setKeysAside() = 0;
  virtual int restoreKeys(int& key, int64_t& recordNumber) = 0;
  // The lowest record number from `from` on whose value of `key` and of the
  // `alsoEqual` fields an earlier record has too, and the first such earlier
  // record; both 0 when none. Records the key leaves out, or with a blank in
  // `alsoEqual`, are never repeats. Uses the key, so not while it is set aside.
  virtual int firstRepeat(int key, const std::vector<int>& alsoEqual, int64_t from,
                          int64_t& recordNumber, int64_t& earlier) = 0;

  virtual void cacheHint(int kibibytes) = 0;   // 0: back to the default
  virtual const std::string& errorDetail() const = 0;
  // The reason of the last StorageError in the run time's capitals (errors.h:
  // "DISK FULL", "FILE DAMAGED" ...), "" when the engine names none.
  virtual std::string_view errorReason() const { return {}; }
};

}  // namespace rt
