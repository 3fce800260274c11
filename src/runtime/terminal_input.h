// The keyboard of the real terminal: the terminal in raw mode (no signals from
// Ctrl-C, no flow control from Ctrl-S/Ctrl-Q, no CR-to-LF: they are all keys),
// bytes read with poll() and decoded by KeyDecoder. While it is in use the
// terminal has application keypad mode on and, in the xterm family, also
// modifyOtherKeys level 2 and metaSendsEscape; all of these are switched off
// again when it is given back (see terminal_restore.h for exits and signals).
//
// A resize (SIGWINCH) wakes the wait at once and makes the screen redraw itself.
// While the screen is too small for 80x25, a key means "quit": onQuit(1) runs.
// When the terminal goes away (end of input, hang-up) onQuit(1) runs as well.
#pragma once
#include <chrono>
#include <functional>
#include <optional>

#include "runtime/key_decoder.h"
#include "runtime/keyboard.h"

namespace rt {

class TerminalScreen;

class TerminalInput : public KeySource {
 public:
  // Switches `fd` to raw mode and sends the keyboard modes. `screen` (may be null)
  // is told about resizes.
  TerminalInput(int fd, TerminalFamily family, TerminalScreen* screen);
  ~TerminalInput() override;

  int readKey(int timeoutMs) override;

  // What ends the program from here. Default: give the terminal back and exit.
  std::function<void(int code)> onQuit;

  // The bytes that switch the keyboard modes on and off for a family.
  static const char* modesOn(TerminalFamily family);
  static const char* modesOff(TerminalFamily family);

 private:
  void checkResize();
  int fd_;
  TerminalFamily family_;
  TerminalScreen* screen_;
  KeyDecoder decoder_;
  std::optional<std::chrono::steady_clock::time_point> composeDeadline_;
};

}  // namespace rt
