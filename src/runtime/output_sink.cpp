/*
 * Buffers bytes and passes them to one descriptor: a file, an adopted descriptor, or a socket
 * feeding a shell command, which a positive pid_ marks. put() collects, flush() drains, and
 * finish() drains the rest, closes, reaps the command and resets the state so that the object can
 * be opened again. open() and adopt() begin with finish(), so earlier output is completed first,
 * though its result is dropped.
 */
#include "runtime/output_sink.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace rt {
namespace {
constexpr size_t kFlushAt = 64 * 1024;
}  // namespace

bool OutputSink::open(const std::string& target, bool append, std::string& why) {
  finish();
  if (!target.empty() && target[0] == '|') return spawn(target.substr(1), why);
  fd_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
  if (fd_ < 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

void OutputSink::adopt(int fd) {
  finish();
  fd_ = fd;
}

bool OutputSink::put(std::string_view bytes, std::string& why) {
  buffer_.append(bytes);
  // At 65,535 bytes nothing is written yet; one more triggers flush(). An error may therefore come
  // from bytes that an earlier put() accepted.
  return buffer_.size() < kFlushAt || flush(why);
}

bool OutputSink::finish(std::string* why) {
  std::string reason;
  bool ok = fd_ < 0 || flush(reason);
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && ok) {
      ok = false;
      errno_ = errno;
      reason = std::strerror(errno);
    }
    fd_ = -1;
  }
  // The socket must be closed by now: that is the command's end of input, and a command reading to
  // the end would otherwise never exit.
  if (pid_ > 0) {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (ok && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      ok = false;
      reason = "the printer command failed (" +
               (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                  : std::string("killed by a signal")) + ")";
    }
  }
  buffer_.clear();
  if (why) *why = reason;
  return ok;
}

bool OutputSink::flush(std::string& why) {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = pid_ > 0 ? ::send(fd_, buffer_.data() + done, buffer_.size() - done, MSG_NOSIGNAL)
                         : ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      errno_ = errno;
      why = pid_ > 0 && errno == EPIPE ? "the printer command stopped reading" : std::strerror(errno);
      // The unsent rest is dropped, so a later finish() does not try it again.
      buffer_.clear();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool OutputSink::spawn(const std::string& command, std::string& why) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    why = std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both socket ends are close-on-exec, but the duplicate on descriptor 0 is not, so the command
  // keeps it as standard input.
  posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(sv[1]);
  // posix_spawn returns the error number instead of setting errno.
  if (rc != 0) {
    ::close(sv[0]);
    why = std::strerror(rc);
    return false;
  }
  ::shutdown(sv[0], SHUT_RD);
  fd_ = sv[0];
  pid_ = pid;
  return true;
}

}  // namespace rt
