/*
 * Reads a new password, from the terminal twice without echo or as one line of other input, then
 * checks it and turns it to capitals. Both ways go through readLine and takeLine, the latter
 * wiping the raw buffer once the line is copied out. The saved terminal modes and the echo flag
 * are shared with the signal handler, so readHidden must fill them before echo goes off.
 */
#include "password_input.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "runtime/password_hash.h"

namespace {

constexpr size_t kMaxTyped = 32;

// The terminal's modes while echo is off, for the signal handler to put back.
struct termios g_saved;
volatile sig_atomic_t g_echoOff = 0;

// After restoring the modes it raises the same signal with its default action, so the process
// still ends by that signal.
void restoreAndDie(int sig) {
  if (g_echoOff) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
  signal(sig, SIG_DFL);
  raise(sig);
}

// One line from fd into buf (without its line end); false at end of input before
// a line end or on a read error. Bytes past the buffer are read and dropped, so
// an over-long line is seen as over-long, not cut.
bool readLine(int fd, std::array<char, 256>& buf, size_t& len, bool& tooLong) {
  len = 0;
  tooLong = false;
  for (;;) {
    char c = 0;
    const ssize_t n = read(fd, &c, 1);
    // Input that ends without a line end still counts as a line if it held at least one byte.
    if (n <= 0) return len > 0 || tooLong;
    if (c == '\n') return true;
    if (len + 1 < buf.size())
      buf[len++] = c;
    else
      tooLong = true;
  }
}

std::string takeLine(std::array<char, 256>& buf, size_t len, bool tooLong) {
  if (len > 0 && buf[len - 1] == '\r') --len;
  std::string s(buf.data(), len);
  if (tooLong) s.append(kMaxTyped + 1 - std::min(len, kMaxTyped + 1), '!');   // too long whatever it holds
  rt::wipeSecret(buf.data(), buf.size());
  return s;
}

bool readHidden(const char* prompt, std::string& out) {
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  struct termios quiet;
  if (tcgetattr(STDIN_FILENO, &g_saved) != 0) return false;
  quiet = g_saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // ECHONL still echoes the line end, so the next prompt starts on a new line.
  quiet.c_lflag |= ECHONL;
  struct sigaction act {}, old[4];
  const int sigs[4] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  act.sa_handler = restoreAndDie;
  for (int i = 0; i < 4; ++i) sigaction(sigs[i], &act, &old[i]);
  // Set before the modes change, so a signal arriving in between already restores them; the
  // handlers are likewise in place by now.
  g_echoOff = 1;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::array<char, 256> buf{};
  size_t len = 0;
  bool tooLong = false;
  const bool got = readLine(STDIN_FILENO, buf, len, tooLong);
  // Modes go back first, then the flag, then the handlers, so a signal at any point finds echo on
  // or puts it back.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
  g_echoOff = 0;
  for (int i = 0; i < 4; ++i) sigaction(sigs[i], &old[i], nullptr);
  out = takeLine(buf, len, tooLong);
  return got;
}

void toCapitals(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

}  // namespace

std::string passwordProblem(const std::string& password) {
  if (password.empty()) return "the password is empty";
  if (password.size() > kMaxTyped) return "a password has at most 32 characters (the logon window takes no more)";
  for (char c : password)
    if (c < '!' || c > '~')
      return "a password is made of the characters from ! to ~ (no blanks, no accented letters: "
             "the logon window takes no others)";
  return {};
}

bool readNewPassword(std::string& password, std::string& error) {
  password.clear();
  if (isatty(STDIN_FILENO)) {
    std::string again;
    if (!readHidden("New password: ", password) || !readHidden("Again: ", again)) {
      rt::wipeSecret(password);
      rt::wipeSecret(again);
      error = "no password was typed";
      return false;
    }
    const bool same = password == again;
    rt::wipeSecret(again);
    if (!same) {
      rt::wipeSecret(password);
      error = "the two passwords differ; nothing was changed";
      return false;
    }
  } else {
    std::array<char, 256> buf{};
    size_t len = 0;
    bool tooLong = false;
    if (!readLine(STDIN_FILENO, buf, len, tooLong)) {
      rt::wipeSecret(buf.data(), buf.size());
      error = "no password on standard input (the first line is the password)";
      return false;
    }
    password = takeLine(buf, len, tooLong);
  }
  error = passwordProblem(password);
  if (!error.empty()) {
    rt::wipeSecret(password);
    return false;
  }
  // Done only after the check, which leaves plain ASCII, so changing a to z covers every letter.
  toCapitals(password);
  return true;
}
