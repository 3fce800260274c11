// The error check: after every operation whose failure it does not expect, a
// procedure calls CHKERR with a location string naming its module and source
// line ("ZEPH06/471", "OPEN_/53"). No error: CHKERR returns at once and touches
// nothing. An error: it appends a record to ERROR.LOG, shows the STOP! error
// window with the error text and the location, beeps, waits for a key and ends
// the program with exit code 1 (GODOS). There is no retry.
//
// ERROR.LOG, in the process's current directory, is a sequence of fixed 70-byte
// records with no separator between them (a binary log: the Bytes record form of
// runtime/text_file.h, a record is its bytes and nothing more), created when
// missing:
//   offset  0  8 bytes  date mm/dd/yy
//   offset  8  5 bytes  time hh:mm (24-hour)
//   offset 13  2 bytes  error code, SHORT little-endian
//   offset 15 40 bytes  error text, blank-padded (CHKERR passes at most 32)
//   offset 55 15 bytes  location, cut to 15 and blank-padded
// Writing the log is best effort: a failure there never stops the error window.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kErrorLogName = "ERROR.LOG";
inline constexpr int kErrorLogRecordSize = 70;

// CHKERR(location): see above. Returns only when there is no error.
void CHKERR(std::string_view location);

// CHKERRSAVE_: appends one record to ERROR.LOG (best effort, never reports).
void CHKERRSAVE_(std::string_view location, std::string_view text, int32_t code);

// One record of ERROR.LOG, decoded (for tests and diagnostics).
struct ErrorLogRecord {
  std::string date;       // "mm/dd/yy"
  std::string time;       // "hh:mm"
  int16_t code = 0;
  std::string text;       // 40 characters as stored
  std::string location;   // 15 characters as stored
};
// Records of the log file at `path`, in order; nullopt when it cannot be read or
// its size is not a whole number of records.
std::optional<std::vector<ErrorLogRecord>> readErrorLog(const std::string& path = kErrorLogName);

// The silent pause between the error window's tones (default 150 ms); tests
// shorten it.
void setErrorBeepPause(std::chrono::milliseconds pause);
