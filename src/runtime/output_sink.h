// A byte stream to an output target: a file (or device file) written from its
// start or appended to, or a command fed on its standard input (a printer
// queue). The report writer and the viewer's printing write through it; the
// target strings are those of dos_names.h ("|lp -s", "/tmp/out.txt").
//
// Guarantees:
//  - Bytes go out unchanged, buffered and written in large pieces.
//  - A command is fed through a socket, so a command that stops reading early
//    gives an error, not SIGPIPE; its own output is discarded.
//  - finish() writes what is buffered, closes, waits for a command and fails
//    when the command ended with a failure status. The destructor finishes
//    quietly; call finish() to learn the result.
// Failures come back as false with the system's reason in `why`; the caller
// words the run time's error.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

namespace rt {

class OutputSink {
 public:
  OutputSink() = default;
  ~OutputSink() { finish(); }
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;

  // "|command" or a path (created when missing; emptied unless `append`).
  bool open(const std::string& target, bool append, std::string& why);
  // Takes over an open descriptor (written from where it stands, closed by finish()).
  void adopt(int fd);
  bool put(std::string_view bytes, std::string& why);
  // Writes what is buffered now, keeping the output open.
  bool flush(std::string& why);
  bool finish(std::string* why = nullptr);
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The system error number of the last failed write or close (0: none).
  int lastErrno() const { return errno_; }

 private:
  bool spawn(const std::string& command, std::string& why);

  int fd_ = -1;
  pid_t pid_ = -1;
  int errno_ = 0;
  std::string buffer_;
};

}  // namespace rt
