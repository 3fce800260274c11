// Opening and closing data files on demand. A procedure opens every file it uses
// with OPEN_ when it starts and closes them with CLOSE_ when it returns; nested
// procedures that find a file already open (its program-wide open flag set) use
// it as it stands, positioned where the caller left it, and do not close it.
//
// OPEN_ hides what can go wrong at opening time:
//  - a missing file is created empty, after asking (WARNCREATE_, by
//    Mem.CreatePolicy) unless the caller asked for a silent create;
//  - keys that must be rebuilt (error 46) are rebuilt, with "Rebuilding Key Files
//    for NAME" on the status line; in multi-user mode that needs exclusive access,
//    and when another station has the file open the program ends with
//    "Exclusive Access Required To Rebuild Keys For NAME" rather than waiting;
//  - a file the run time already had open (51) is taken over;
//  - anything else ends the program through CHKERR at the location of the step
//    ("OPEN_/53" ... "OPEN_/143").
// After a fresh open the record buffer is cleared. Single-user mode (sSingleMulti
// "S") opens files exclusively, multi-user ("M") shared.
//
// NAME in messages is the 12-character name as given, blank-padded: for VENDORS
// five blanks stand between the name and the text after it.
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/record.h"
#include "runtime/record_file.h"

// openFlag: the file's program-wide open flag (Mem.VendorsOpen ...), read and set.
// openedHere: the caller's own flag, set to 1 when this call opened the file (so
// the caller's CLOSE_ must close it), 0 otherwise.
// createSilently 1: a missing file is created without asking (unless
// Mem.CreatePolicy is 2). reopen 1: close and open it again even when open
// (G_OPENFILES only).
void OPEN_(rt::RecordFile& file, uint8_t& openFlag, int32_t& openedHere, rt::Record& record,
           std::string_view name = "", uint8_t createSilently = 0, uint8_t reopen = 0);

// Closes the file only when openedHere is set: then clears the last error (a
// failed close is never reported by a later check), sets openFlag to 0, and also
// sets openedHere to 0 so that a second CLOSE_ with the same flag cannot close a
// file that somebody else has opened since.
void CLOSE_(rt::RecordFile& file, uint8_t& openFlag, int32_t& openedHere);

// The question about a missing file, by Mem.CreatePolicy: 0 returns; 1 asks
// "NAME File not found!  Do you want to create it?" and returns on "Y", otherwise
// shows "Exiting to DOS" and ends the program (exit code 1); 2 shows "NAME File
// not found!  Exiting to DOS...", waits for a key and ends the program.
void WARNCREATE_(std::string_view name);

// Start-up pass over every data file when Mem.OpenAllAtStart is set (off as
// shipped): each is opened (created or repaired as OPEN_ does) and, with
// Mem.CloseAfterCheck, closed again.
void G_OPENFILES();
