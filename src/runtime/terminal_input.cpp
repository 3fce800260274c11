#include "runtime/terminal_input.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/terminal_restore.h"
#include "runtime/terminal_screen.h"

namespace rt {
namespace {

void writeString(int fd, const char* s) { (void)term::writeAll(fd, s, std::strlen(s)); }

}  // namespace

const char* TerminalInput::modesOn(TerminalFamily family) {
  // The Linux console knows application keypad only; an xterm-only request could
  // show up there as text.
  return family == TerminalFamily::LinuxConsole ? "\x1b=" : "\x1b=\x1b[>4;2m\x1b[?1036s\x1b[?1036h";
}

const char* TerminalInput::modesOff(TerminalFamily family) {
  return family == TerminalFamily::LinuxConsole ? "\x1b>" : "\x1b>\x1b[>4m\x1b[?1036r";
}

TerminalInput::TerminalInput(int fd, TerminalFamily family, TerminalScreen* screen, bool modesWithScreen)
    : fd_(fd), family_(family), screen_(screen), decoder_(family) {
  onQuit = [](int code) {
    term::restore();
    std::exit(code);
  };
  termios t{};
  if (tcgetattr(fd_, &t) == 0) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                        ICRNL | IXON | IXOFF);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &t);
  }
  // Only now, in raw mode: an answer to the query is never echoed.
  std::string modes = modesOn(family_);
  if (family_ != TerminalFamily::LinuxConsole) modes += kProtocolQuery;
  if (modesWithScreen && screen_)
    screen_->sendWith(modes);
  else
    (void)term::writeAll(fd_, modes.data(), modes.size());
  term::setKeyboardRestore(fd_, modesOff(family_), modesOn(family_));
}

TerminalInput::~TerminalInput() { term::restoreKeyboard(); }

void TerminalInput::takeProtocolAnswer() {
  if (decoder_.takeProtocolAnswer() < 0 || protocolPushed_ || family_ == TerminalFamily::LinuxConsole) return;
  protocolPushed_ = true;
  // The pop is registered before the push goes out: a signal in between pops a
  // mode that was never pushed, which the terminal ignores on an empty stack.
  term::setKeyboardRestore(fd_, std::string(kProtocolPop) + modesOff(family_),
                           std::string(modesOn(family_)) + kProtocolPush);
  writeString(fd_, kProtocolPush);
}

void TerminalInput::checkResize() {
  term::drainWake();
  if (term::takeResize() && screen_) screen_->resized();
  term::runPendingEnd();
}

int TerminalInput::readKey(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    if (const int k = decoder_.next()) {
      takeProtocolAnswer();
      if (screen_ && screen_->tooSmall()) {  // nothing can be seen: the key is not taken
        screen_->beep();
        continue;
      }
      return k;
    }
    takeProtocolAnswer();
    // A pending Esc or cut sequence gets its short pause even when the caller
    // would not wait at all; a composed character is delivered after its longer
    // pause, counted from the last Alt-digit, if the caller waits that long.
    int wait = -1;
    const auto now = Clock::now();
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
      wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    const int pending = decoder_.pendingTimeoutMs();
    bool expireOnTimeout = false;
    if (pending == KeyDecoder::kEscTimeoutMs) {
      wait = pending;
      expireOnTimeout = true;
    } else if (pending > 0) {
      if (!composeDeadline_) composeDeadline_ = now + std::chrono::milliseconds(pending);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*composeDeadline_ - now);
      const int leftMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
      if (wait < 0 || leftMs <= wait) {
        wait = leftMs;
        expireOnTimeout = true;
      }
    } else {
      composeDeadline_.reset();
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {term::wakeFd(), POLLIN, 0}};
    const int r = poll(fds, term::wakeFd() >= 0 ? 2 : 1, wait);
    if (r < 0) {
      if (errno == EINTR) {
        checkResize();
        continue;
      }
      onQuit(1);
      return 0;
    }
    if (r == 0) {
      if (expireOnTimeout) {
        decoder_.expire();
        composeDeadline_.reset();
        continue;
      }
      return 0;  // the caller's time ran out
    }
    if (fds[1].revents & POLLIN) checkResize();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[256];
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) {
        composeDeadline_.reset();  // each key restarts the pause
        decoder_.feed(std::string_view(buf, static_cast<size_t>(n)));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        onQuit(1);  // the terminal is gone
        return 0;
      }
    }
  }
}

}  // namespace rt
