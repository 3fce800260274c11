// Sequential text files: a file written from the start or appended to, one
// fixed-length record at a time (the error log, the report cancellation banner).
// Every operation sets the last error (errors.h): 0 on success; 2 when a file to
// append to or to remove does not exist; 5 when the system refuses access; 37
// when writing to a file that is not open; 91 otherwise, its text the reason
// first and then the system's words ("DISK FULL: No space left on device";
// errors.h).
//
// Two record forms, the convention of this platform:
//  - Bytes: a record is its recordSize bytes and nothing more (binary logs).
//  - Line: a record is one line: its text with trailing blanks removed, then a
//    carriage return and a line feed, so the file reads as DOS text and prints as
//    such.
// A record longer than recordSize is cut, a shorter one padded with blanks.
// Paths are used as given (relative to the current directory).
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace rt {

enum class RecordForm { Bytes, Line };

class TextFile {
 public:
  TextFile(std::string path, int recordSize, RecordForm form = RecordForm::Line);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void create();        // creates it, or empties an existing file, and opens it for writing
  void openAppend();    // opens an existing file for writing at its end; 2 when missing
  void add(std::string_view record);
  void close();         // writes what is buffered; a failure to do so is reported here
  bool isOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  // Removes the file `path`; 2 when there is none.
  static void remove(const std::string& path);

 private:
  void openWith(const char* mode);
  std::string path_;
  int recordSize_;
  RecordForm form_;
  std::FILE* file_ = nullptr;
  std::string line_;
};

}  // namespace rt
