/*
 * Takes and drops byte-range locks through one descriptor. The lock and unlock methods differ only
 * in the byte and lock type they pass to setLock(), which makes a single attempt. Waiting is built
 * on top by lockRecord() and lockFile(), which repeat that attempt until a deadline. open() must
 * succeed first, as setLock() fails without a descriptor.
 */
#include "runtime/station_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace rt {

bool StationLock::open(const std::string& lockPath) {
  // Reopening gives up whatever locks the old descriptor had.
  close();
  fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  return fd_ >= 0;
}

void StationLock::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool StationLock::setLock(short type, int64_t start, int64_t length) {
  if (fd_ < 0) return false;
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required for open-file-description locks
  int rc;
  do {
    // Only an interrupted call is repeated; a conflicting lock ends the loop and returns false.
    rc = ::fcntl(fd_, F_OFD_SETLK, &fl);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool StationLock::lockMode(bool exclusive) { return setLock(exclusive ? F_WRLCK : F_RDLCK, 0, 1); }
void StationLock::unlockMode() { setLock(F_UNLCK, 0, 1); }

bool StationLock::tryLockRecord(int64_t n) { return setLock(F_WRLCK, kHoldBase + n, 1); }

bool StationLock::lockRecord(int64_t n, double waitSeconds) {
  using Clock = std::chrono::steady_clock;
  // A negative wait counts as 0, which still allows one attempt.
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                         waitSeconds > 0 ? waitSeconds : 0));
  for (;;) {
    if (tryLockRecord(n)) return true;
    // Tested after the attempt: a wait of 0.025 s tries at about 0, 10, 20 and 30 ms, then gives
    // up.
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void StationLock::unlockRecord(int64_t n) { setLock(F_UNLCK, StationLock::kHoldBase + n, 1); }

bool StationLock::lockFile(double waitSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                         waitSeconds > 0 ? waitSeconds : 0));
  for (;;) {
    if (setLock(F_WRLCK, kFileLockByte, 1)) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void StationLock::unlockFile() { setLock(F_UNLCK, kFileLockByte, 1); }
bool StationLock::shareFile() { return setLock(F_RDLCK, kFileLockByte, 1); }
void StationLock::unshareFile() { setLock(F_UNLCK, kFileLockByte, 1); }

bool StationLock::tryLockRange(int64_t start, int64_t length) {
  // fcntl() takes length 0 as "to the end of the file", so an empty range must not reach
  // setLock().
  return length <= 0 || setLock(F_WRLCK, start, length);
}
void StationLock::unlockRange(int64_t start, int64_t length) {
  if (length > 0) setLock(F_UNLCK, start, length);
}

}  // namespace rt
