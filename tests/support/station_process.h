// Another station in a test: a forked process that runs a body and talks to the
// test through two pipes, one character a word.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testsupport {

// The child's end of the two pipes to the test.
struct Channel {
  int in = -1, out = -1;
  void say(char c) const { (void)!write(out, &c, 1); }
  char hear() const {
    char c = 0;
    return read(in, &c, 1) == 1 ? c : '\0';
  }
};

// Another station: a forked process running `body`, which talks through a Channel.
// The test must have no file open when it forks (SQLite connections never cross
// a fork). The child ends with _exit(status of body).
class Station {
 public:
  explicit Station(const std::function<int(Channel&)>& body) {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(down[1]);
      close(up[0]);
      Channel ch{down[0], up[1]};
      _exit(body(ch));
    }
    close(down[0]);
    close(up[1]);
    toChild_ = down[1];
    fromChild_ = up[0];
  }
  ~Station() {
    if (pid_ > 0) kill9();
    close(toChild_);
    close(fromChild_);
  }
  // The child's next word, or '\0' after five seconds of silence or its end.
  char hear() const {
    pollfd p{fromChild_, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return '\0';
    char c = 0;
    return read(fromChild_, &c, 1) == 1 ? c : '\0';
  }
  void say(char c) const { (void)!write(toChild_, &c, 1); }
  void kill9() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int join() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1, fromChild_ = -1;
};

}  // namespace testsupport
