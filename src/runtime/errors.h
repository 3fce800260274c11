// The run time's last error: every operation that can fail sets a code and a text
// here instead of throwing; callers test errorCode() after an expected failure and
// hand unexpected ones to the error check. Codes the procedures rely on are named
// below with their texts; code 0 means no error.
#pragma once
#include <string>

namespace rt {

enum ErrorCode : int {
  NoError = 0,
  FileNotFound = 2,            // "FILE NOT FOUND"
  AccessDenied = 5,            // "ACCESS DENIED" (also: another station has the file exclusively)
  EntryNotFound = 30,          // "ENTRY NOT FOUND" (memory lists)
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

int errorCode();
const std::string& errorText();
// Sets the last error; an empty text takes the standard text of the code.
void setError(int code, std::string text = {});
void clearError();  // CLRERR

}  // namespace rt
