/*
 * Gives the terminal back from normal code or from a signal handler, and turns signals into events
 * the main loop can poll for. The setters copy modes and bytes into one shared State ahead of
 * time, since a handler may not allocate memory or touch a std::string that is being changed.
 * saveModes arms the restore; restore() and the handlers then compete for it through atomic
 * exchanges, so that one of them does the writing. A resize or an orderly end is only noted in a
 * flag, and a byte in wakePipe makes wakeFd() readable.
 */
#include "runtime/terminal_restore.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rt::term {
namespace {

// Everything the signal handler reads is plain data set before handlers run.
struct State {
  int fd = -1;
  termios modes{};
  bool haveModes = false;
  char bytes[512] = {};
  size_t byteCount = 0;
  // True at the start, so a restore before saveModes has no screen or modes to give back.
  std::atomic<bool> restored{true};
  // The keyboard's bytes: pending while keyboardCount is not 0; whoever takes the
  // count (a restore, a signal) writes them.
  int keyboardFd = -1;
  char keyboardBytes[128] = {};
  std::atomic<size_t> keyboardCount{0};
  char keyboardAgain[128] = {};
  std::atomic<size_t> keyboardAgainCount{0};
  // What takes the terminal again after a stop.
  char resumeBytes[256] = {};
  std::atomic<size_t> resumeCount{0};
};
State& state() {
  static State s;
  return s;
}
std::function<void()>& normalRestoreHook() {
  static std::function<void()> f;
  return f;
}

volatile sig_atomic_t resizeFlag = 0;
int wakePipe[2] = {-1, -1};

void writeKeyboardBytes() {
  State& s = state();
  const size_t n = s.keyboardCount.exchange(0);
  if (n && s.keyboardFd >= 0) writeAll(s.keyboardFd, s.keyboardBytes, n);
}

// The async-signal-safe part of restoring: bytes and modes.
void restoreRaw() {
  State& s = state();
  writeKeyboardBytes();
  // The first to turn the flag does the work: a signal that lands later in the same restore goes
  // straight on to its default action.
  if (s.restored.exchange(true)) return;
  if (s.fd >= 0 && s.byteCount) writeAll(s.fd, s.bytes, s.byteCount);
  // TCSAFLUSH lets the bytes above drain first and throws away unread input, so keys typed for the
  // program do not reach the shell.
  if (s.fd >= 0 && s.haveModes) tcsetattr(s.fd, TCSAFLUSH, &s.modes);
}

void onFatalSignal(int sig) {
  const int saved = errno;
  restoreRaw();
  // onEndSignal comes here with its handler still installed, so the default must be set by hand.
  // The signal is blocked while its handler runs; the raise takes effect on return.
  signal(sig, SIG_DFL);
  errno = saved;
  raise(sig);
}

// Number of the noted signal, 0 for none. Nothing here clears it, so a further SIGTERM or SIGHUP
// ends the process at once even while the orderly end runs.
volatile sig_atomic_t endSignal = 0;
volatile sig_atomic_t orderly = 0;
std::function<void(int)>& orderlyEndHook() {
  static std::function<void(int)> hook;
  return hook;
}

void onEndSignal(int sig) {
  if (!orderly || endSignal != 0) {   // no orderly end, or a second signal: end now
    onFatalSignal(sig);
    return;
  }
  const int saved = errno;
  endSignal = sig;
  if (wakePipe[1] >= 0) {
    const char b = 'e';
    [[maybe_unused]] ssize_t ignored = ::write(wakePipe[1], &b, 1);
  }
  errno = saved;
}

void onResize(int) {
  const int saved = errno;
  resizeFlag = 1;
  if (wakePipe[1] >= 0) {
    const char b = 'w';
    [[maybe_unused]] ssize_t ignored = ::write(wakePipe[1], &b, 1);
  }
  errno = saved;
}

// SIGTSTP: the terminal given back, the process stopped; once continued, the
// terminal taken again. Only async-signal-safe calls.
void onStop(int sig) {
  const int saved = errno;
  State& s = state();
  termios programModes{};
  const bool ours = !s.restored && s.fd >= 0;
  const bool haveProgramModes = ours && tcgetattr(s.fd, &programModes) == 0;
  if (ours) {
    const size_t keyboard = s.keyboardCount;  // written, not used up: they are wanted again
    if (keyboard && s.keyboardFd >= 0) writeAll(s.keyboardFd, s.keyboardBytes, keyboard);
    if (s.byteCount) writeAll(s.fd, s.bytes, s.byteCount);
    if (s.haveModes) tcsetattr(s.fd, TCSAFLUSH, &s.modes);
  }
  // Swaps in the default action and unblocks the signal, which is blocked inside its own handler;
  // otherwise the raise would stay pending and the process would not stop here.
  struct sigaction dfl {}, mine {};
  sigemptyset(&dfl.sa_mask);
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);  // stops here until SIGCONT
  sigaction(sig, &mine, nullptr);
  if (ours) {
    // Modes first, then the screen, then the keyboard, whose modes belong to the screen that is up
    // when they are sent.
    if (haveProgramModes) tcsetattr(s.fd, TCSAFLUSH, &programModes);
    if (const size_t n = s.resumeCount) writeAll(s.fd, s.resumeBytes, n);
    if (const size_t n = s.keyboardAgainCount; n && s.keyboardFd >= 0) writeAll(s.keyboardFd, s.keyboardAgain, n);
    onResize(0);  // what the terminal showed meanwhile is not ours: draw it all again
  }
  errno = saved;
}

void atExit() { restore(); }

}  // namespace

bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A terminal another program set non-blocking is full: wait until it
        // takes more, as a blocking write would.
        pollfd ready{fd, POLLOUT, 0};
        // An error or hang-up on the descriptor also ends the poll; the next write then reports
        // it.
        if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
      }
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void saveModes(int fd) {
  State& s = state();
  s.fd = fd;
  s.haveModes = tcgetattr(fd, &s.modes) == 0;
  s.restored = false;
}

void setRestore(int fd, std::string bytes, std::function<void()> normalRestore) {
  State& s = state();
  s.fd = fd;
  s.byteCount = std::min(bytes.size(), sizeof s.bytes);
  std::memcpy(s.bytes, bytes.data(), s.byteCount);
  normalRestoreHook() = std::move(normalRestore);
}

void setKeyboardRestore(int fd, std::string bytes, std::string again) {
  State& s = state();
  s.keyboardCount = 0;  // a signal meanwhile writes nothing half-changed
  s.keyboardAgainCount = 0;
  s.keyboardFd = fd;
  const size_t n = std::min(bytes.size(), sizeof s.keyboardBytes);
  std::memcpy(s.keyboardBytes, bytes.data(), n);
  const size_t a = std::min(again.size(), sizeof s.keyboardAgain);
  std::memcpy(s.keyboardAgain, again.data(), a);
  // Counts go last: a non-zero count tells a handler that its bytes are complete.
  s.keyboardAgainCount = a;
  s.keyboardCount = n;
}

void setResume(std::string bytes) {
  State& s = state();
  s.resumeCount = 0;
  const size_t n = std::min(bytes.size(), sizeof s.resumeBytes);
  std::memcpy(s.resumeBytes, bytes.data(), n);
  s.resumeCount = n;
}

void restoreKeyboard() { writeKeyboardBytes(); }

void installHandlers() {
  static bool done = false;
  if (done) return;
  done = true;
  // Non-blocking at both ends: a handler must not hang on a full pipe, and drainWake must stop
  // once it is empty.
  if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = onFatalSignal;
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    sigaction(sig, &sa, nullptr);
  struct sigaction end {};
  sigemptyset(&end.sa_mask);
  end.sa_handler = onEndSignal;
  for (int sig : {SIGTERM, SIGHUP}) sigaction(sig, &end, nullptr);
  struct sigaction winch {};
  sigemptyset(&winch.sa_mask);
  winch.sa_handler = onResize;
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, nullptr);
  struct sigaction stop {};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = onStop;
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, nullptr);
  std::atexit(atExit);
}

void restore() {
  writeKeyboardBytes();
  if (state().restored) return;
  // Still armed while the hook runs, so a signal arriving meanwhile restores the terminal itself.
  if (auto& hook = normalRestoreHook()) hook();
  restoreRaw();
}

void setOrderlyEnd(std::function<void(int)> end) {
  // Off while the std::function is replaced, so that a signal in between ends the process instead
  // of counting on a half-set hook.
  orderly = 0;
  orderlyEndHook() = std::move(end);
  orderly = orderlyEndHook() ? 1 : 0;
}

void runPendingEnd() {
  const int sig = endSignal;
  if (sig == 0 || !orderlyEndHook()) return;
  orderlyEndHook()(sig);
}

bool takeResize() {
  if (!resizeFlag) return false;
  resizeFlag = 0;
  return true;
}

int wakeFd() { return wakePipe[0]; }

void drainWake() {
  char buf[64];
  if (wakePipe[0] >= 0)
    while (::read(wakePipe[0], buf, sizeof buf) > 0) {
    }
}

}  // namespace rt::term
