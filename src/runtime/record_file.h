// The record-file manager: keyed record files with fixed layouts, shared between
// stations (processes) on one data directory.
//
// Guarantees:
//  - Every operation sets the last error (errors.h): 0 on success, a code otherwise.
//  - Key order is the order of the key's fields, ascending; duplicates of a key come
//    back in record-number order, in both directions. A key with blanksLeftOut does
//    not index records whose key fields are all blank or zero.
//  - SET positions between records; the following NEXT returns the first record at
//    or after the position, the following PREVIOUS the last record at or before it.
//    After a record is read (NEXT, PREVIOUS, GET), NEXT and PREVIOUS return the
//    records strictly after or before it in the current order. NEXT after the last
//    record and PREVIOUS before the first set 33, read nothing and leave the
//    position past that end: eof() (or bof()) is then true, and a PREVIOUS (NEXT)
//    returns the last (first) record. eof() is true when no record follows the
//    current position (after the last record was read, or on an empty file); bof()
//    likewise backwards. Both look ahead, so `while (!f.eof()) f.next();` reads
//    every record once.
//  - SET on a buffer cleared to lowest values positions before the first record,
//    on highest values after the last (a number at its type's largest value counts
//    as highest).
//  - ADD, PUT and DELETE are durable when they return; a process killed at any moment
//    leaves every file consistent.
//  - records() costs the same on ten records and on ten million.
//  - A held record cannot be held, rewritten or deleted by another station until it
//    is released; holds and exclusive opens vanish when their process ends.
//  - A file whose stored keys differ from the definition opens with 46; build()
//    rebuilds them. A file without the create attribute cannot be created (54).
//    A definition whose layout does not add up (FileDef::layoutProblem), or a key
//    number the file does not have, is refused with 90 and the reason in the text.
//  - Reads see other stations' writes; a NEXT loop that runs without pausing reads
//    from one snapshot (sqlite_storage.h says when it is renewed).
//  - The owner id of the definition enciphers nothing and is stored nowhere: the
//    files must stay readable by the package's other programs through their
//    documented SQL schema (sqlite_storage.h).
//  - LOCK of the whole file is for one station at a time and waits a bounded time
//    (32 after it); while one station has the file locked, every other station's
//    ADD, PUT, DELETE, range delete and begin() fail at once with 32 and write
//    nothing. Reads are never locked out. The lock vanishes with close() or the
//    process's end.
//  - eof(), bof(), pointer(), records() and duplicate() leave the last error as it
//    was unless they fail, so a check after an operation still sees its error.
//
//  - Before a file is opened, the units of work (unit_of_work.h) that a killed
//    station left unfinished are finished (recoverUnits).
//
// Storage sits behind the Storage interface (storage.h): SQLite now.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/file_def.h"
#include "runtime/record.h"
#include "runtime/storage.h"

namespace rt {

// The drive root: the directory that stands for the root of the DOS drive.
// Default: the current directory. FileBase::DriveRoot paths are resolved under it.
void setDriveRoot(const std::string& dir);
const std::string& driveRoot();
std::string resolvePath(const FileDef& def);   // full path of the file's database

// The run time's wait for records held by another station, in seconds (default 0:
// fail at once). HOLD with its own wait overrides it for that hold.
void setHoldWaitSeconds(double seconds);
double holdWaitSeconds();
constexpr double kDefaultHoldWaitSeconds = 0;

constexpr int kRecordOrder = -1;   // "key" index meaning: in record-number order

// Called before the program waits for input (the keyboard does): every open file
// lets go of the snapshot its reading steps through, and the next read re-seeks
// from its position, as after any pause. A station idling in a table thus keeps
// no read open, which would stop the shared write log from being checkpointed and
// let it grow with every other station's writes for as long as the station idles.
void pauseReads();

// For units of work (unit_of_work.h): a file's database as every station names
// it (current-directory files by their absolute path), and the databases of
// every file this process has open.
std::string databasePath(const FileDef& def);
std::vector<std::string> openDatabases();

class RecordFile {
 public:
  // `buffer` is the file's record buffer (its layout must be `def`). Given the
  // definition's source, the definition is made at its first use (record.h).
  RecordFile(const FileDef& def, Record& buffer);
  RecordFile(FileDefSource source, Record& buffer);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  const FileDef& def() const {
    if (!def_) def_ = &source_();
    return *def_;
  }
  Record& buffer() { return buf_; }
  bool isOpen() const;

  // OPEN, CREATE, CLOSE, BUILD.
  void open(OpenMode mode);      // 2 missing, 5 locked by another station, 46 keys differ, 51 already open
  // Creates it empty (an existing file is emptied; 5 while another station has it
  // open) and leaves it open exclusive; 54 when not creatable; missing directories
  // on its path are made.
  void create();
  // The same, except that a file another station has made meanwhile is opened
  // (exclusive) as it is instead of emptied: for files stations create on first
  // use. 5 while another station has it open.
  void createIfMissing();
  void close();                  // also when not open (no error)
  // Rebuilds every key and the record count; opens the file exclusive first when
  // it is closed (5 when another station has it open); 63 when it is open shared
  // and another station has it open too. The file is left open (exclusive).
  void build();

  // SET: position for NEXT/PREVIOUS.
  void set(int key = kRecordOrder);              // the whole key: NEXT from the first, PREVIOUS from the last
  void setAtValue(int key);                      // at the buffer's value of the key's fields
  void setAtValue(int key, int64_t recordNumber);// at (value, record number)
  void setAtRecord(int64_t recordNumber);        // record order, at that record number
  void next();                                   // reads into the buffer
  void previous();
  // SKIP: moves n records forward (negative: back) from the record the position
  // stands on - the record last read, or after a SET the record NEXT would read -
  // without reading; the following NEXT or PREVIOUS reads the record it lands on.
  // So SET at a record, skip(-3), NEXT reads the third record before it. Running
  // off either end leaves the position past that end (no error).
  void skip(int64_t n);
  bool eof();
  bool bof();

  // GET: random reads. Position the file on the record read (NEXT continues after it).
  // By the buffer's key value (the first of its duplicates); 35 when not found.
  // NEXT and PREVIOUS then go on in this key's order.
  void get(int key);
  // By record number (pass an int64_t: `get(int64_t{0})`, since get(0) is GET by
  // key 0); 0 forgets the current record; 35 when not found. The order stays.
  void get(int64_t recordNumber);
  void forgetCurrent() { get(int64_t{0}); }

  // Writes from the buffer.
  void add();       // new record; 40 on a unique key; pointer() is the new record's number
  // ADD does not move the position for NEXT/PREVIOUS; the new record becomes current.
  void put();       // rewrites the current record (the last read or added); 33 when none; 35 when gone; 40; 43 when held elsewhere
  void remove();    // DELETE of the current record; 33 when none; 35 when gone; 43 when held elsewhere

  // Side columns (FileDef::sideColumns) of the current record (the last read or
  // added; 33 when none): getSide reads one into `value` ('' or a number's
  // digits); putSide writes one (43 when another station holds the record),
  // leaving the record's fields and the buffer as they are.
  void getSide(int column, std::string& value);
  void putSide(int column, std::string_view value);

  // Range delete: every record whose first `fields` fields of key `key` equal the
  // buffer's, in steps of Storage::kRemoveStep records (each durable, or part of
  // begin()/commit()), calling `progress` with the running count after each
  // step. A record of the range that another station holds stops it with 43
  // before that step deletes anything (earlier steps stay done). Returns the
  // number deleted; afterwards there is no current record and the position is
  // fresh at the start of the key.
  int64_t removeMatching(int key, int fields, const std::function<void(int64_t)>& progress = {});

  // LOCK: the whole file for this station, waiting up to `seconds` for other
  // stations' locks and writes to end; 32 when the wait ran out. UNLOCK gives it
  // back (inside begin()/commit() other stations' writes stay out until commit).
  void lock(double seconds);
  void unlock();
  bool locked() const;

  // A batch of writes as one unit (the data tool's imports): durable at commit(),
  // undone by rollback() or by the process ending before commit().
  void begin();
  void commit();
  void rollback();

  // A bulk load inside begin()..commit(): setKeysAside() drops the keys for the
  // rest of the batch, so that adds do not grow every index record by record;
  // restoreKeys() builds them from the records, still inside the batch (a rollback
  // or a crash brings the keys back as they were). Meanwhile use only add() and
  // get(recordNumber); records() is not kept. restoreKeys() fails with 40 when the
  // records break a unique key, and `broken` then names the key and the lowest
  // record number that repeats an earlier record's value.
  struct Repeat {
    int key = -1;
    int64_t record = 0;    // 0: no repeat
    int64_t earlier = 0;   // the first record with the same value (firstRepeat only)
  };
  void setKeysAside();
  void restoreKeys(Repeat* broken = nullptr);
  // The lowest record number from `from` on whose value of `key` and of the fields
  // `alsoEqual` an earlier record has too (not while the keys are set aside).
  // Records the key leaves out, or with a blank in `alsoEqual`, never repeat.
  Repeat firstRepeat(int key, const std::vector<int>& alsoEqual, int64_t from);

  // HOLD: the next record read (get/next/previous) is held for this station, waiting up
  // to `seconds` (negative: the run time's wait, setHoldWaitSeconds) for another
  // station's hold to go; after the wait the read fails with 43 and reads nothing.
  // One record per file is held at a time: holding another releases the first.
  // PUT keeps the hold; DELETE drops it; close() and the process's end drop all.
  void hold(double seconds = -1);
  void release();                    // releases the held record (if any)
  int64_t held() const;              // the record number this file holds, 0 when none

  int64_t pointer() const;           // current record number, 0 when none
  int64_t records();                 // number of records
  bool duplicate(int key);           // another record has the buffer's value of this unique key

  void clearBuffer(ClearTo to = ClearTo::Blank) { buf_.clear(to); }

  // Hints: keep part of a key or the file in memory. Honoured only as far as they
  // never make opening slower as the file grows.
  void cache(int key, double fraction);
  void bufferHint(int pages);
  void freeCache();

  // Lets go of the reading snapshot (pauseReads, for every file at once).
  void pauseRead();

 private:
  friend class UnitOfWork;
  void newStorage();
  bool ready();                      // open, else 37
  bool readyFor(int key);            // open and a key of the file (or kRecordOrder), else 37 or 90
  bool layoutSound();                // the definition adds up, else 90
  bool readyForSide(int column);     // open, a side column of the file, a current record
  void finish(int code);             // sets the last error from a storage result
  void readStep(Direction d);
  void readHeld(Direction d, double wait);

  mutable const FileDef* def_ = nullptr;
  FileDefSource source_ = nullptr;
  Record& buf_;
  std::unique_ptr<Storage> store_;
  int64_t current_ = 0;
  uint64_t opened_ = 0;              // which storage object: a unit notices a file reopened
  bool holdNext_ = false;
  double holdWait_ = 0;
};

}  // namespace rt
