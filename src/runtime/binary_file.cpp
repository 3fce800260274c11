/*
 * Wraps one POSIX descriptor per object and turns each failed system call into a FileStatus
 * through systemStatus(). An open or create stores the descriptor and path only after every check
 * has passed, so a failed one leaves the object closed. The reading, writing and query methods
 * then work on that descriptor and answer FileNotOpen without one. Renaming and removing work on
 * paths alone and need no open object.
 */
#include "runtime/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace rt {

void FileStatus::report() const {
  if (ok()) clearError();
  else setError(code, text);
}

// Several errno values share one code: ENOTDIR, where a path component is not a directory, reads
// as FileNotFound just like ENOENT. Zero gives the ok status.
FileStatus systemStatus(int err) {
  switch (err) {
    case 0: return {};
    case ENOENT:
    case ENOTDIR: return {FileNotFound, standardErrorText(FileNotFound)};
    case EACCES:
    case EPERM:
    case EROFS: return {AccessDenied, standardErrorText(AccessDenied)};
    case EEXIST: return {FileExists, standardErrorText(FileExists)};
    default: return {StorageError, storageErrorText(systemErrorReason(err), std::strerror(err))};
  }
}

namespace {

// Call this straight after the failing call, since any later library call may overwrite errno.
FileStatus lastSystemStatus() { return systemStatus(errno); }

FileStatus notAFile() {
  return {AccessDenied, std::string(standardErrorText(AccessDenied)) + ": not a regular file"};
}

}  // namespace

BinaryFile::~BinaryFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Leaving -1 in the source keeps its destructor from closing the descriptor that now belongs here.
BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
  // Without this test, assigning an object to itself would close its own descriptor.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

FileStatus BinaryFile::openRead(const std::string& path) {
  if (fd_ >= 0) (void)close();
  // O_NONBLOCK: opening a pipe with no writer must not hang before it is refused.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return lastSystemStatus();
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // The status is taken before close(), which could change errno.
    FileStatus status = lastSystemStatus();
    ::close(fd);
    return status;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return notAFile();
  }
  fd_ = fd;
  path_ = path;
  return {};
}

FileStatus BinaryFile::createExclusive(const std::string& path, unsigned permissions) {
  if (fd_ >= 0) (void)close();
  // O_EXCL with O_CREAT also refuses a symbolic link, dangling or not.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions & 07777);
  if (fd < 0) return lastSystemStatus();
  // A failure here also unlinks the new file, so the name is free again for another try.
  if (::fchmod(fd, permissions & 07777) != 0) {  // the umask narrowed what open() gave
    FileStatus status = lastSystemStatus();
    ::close(fd);
    ::unlink(path.c_str());
    return status;
  }
  fd_ = fd;
  path_ = path;
  return {};
}

// pread() takes its own offset and leaves the descriptor's position alone. Asking for 10 bytes at
// offset 100 of a 104-byte file gets 4, then 0 at offset 104, and returns ok with `got` 4. After
// an error `got` still counts the bytes read before it.
FileStatus BinaryFile::readAt(uint64_t offset, void* buffer, size_t size, size_t& got) const {
  got = 0;
  if (fd_ < 0) return {FileNotOpen, standardErrorText(FileNotOpen)};
  auto* out = static_cast<char*>(buffer);
  while (got < size) {
    ssize_t n = ::pread(fd_, out + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastSystemStatus();
    if (n == 0) break;  // the end of the file
    got += static_cast<size_t>(n);
  }
  return {};
}

FileStatus BinaryFile::size(uint64_t& bytes) const {
  bytes = 0;
  if (fd_ < 0) return {FileNotOpen, standardErrorText(FileNotOpen)};
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return lastSystemStatus();
  bytes = static_cast<uint64_t>(st.st_size);
  return {};
}

FileStatus BinaryFile::permissions(unsigned& mode) const {
  mode = 0;
  if (fd_ < 0) return {FileNotOpen, standardErrorText(FileNotOpen)};
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return lastSystemStatus();
  // The mask drops the file type bits: a mode of 0100644 gives 0644.
  mode = static_cast<unsigned>(st.st_mode) & 07777;
  return {};
}

FileStatus BinaryFile::identity(uint64_t& device, uint64_t& inode) const {
  device = inode = 0;
  if (fd_ < 0) return {FileNotOpen, standardErrorText(FileNotOpen)};
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return lastSystemStatus();
  device = static_cast<uint64_t>(st.st_dev);
  inode = static_cast<uint64_t>(st.st_ino);
  return {};
}

FileStatus BinaryFile::write(const void* bytes, size_t size) {
  if (fd_ < 0) return {FileNotOpen, standardErrorText(FileNotOpen)};
  const auto* in = static_cast<const char*>(bytes);
  size_t done = 0;
  // The system may take fewer bytes than offered: if 6 of 10 go out, the next round offers the
  // last 4. Bytes written before an error stay in the file.
  while (done < size) {
    ssize_t n = ::write(fd_, in + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastSystemStatus();
    if (n == 0) return systemStatus(ENOSPC);  // no progress: the device takes no more
    done += static_cast<size_t>(n);
  }
  return {};
}

FileStatus BinaryFile::flush() {
  if (fd_ < 0) return {FileNotOpen, standardErrorText(FileNotOpen)};
  if (::fsync(fd_) != 0) return lastSystemStatus();
  return {};
}

FileStatus BinaryFile::close() {
  if (fd_ < 0) return {};
  int rc = ::close(fd_);
  int err = errno;
  // Cleared before the result is judged, so even after a failed close the destructor does not
  // close the same number again, which might by then belong to another file.
  fd_ = -1;
  path_.clear();
  // Linux releases the descriptor even when close() reports EINTR: never retry.
  if (rc != 0 && err != EINTR) return systemStatus(err);
  return {};
}

FileStatus renameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return lastSystemStatus();
  return {};
}

FileStatus removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return lastSystemStatus();
  return {};
}

}  // namespace rt
