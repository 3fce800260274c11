// A unit of work: writes to several record files that are kept all or none, also
// when the station is killed at any instant or a write fails half-way (a
// duplicate key, a record gone, the disk full).
//
//   rt::UnitOfWork unit;                  // begins it
//   payments.buffer() ... ; unit.add(payments);   // a new record from the buffer
//   orders.hold(); orders.get(key); ... change its fields ...; unit.put(orders);
//   vendors.hold(); vendors.get(key); ... ; unit.put(vendors);
//   unit.commit();                        // all or none
//   if (rt::errorCode() != 0) ...         // nothing was written
//
// Staging (add, put, remove) copies the file's buffer as it is at that moment and
// writes nothing yet. put and remove stage a write of the file's current record
// (the last read or added, as RecordFile::put and remove do), which the unit
// holds until it ends: a record the file already holds stays held as it was;
// another is held now, waiting the run time's hold wait (setHoldWaitSeconds).
// Each sets the last error: 0, or 37 (file not open), 33 (no current record), 43
// (held by another station), 35 (a record this unit already deletes). A failed
// step is not staged, and it spoils the unit: commit() then writes nothing and
// fails with that step's error, so a caller that missed the error cannot commit
// half a unit. A second put of a record replaces the first; a remove after a
// put deletes it.
//
// commit() writes every staged step, in the order staged, or none of them: 0, or
// 40 (a duplicate key), 35 (a record to rewrite or delete is gone), 37 (a file
// of the unit was closed since), 91 (the storage failed; the text says how,
// its reason first as errors.h has it: "DISK FULL: ...").
// After it the unit is empty again and its holds are released (the files' own
// HOLDs stay). On success each file's current record is the one its last step
// wrote (a new record's number for add, as RecordFile::add), and a file's HOLD of
// a record the unit deleted is dropped; reads then see the new records.
// abandon() (and the destructor) drops what is staged and releases the unit's
// holds, writing nothing and leaving the last error as it was.
//
// Files stay open from staging to commit and outlive the unit. A file inside a
// batch (RecordFile::begin) makes the commit wait for it, and fail.
//
// Storage: with SQLite files, through the intent journal of unit_journal.h,
// rolled forward or back by recoverUnits(), which every RecordFile::open runs
// first and `zeph-data check` runs; another station's crash is thus mended by
// the next station that opens a file. A database server backend commits the
// same staged steps in one transaction of its connection: stage = nothing yet,
// commit = BEGIN, the writes, COMMIT (a failure = ROLLBACK); abandon = nothing
// to undo; holds become the server's row locks; recoverUnits() has nothing to
// do, the server's own log finishing or dropping a transaction cut off.
// Callers see no difference.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/record_file.h"
#include "runtime/unit_journal.h"

namespace rt {

class UnitOfWork {
 public:
  UnitOfWork() = default;
  ~UnitOfWork() { abandon(); }
  UnitOfWork(const UnitOfWork&) = delete;
  UnitOfWork& operator=(const UnitOfWork&) = delete;

  void add(RecordFile& file);
  void put(RecordFile& file);
  void remove(RecordFile& file);

  void commit();
  void abandon();

  size_t size() const { return steps_.size(); }   // steps staged
  bool spoiled() const { return spoiled_ != 0; }  // a step failed: commit() will refuse

 private:
  struct Step {
    JournalWrite::Op op;
    RecordFile* file;
    uint64_t opened;                // the file's open count when staged
    int64_t recordNumber;           // put, remove
    std::vector<uint8_t> bytes;     // add, put
  };
  void stage(RecordFile& file, JournalWrite::Op op);
  void spoil(int code);
  void finish();

  std::vector<Step> steps_;
  int spoiled_ = 0;
  std::string spoiledText_;
};

// Finishes the unfinished units of the drive root's journal that no live station
// is at work on (unit_journal.h says how and in which direction). Nothing to do,
// and no file touched, when no unit was ever begun under the drive root.
UnitRecovery recoverUnits();

}  // namespace rt
