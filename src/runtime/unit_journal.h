// The intent journal that makes a unit of work (unit_of_work.h) over several
// SQLite record files all or none. Each data file is a database of its own in
// WAL mode, atomic by itself only; the journal is one more database that holds,
// for every unit not yet finished, every row it changes as it was and as it is
// to be. Other programs of the package read it with plain SQL (the README's
// schema section documents it from unitJournalSchema()).
//
// Where: MENU/DATA/UNITS.JNL under the drive root (beside the data files), WAL
// mode, synchronous FULL; its side lock file UNITS.JNL.lck. A row of UNITS is a
// unit that is not finished; a finished unit leaves no row behind.
//
// Tables:
//  - UNITS: UNIT (id, never reused), STATE ('APPLY': to be rolled forward;
//    'UNDO': to be rolled back), STARTED (UTC), STATION (the process id that
//    began it), PROBLEM (why the last recovery could not finish it, or '').
//  - UNIT_WRITES: one row per write, in the order made: UNIT, WRITE (1, 2 ...),
//    PATH (the database, relative to the drive root, or absolute for files
//    outside it), TABLE, OP ('ADD', 'PUT', 'DELETE'), RECNO.
//  - UNIT_VALUES: the row images of each write: UNIT, WRITE, IMAGE ('BEFORE' or
//    'AFTER'), NAME (the column), VALUE (exactly as stored, of any type). An ADD
//    has no BEFORE image and a DELETE no AFTER image: the row is absent then.
//    Images hold every column of the row except RECNO.
//
// Locks: a station working on unit N (committing or recovering it) holds a
// write lock (F_OFD_SETLK) on byte 2^32 + N of UNITS.JNL.lck. The system drops
// it when the station dies, so an unfinished unit whose byte is free has no one
// at work on it.
//
// Commit (commitThroughJournal):
//  1. Begin a write transaction (BEGIN IMMEDIATE) on every file of the unit, in
//     the order of their paths, so two stations never wait for each other.
//  2. Make the writes inside those transactions, taking each row's before image
//     first and its after image once written. Any failure (duplicate key, record
//     gone, disk full) rolls every transaction back: nothing was written.
//  3. Write the unit to the journal in one transaction, lock its byte first.
//     This is the commit point.
//  4. Commit the files one by one. When one fails, the unit is marked UNDO and
//     the files already committed get their before images back.
//  5. Delete the unit's rows from the journal; release the lock.
// A station killed before 3 leaves nothing (SQLite drops uncommitted
// transactions); killed after 3, it leaves the unit in the journal.
//
// Recovery (recoverThroughJournal), run before any station opens a record file
// and by `zeph-data check`: for each unit whose lock byte it can take, it locks
// the unit's files (a shared open lock, unless this process has the file open,
// and every row's hold byte) and begins a write transaction on each; then it
// compares each row with its images: at its before image (not written), at its
// after image (written), or neither (changed by someone else since). Writes of
// one record count together: the record as before the first, as after the last
// (a file that reuses numbers gives a deleted last record's number to an add).
// Direction:
//  - roll forward, writing the after images of the rows still at their before
//    image, when the unit's STATE is APPLY and no row is changed elsewhere;
//  - roll back otherwise (STATE UNDO, a row changed by someone else, or a roll
//    forward that fails, such as an ADD whose key another program took): STATE
//    becomes UNDO first, then the writes of every row at its after image are
//    undone, newest first. A row changed by someone else is left as it is and
//    named in the recovery's notes.
// Writes are replayed (or undone) one by one from their own images, in the
// order the station made them, so unique keys pass the way they did then.
// Then the files commit and the unit's rows are deleted. A unit that cannot be
// finished now (its station at work, a file opened exclusively or a row held by
// another station, a file busy, missing or failing) is left for a later pass,
// its PROBLEM set when something failed. Recovery is itself killable at any
// instant: each pass decides again from what the rows hold.
//
// Limits of the comparison: a row that another program rewrote back to exactly
// the unit's after image counts as written; images compare the values as SQLite
// does (3 equals 3.0). Should step 5 fail to clear the journal (the commit has
// succeeded: every file is written), the unit waits in it as APPLY with nothing
// left to write; a record of it that a station changes before the next recovery
// pass counts as changed by someone else, and that pass undoes the unit's other
// rows.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/file_def.h"
#include "runtime/record.h"

namespace rt {

inline constexpr const char* kUnitJournal = "MENU/DATA/UNITS.JNL";

// The journal of a drive root ("" is the current directory).
std::string unitJournalPath(const std::string& root);

// The journal's SQL schema, one statement per entry, as it is created.
std::vector<std::string> unitJournalSchema();

// One write of a unit, as the journal commits it.
struct JournalWrite {
  enum class Op { Add, Put, Delete };
  Op op = Op::Add;
  const FileDef* def = nullptr;
  std::string path;            // the database, as this station reaches it
  std::string name;            // as the journal records it (relative to the drive root, or absolute)
  const Record* record = nullptr;  // the new contents (Add, Put)
  int64_t recordNumber = 0;    // Put, Delete; for Add set by the commit
};

// Commits the writes all or none, by the protocol above. 0, or the run time's
// error code with `detail` saying what failed: DuplicateKey, RecordNotFound (a
// record to rewrite or delete is gone), StorageError (the engine failed, for
// the `reason` of errors.h - "DISK FULL" ... or "" - ; the text ends "left to
// recovery" when the unit stays in the journal, to be finished - in the
// direction its STATE says - by the next recovery).
int commitThroughJournal(const std::string& root, std::vector<JournalWrite>& writes,
                         std::string& detail, std::string_view& reason);

// What one recovery pass did.
struct UnitRecovery {
  int forward = 0;     // units rolled forward
  int back = 0;        // units rolled back
  int left = 0;        // units left unfinished for a later pass
  std::vector<std::string> notes;     // per unit rolled back or left: why
  std::vector<std::string> problems;  // what failed (journal unreadable, file missing ...)
};

// Finishes every unit of the drive root's journal that no live station works on.
// `openHere`: the databases this process has open (their open lock is its own).
// `busyMs`: how long to wait for a file another station is writing.
UnitRecovery recoverThroughJournal(const std::string& root, const std::vector<std::string>& openHere,
                                   int busyMs);

}  // namespace rt
