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
//    NEXT after the last record and PREVIOUS before the first set 33 and leave
//    eof()/bof() true. eof() is true when no record follows the current position
//    (after the last record was read, or on an empty file); bof() likewise backwards.
//  - ADD, PUT and DELETE are durable when they return; a process killed at any moment
//    leaves every file consistent.
//  - records() costs the same on ten records and on ten million.
//  - A held record cannot be held, rewritten or deleted by another station until it
//    is released; holds and exclusive opens vanish when their process ends.
//  - A file whose stored keys differ from the definition opens with 46; build()
//    rebuilds them. A file without the create attribute cannot be created (54).
//
// Storage sits behind the Storage interface (storage.h): SQLite now.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/file_def.h"
#include "runtime/record.h"

namespace rt {

class Storage;

enum class OpenMode { Exclusive, Shared };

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

class RecordFile {
 public:
  // `buffer` is the file's record buffer (its layout must be `def`).
  RecordFile(const FileDef& def, Record& buffer);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  const FileDef& def() const { return def_; }
  Record& buffer() { return buf_; }
  bool isOpen() const;

  // OPEN, CREATE, CLOSE, BUILD.
  void open(OpenMode mode);      // 2 missing, 5 locked by another station, 46 keys differ, 51 already open
  void create();                 // creates it empty (replacing nothing: 5 if it exists and is in use) and leaves it open exclusive; 54 when not creatable
  void close();
  void build();                  // rebuilds every key; the file is left open (exclusive)

  // SET: position for NEXT/PREVIOUS.
  void set(int key = kRecordOrder);              // the whole key: NEXT from the first, PREVIOUS from the last
  void setAtValue(int key);                      // at the buffer's value of the key's fields
  void setAtValue(int key, int64_t recordNumber);// at (value, record number)
  void setAtRecord(int64_t recordNumber);        // record order, at that record number
  void next();                                   // reads into the buffer
  void previous();
  void skip(int64_t n);                          // n records forward (negative: back), without reading
  bool eof();
  bool bof();

  // GET: random reads. Position the file on the record read (NEXT continues after it).
  void get(int key);                 // by the buffer's key value; 35 when not found
  void get(int64_t recordNumber);    // by record number; 0 forgets the current record; 35 when not found

  // Writes from the buffer.
  void add();       // new record; 40 on a unique key; pointer() is the new record's number
  void put();       // rewrites the current record (the last read or added); 33 when none; 40; 43 when held elsewhere
  void remove();    // DELETE of the current record; 33 when none; 43 when held elsewhere

  // HOLD: the next record read (get/next/previous) is held for this station, waiting up
  // to `seconds` (negative: the run time's wait, setHoldWaitSeconds) for another
  // station's hold to go; after the wait the read fails with 43 and reads nothing.
  void hold(double seconds = -1);
  void release();                    // releases the held record (if any)

  int64_t pointer() const;           // current record number, 0 when none
  int64_t records();                 // number of records
  bool duplicate(int key);           // another record has the buffer's value of this unique key

  void clearBuffer(ClearTo to = ClearTo::Blank) { buf_.clear(to); }

  // Hints: keep part of a key or the file in memory. Honoured only as far as they
  // never make opening slower as the file grows.
  void cache(int key, double fraction);
  void bufferHint(int pages);
  void freeCache();

 private:
  const FileDef& def_;
  Record& buf_;
  std::unique_ptr<Storage> store_;
};

}  // namespace rt
