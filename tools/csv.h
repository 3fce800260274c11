// CSV as other programs write it (RFC 4180): fields separated by commas, records by
// CR LF, LF or CR alone (each counts as one line end, also inside quotes); a field
// in double quotes may hold commas, line breaks and doubled quotes. A UTF-8
// byte-order mark at the start (spreadsheets write one) is not part of the first
// field. Reading reports the line each record starts on, for messages that name
// the line.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace csv {

class Reader {
 public:
  explicit Reader(std::FILE* in) : in_(in), buf_(kBufferSize) {}
  // Reads the next record into `fields` (none for an empty line). False at the end
  // of input or on an error (error() then says what, naming the line).
  bool next(std::vector<std::string>& fields);
  long recordLine() const { return recordLine_; }   // line the last record started on
  const std::string& error() const { return error_; }

 private:
  static constexpr size_t kBufferSize = 1 << 16;
  int get();    // the next byte (EOF at the end), counting line ends
  int peek();   // the next byte, left to read
  bool fill();
  void skipByteOrderMark();
  std::FILE* in_;
  std::vector<char> buf_;
  size_t pos_ = 0, end_ = 0;
  bool afterCr_ = false;   // the last byte read was a CR: an LF now ends no further line
  bool started_ = false;
  long line_ = 1;
  long recordLine_ = 0;
  std::string error_;
};

// Writes one record; fields are quoted only when they need it.
void writeRecord(std::FILE* out, const std::vector<std::string>& fields);

}  // namespace csv
