// Binary files: whole files read and written byte for byte through the host's
// file handles, for the routines that work below the record-file and text-file
// level (the report viewer, the clean-up of disk reports).
//
// Errors are values: every operation returns a FileStatus, ok or the run time's
// error code with a text. Nothing is thrown, and nothing is written to the run
// time's last error (errors.h) unless the caller hands the status on with
// report(). The codes:
//    2 FILE NOT FOUND     the file or a directory on its path does not exist
//    5 ACCESS DENIED      no permission, a read-only file system, or a name that
//                         is a directory, device or pipe where a file was wanted
//   80 FILE EXISTS        an exclusive create found the name taken
//   91 FILE SYSTEM ERROR  anything else (a full disk, an I/O error, a file that
//                         shrank under a read); the text leads with the reason
//                         (errors.h: "DISK FULL", "FILE TOO LARGE", "DISK ERROR")
//                         and gives the system's words
// The texts are the standard ones ("FILE NOT FOUND"), followed by the reason
// where the code alone does not say it ("DISK FULL: No space left on device"),
// short enough to follow "Error: " on a message line.
//
// Guarantees:
//  - openRead() opens regular files only. A pipe, terminal or device could block
//    a read or never reach its end, so none of them is opened at all.
//  - Offsets are 64-bit: files larger than 4 GiB read as any other.
//  - readAt() returns fewer bytes than asked only at the end of the file. An
//    interrupted read is resumed; every other failure is an error. No read
//    loops without progress.
//  - createExclusive() never opens a file that already exists (a dangling
//    symbolic link counts as existing), so two runs that pick the same name
//    cannot write into each other's file. The file gets exactly the given
//    permission bits, whatever the process's umask.
//  - write() writes all the bytes or fails. flush() makes what was written
//    durable (fsync): data flushed before a rename survives a crash after it.
//  - The destructor closes quietly; call close() to learn whether closing failed.
//  - renameFile() replaces the target in one step: at every moment the target
//    name holds either the old file or the new one.
// Paths are host paths, used as given (relative to the current directory).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/errors.h"

namespace rt {

struct [[nodiscard]] FileStatus {
  int code = NoError;
  std::string text;

  bool ok() const { return code == NoError; }
  // Copies the status into the run time's last error (an ok status clears it).
  void report() const;
};

// The status for the system error `err` (an errno value), by the table above.
FileStatus systemStatus(int err);

class BinaryFile {
 public:
  BinaryFile() = default;
  ~BinaryFile();
  BinaryFile(BinaryFile&& other) noexcept;
  BinaryFile& operator=(BinaryFile&& other) noexcept;
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  // Opens an existing regular file for reading only.
  FileStatus openRead(const std::string& path);
  // Creates a new file for writing; 80 when the name is taken.
  FileStatus createExclusive(const std::string& path, unsigned permissions = 0600);

  // Reads up to `size` bytes from `offset` into `buffer`; `got` receives how
  // many were read (fewer only at the end of the file).
  FileStatus readAt(uint64_t offset, void* buffer, size_t size, size_t& got) const;
  // The file's size and its permission bits (the low 12 bits of its mode).
  FileStatus size(uint64_t& bytes) const;
  FileStatus permissions(unsigned& mode) const;
  // The device and inode: two names are the same file when both agree.
  FileStatus identity(uint64_t& device, uint64_t& inode) const;

  // Writes all of `bytes` after what was written before.
  FileStatus write(const void* bytes, size_t size);
  FileStatus flush();
  FileStatus close();

  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// Gives the file `from` the name `to`, replacing a file of that name.
FileStatus renameFile(const std::string& from, const std::string& to);
// Removes the file `path`; 2 when there is none.
FileStatus removeFile(const std::string& path);

}  // namespace rt
