#include "csv.h"

namespace csv {

int Reader::get() {
  int c = std::fgetc(in_);
  if (c == '\n') ++line_;
  return c;
}

// The UTF-8 byte-order mark EF BB BF. Any other first byte is put back. A text
// that starts with EF but no whole mark is refused: stdio can put back only one
// byte, and no character of code page 437 is written with a leading EF anyway.
void Reader::skipByteOrderMark() {
  started_ = true;
  int c = std::fgetc(in_);
  if (c != 0xEF) {
    if (c != EOF) std::ungetc(c, in_);
    return;
  }
  if (std::fgetc(in_) == 0xBB && std::fgetc(in_) == 0xBF) return;
  error_ = "line 1: the text starts with a broken byte-order mark";
}

bool Reader::next(std::vector<std::string>& fields) {
  fields.clear();
  if (!started_) skipByteOrderMark();
  if (!error_.empty()) return false;
  recordLine_ = line_;
  int c = get();
  if (c == EOF) return false;
  if (c == '\r') {
    int d = get();
    if (d != '\n' && d != EOF) std::ungetc(d, in_);
    c = '\n';
  }
  if (c == '\n') return true;   // an empty line: no fields at all
  std::string field;
  bool quoted = false;      // inside quotes
  bool wasQuoted = false;   // this field began with a quote
  for (;; c = get()) {
    if (quoted) {
      if (c == EOF) {
        error_ = "line " + std::to_string(recordLine_) + ": a quoted field is not closed";
        return false;
      }
      if (c == '"') {
        int d = get();
        if (d == '"') {
          field += '"';
          continue;
        }
        quoted = false;
        c = d;   // fall through to the unquoted handling of the next character
      } else {
        field += static_cast<char>(c);
        continue;
      }
    }
    if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
      wasQuoted = false;
      continue;
    }
    if (c == '\r') {
      int d = get();
      if (d != '\n' && d != EOF) std::ungetc(d, in_);
      c = '\n';
    }
    if (c == '\n' || c == EOF) {
      fields.push_back(std::move(field));
      return true;
    }
    if (c == '"' && field.empty() && !wasQuoted) {
      quoted = wasQuoted = true;
      continue;
    }
    if (wasQuoted) {
      error_ = "line " + std::to_string(line_) + ": text after a closing quote";
      return false;
    }
    field += static_cast<char>(c);
  }
}

void writeRecord(std::FILE* out, const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) std::fputc(',', out);
    const std::string& f = fields[i];
    // A lone empty field is written as "" so that it is not read as an empty line.
    bool quote = (fields.size() == 1 && f.empty()) || f.find_first_of(",\"\r\n") != std::string::npos ||
                 (!f.empty() && (f.front() == ' ' || f.back() == ' '));
    if (!quote) {
      std::fwrite(f.data(), 1, f.size(), out);
      continue;
    }
    std::fputc('"', out);
    for (char ch : f) {
      if (ch == '"') std::fputc('"', out);
      std::fputc(ch, out);
    }
    std::fputc('"', out);
  }
  std::fputc('\n', out);
}

}  // namespace csv
