/*
 * Writes fixed-length records through one stdio stream; each operation ends by setting or clearing
 * the last error, and system failures pass through setSystemError.
 */
#include "runtime/text_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/errors.h"

namespace rt {
namespace {

void setSystemError(int err) {
  if (err == ENOENT || err == ENOTDIR) setError(FileNotFound);
  else if (err == EACCES || err == EPERM || err == EROFS) setError(AccessDenied);
  else setError(StorageError, storageErrorText(systemErrorReason(err), std::strerror(err)));
}

}  // namespace

TextFile::TextFile(std::string path, int recordSize, RecordForm form)
    : path_(std::move(path)), recordSize_(recordSize > 0 ? recordSize : 0), form_(form) {}

TextFile::~TextFile() {
  if (file_) std::fclose(file_);
}

void TextFile::openWith(const char* mode) {
  if (file_) close();
  file_ = std::fopen(path_.c_str(), mode);
  if (!file_) return setSystemError(errno);
  clearError();
}

void TextFile::create() { openWith("wb"); }

void TextFile::openAppend() {
  // Mode "ab" would create a missing file, so its existence is checked first.
  if (::access(path_.c_str(), F_OK) != 0) {
    if (file_) close();
    return setSystemError(errno);
  }
  openWith("ab");
}

void TextFile::add(std::string_view record) {
  if (!file_) return setError(FileNotOpen);
  // With recordSize 5, "AB" becomes AB and three blanks; in Line form the blanks go again and CR
  // LF follows, so a blank record becomes an empty line.
  line_.assign(record.substr(0, static_cast<size_t>(recordSize_)));
  line_.resize(static_cast<size_t>(recordSize_), ' ');
  if (form_ == RecordForm::Line) {
    while (!line_.empty() && line_.back() == ' ') line_.pop_back();
    line_ += "\r\n";
  }
  if (std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size()) return setSystemError(errno);
  clearError();
}

void TextFile::close() {
  if (!file_) return clearError();
  // fclose may change errno, so the flush's error is kept before it. The stream is closed even
  // when flushing failed.
  const bool failed = std::fflush(file_) != 0 || std::ferror(file_);
  const int err = errno;
  std::fclose(file_);
  file_ = nullptr;
  if (failed) return setSystemError(err);
  clearError();
}

void TextFile::remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return setSystemError(errno);
  clearError();
}

}  // namespace rt
