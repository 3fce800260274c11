// SQLite storage of record files: one SQLite database per data file, at the
// file's own path (MENU/DATA/VENDORS.DAT under the drive root). This schema is
// the interface for the package's other programs, which read and write the files
// with plain SQL; it is what `zeph-data` and the README document.
//
// Schema of a file named T (VENDORS) with fields F1..Fn:
//  - table "T": "RECNO" INTEGER PRIMARY KEY (the record number; AUTOINCREMENT
//    unless the file has the reuse attribute, so numbers of deleted records never
//    come back), then one column per field that is not a GROUP, named as the field
//    without prefix, in layout order, all NOT NULL with a default:
//      STRING  TEXT, UTF-8, trailing blanks removed ('' is blank); code page 437
//              bytes below 0x80 are stored as themselves, the others as Unicode;
//      BYTE, SHORT, LONG  INTEGER;  DECIMAL(i,d)  INTEGER, the value times 10^d
//              (money in cents);  REAL  REAL.  Dates are day numbers (dates.h).
//    After the fields, the file's side columns (file_def.h), TEXT NOT NULL
//    DEFAULT '' or INTEGER NOT NULL DEFAULT 0: what the file keeps beside the
//    record layout. A file without one (made before it was defined, or by a
//    program that leaves it out) needs its keys rebuilt, which adds it.
//  - one index per key, "T_KEYNAME" on the key's columns in order; UNIQUE for
//    unique keys; for keys that leave blank records out, a partial index
//    WHERE ("A" <> '' OR "B" <> 0 ...). Duplicates are ordered by RECNO.
//    Another program's query by such a key uses its index only when it repeats
//    the condition: WHERE ("A" <> '' OR "B" <> 0) AND "A" = ?.
//  - table "T_RECORDS" (n INTEGER NOT NULL): one row, the number of records,
//    kept by the triggers "T_RECORDS_ADD" and "T_RECORDS_DELETE", so writes made
//    by other programs keep it right too (an INSERT OR REPLACE that replaces rows
//    does not fire delete triggers; `build` recounts).
//  - journal_mode WAL, synchronous FULL: every write is on disk when it returns.
//
// Strings order by Unicode code point (SQLite's BINARY collation on UTF-8), which
// is the byte order of code page 437 for every character below 0x80.
//
// Keys are checked on every open against sqlite_master: a key index, the count
// table or its triggers missing or different, or an index on the table that the
// definition does not have, means the keys must be rebuilt (46).
//
// Values written by other programs that do not fit their field are read
// saturated (an integer beyond a SHORT reads as 32767, beyond a DECIMAL(7,2) as
// 9999999.99), text longer than its STRING is cut at the field's width, and text
// in a number column reads as the number it starts with; a record's write never
// touches anything outside its record buffer (side columns are written on their
// own).
//
// A file whose definition is ownerOnly is created with mode 0600, its lock file
// too; SQLite gives the -wal and -shm files the database's mode.
//
// The owner id of a file definition is not used to encipher anything and is not
// stored: the records must stay readable by the other programs through the
// schema above.
//
// Reading: prepared statements are kept for the life of the open file. While the
// caller reads on in one direction the same statement keeps stepping; it is
// re-seeked from the position after a change of direction, a SET, a write, or a
// pause of more than 100 ms between reads, or pauseReads() (record_file.h), which
// the keyboard calls before it waits: so a table that waits for a key sees other
// stations' changes at its next read, and holds no read open while it waits. A seek among duplicates uses
// `key = ? AND RECNO > ?` first, then `key > ?`.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "runtime/storage.h"

namespace rt {

std::unique_ptr<Storage> makeSqliteStorage(const FileDef& def, const std::string& path);

// The SQL that creates the file's table, its count table, triggers and indexes,
// one statement per entry, as create() runs them.
std::vector<std::string> sqliteSchema(const FileDef& def);

// Every read statement the storage prepares for the file, so tests and
// benchmarks can check their query plans (all use an index, none sorts).
std::vector<std::string> sqliteReadQueries(const FileDef& def);

}  // namespace rt
