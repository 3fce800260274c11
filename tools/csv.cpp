#include "csv.h"

namespace csv {

bool Reader::fill() {
  if (pos_ < end_) return true;
  pos_ = 0;
  end_ = std::fread(buf_.data(), 1, buf_.size(), in_);
  return end_ > 0;
}

int Reader::peek() { return fill() ? static_cast<unsigned char>(buf_[pos_]) : EOF; }

int Reader::get() {
  if (!fill()) return EOF;
  const int c = static_cast<unsigned char>(buf_[pos_++]);
  if (c == '\r' || (c == '\n' && !afterCr_)) ++line_;
  afterCr_ = c == '\r';
  return c;
}

// The UTF-8 byte-order mark EF BB BF. A text that starts with EF but no whole
// mark is refused: no character of code page 437 is written with a leading EF.
void Reader::skipByteOrderMark() {
  started_ = true;
  if (peek() != 0xEF) return;
  if (get() == 0xEF && get() == 0xBB && get() == 0xBF) return;
  error_ = "line 1: the text starts with a broken byte-order mark";
}

bool Reader::next(std::vector<std::string>& fields) {
  fields.clear();
  if (!started_) skipByteOrderMark();
  if (!error_.empty()) return false;
  recordLine_ = line_;
  int c = get();
  if (c == EOF) return false;
  // A line end: LF, CR or CR LF (the LF is taken with its CR).
  auto lineEnd = [&](int ch) {
    if (ch == '\r' && peek() == '\n') get();
    return ch == '\r' || ch == '\n';
  };
  if (lineEnd(c)) return true;   // an empty line: no fields at all
  std::string field;
  bool quoted = false;      // inside quotes
  bool wasQuoted = false;   // this field began with a quote
  for (;; c = get()) {
    if (quoted) {
      if (c == EOF) {
        error_ = "line " + std::to_string(recordLine_) + ": a quoted field is not closed";
        return false;
      }
      if (c != '"') {
        field += static_cast<char>(c);
        continue;
      }
      if (peek() == '"') {
        get();
        field += '"';
        continue;
      }
      quoted = false;
      c = get();   // on to the unquoted handling of the next character
    }
    if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
      wasQuoted = false;
      continue;
    }
    if (c == EOF || lineEnd(c)) {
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
    // The rest of a plain field at once: up to a comma, a quote or a line end.
    const char* from = buf_.data() + pos_;
    const char* to = from;
    const char* end = buf_.data() + end_;
    while (to < end && *to != ',' && *to != '\n' && *to != '\r' && *to != '"') ++to;
    field.append(from, static_cast<size_t>(to - from));
    pos_ += static_cast<size_t>(to - from);
    if (to != from) afterCr_ = false;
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
