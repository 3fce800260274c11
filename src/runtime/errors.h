// The run time's last error: every operation that can fail sets a code and a text
// here instead of throwing; callers test errorCode() after an expected failure and
// hand unexpected ones to the error check. Codes the procedures rely on are named
// below with their texts; code 0 means no error.
#pragma once
#include <string>
#include <string_view>

namespace rt {

enum ErrorCode : int {
  NoError = 0,
  FileNotFound = 2,            // "FILE NOT FOUND"
  AccessDenied = 5,            // "ACCESS DENIED" (also: another station has the file exclusively)
  EntryNotFound = 30,          // "ENTRY NOT FOUND" (memory lists)
  FileLocked = 32,             // "FILE IS LOCKED": another station has locked the whole file
  RecordNotAvailable = 33,     // "RECORD NOT AVAILABLE" (NEXT past the end, PREVIOUS before the start)
  RecordNotFound = 35,         // "RECORD NOT FOUND"
  FileNotOpen = 37,            // "FILE NOT OPEN"
  DuplicateKey = 40,           // "CREATES DUPLICATE KEY"
  RecordHeld = 43,             // "RECORD IS ALREADY HELD"
  KeysMustBeRebuilt = 46,      // "KEY FILE MUST BE REBUILT"
  FileAlreadyOpen = 51,        // "FILE ALREADY OPEN"
  NoCreateAttribute = 54,      // "NO CREATE ATTRIBUTE"
  ExclusiveAccessRequired = 63,// "EXCLUSIVE ACCESS REQUIRED"
  MemoFileMissing = 73,        // "MEMO FILE MISSING"
  FileExists = 80,             // "FILE EXISTS": an exclusive create found the name taken
  BadRecord = 90,              // "BAD RECORD DECLARATION": a stored value does not fit its field
  StorageError = 91,           // "FILE SYSTEM ERROR": the storage engine failed (text says how)
};

// The standard text of a code ("RECORD NOT FOUND"); "UNKNOWN ERROR" for others.
const char* standardErrorText(int code);

// Storage failures (StorageError) put their reason first, in capitals, so that
// the 32 and 40 characters the error screen and the error log keep still say
// what happened: "DISK FULL: database or disk is full". The reasons:
//   DISK FULL        no space left on the disk, or the user's disk quota is used up
//   FILE TOO LARGE   the file reached the largest size the system allows
//   DISK ERROR       the disk failed to read or write
//   FILE DAMAGED     the file is not a sound data file
//   FILE BUSY        another program keeps the file locked
//   CANNOT OPEN FILE the file or its directory cannot be opened
//   OUT OF MEMORY    the machine ran out of memory
// A failure with none of these reasons reads "FILE SYSTEM ERROR: " and the detail.
std::string storageErrorText(std::string_view reason, std::string_view detail);
// The reason a system error number (errno) gives, "" when it is none of the above.
std::string_view systemErrorReason(int err);

int errorCode();
const std::string& errorText();
// Sets the last error; an empty text takes the standard text of the code.
void setError(int code, std::string text = {});
void clearError();  // CLRERR

}  // namespace rt
