#include "runtime/report.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/dos_names.h"
#include "runtime/errors.h"

extern char** environ;

namespace rt {

// Where report bytes go: a file (or device file) or a command's standard input.
// Bytes are buffered and written in large pieces; a command is fed through a
// socket so that a command that quits early gives an error, not SIGPIPE.
class Report::Sink {
 public:
  ~Sink() { finish(); }

  // "|command" or a path. False with the reason in `why` when it cannot be opened.
  bool open(const std::string& target, bool append, std::string& why) {
    if (!target.empty() && target[0] == '|') return spawn(target.substr(1), why);
    fd_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
    if (fd_ < 0) {
      why = std::strerror(errno);
      return false;
    }
    return true;
  }

  bool put(std::string_view bytes, std::string& why) {
    buffer_.append(bytes);
    return buffer_.size() < kFlushAt || flush(why);
  }

  // Flushes, closes and, for a command, waits for it. False with the reason.
  bool finish(std::string* why = nullptr) {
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
    if (why) *why = reason;
    return ok;
  }

  // The system error number of the last failed write or close (0: none).
  int lastErrno() const { return errno_; }

 private:
  static constexpr size_t kFlushAt = 64 * 1024;

  bool flush(std::string& why) {
    size_t done = 0;
    while (done < buffer_.size()) {
      ssize_t n = pid_ > 0 ? ::send(fd_, buffer_.data() + done, buffer_.size() - done, MSG_NOSIGNAL)
                           : ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        errno_ = errno;
        why = pid_ > 0 && errno == EPIPE ? "the printer command stopped reading" : std::strerror(errno);
        buffer_.clear();
        return false;
      }
      done += static_cast<size_t>(n);
    }
    buffer_.clear();
    return true;
  }

  bool spawn(const std::string& command, std::string& why) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
      why = std::strerror(errno);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(sv[1]);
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

  int fd_ = -1;
  pid_t pid_ = -1;
  int errno_ = 0;
  std::string buffer_;
};

PageSection samePage(ReportSection lines) {
  return [lines = std::move(lines)](int) { return lines; };
}

Report::Report(ReportLayout layout) : layout_(std::move(layout)) {}

Report::~Report() { close(); }

bool Report::isOpen() const { return sink_ != nullptr; }

bool Report::open(std::string_view device) {
  if (sink_) close();
  page_ = 0;
  pageOpen_ = false;
  linesOnPage_ = bodyLinesOnPage_ = 0;
  fellBack_ = false;

  std::string_view name = device;
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  bool append = !name.empty() && name.front() == '+';
  if (append) name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);

  auto sink = std::make_unique<Sink>();
  std::string why;
  std::string target = name.empty() ? std::string() : outputTarget(name);
  bool opened = !target.empty() && sink->open(target, append, why);
  if (!opened) {
    const std::string& printer = deviceSettings().printer;
    fellBack_ = true;
    std::string printerWhy;
    opened = !printer.empty() && printer != target && sink->open(printer, append, printerWhy);
    if (!opened) {
      std::string named = name.empty() ? std::string("(blank)") : std::string(name);
      setError(AccessDenied, "cannot open report output " + named + (why.empty() ? "" : ": " + why) +
                                 "; standard printer " + (printer.empty() ? "not set" : printer) +
                                 (printerWhy.empty() ? "" : ": " + printerWhy));
      return false;
    }
    target = printer;
  }
  sink_ = std::move(sink);
  target_ = target;
  return true;
}

int Report::footerLines() const {
  return layout_.pageFooter ? static_cast<int>(layout_.pageFooter(page_).size()) : 0;
}

bool Report::write(const ReportSection& lines) {
  std::string why;
  for (const std::string& line : lines) {
    bool ok = !line.empty() && line.back() == '\f' ? sink_->put(line, why)
                                                  : sink_->put(line, why) && sink_->put("\r\n", why);
    if (!ok) {
      setError(StorageError, storageErrorText(systemErrorReason(sink_->lastErrno()),
                                              "cannot write report output " + target_ + ": " + why));
      return false;
    }
    ++linesOnPage_;
  }
  return true;
}

bool Report::startPage() {
  ++page_;
  pageOpen_ = true;
  linesOnPage_ = bodyLinesOnPage_ = 0;
  if (page_ == 1 && !write(layout_.title)) return false;
  return !layout_.pageHeader || write(layout_.pageHeader(page_));
}

bool Report::endPage() {
  pageOpen_ = false;
  return !layout_.pageFooter || write(layout_.pageFooter(page_));
}

bool Report::print(const ReportSection& section) {
  if (!sink_) {
    setError(FileNotOpen, "report is not open");
    return false;
  }
  if (!pageOpen_) {
    if (!startPage()) return false;
  } else if (layout_.pageLength > 0 && bodyLinesOnPage_ > 0 &&
             linesOnPage_ + static_cast<int>(section.size()) + footerLines() > layout_.pageLength) {
    if (!endPage() || !startPage()) return false;
  }
  if (!write(section)) return false;
  bodyLinesOnPage_ += static_cast<int>(section.size());
  return true;
}

bool Report::close() {
  if (!sink_) return true;
  bool ok = !pageOpen_ || endPage();
  std::string why;
  bool finished = sink_->finish(&why);
  if (ok && !finished) {
    setError(StorageError, storageErrorText(systemErrorReason(sink_->lastErrno()),
                                            "cannot finish report output " + target_ + ": " + why));
    ok = false;
  }
  sink_.reset();
  return ok;
}

}  // namespace rt
