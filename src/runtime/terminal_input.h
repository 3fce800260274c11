// The keyboard of the real terminal: the terminal in raw mode (no signals from
// Ctrl-C, no flow control from Ctrl-S/Ctrl-Q, no CR-to-LF: they are all keys),
// bytes read with poll() and decoded by KeyDecoder. While it is in use the
// terminal has application keypad mode on and, in the xterm family, also
// modifyOtherKeys level 2 and metaSendsEscape. When it is given back (see
// terminal_restore.h for exits and signals) the user's own settings return:
// modifyOtherKeys to the terminal's configured value (`\e[>4m`), metaSendsEscape
// to what it was (saved with `\e[?1036s` before it was switched on, restored with
// `\e[?1036r`), and the keypad to numeric mode.
//
// In the xterm family it also asks for the keyboard protocol of kitty, foot and
// WezTerm (`\e[?u`), which ignore the requests above: when the terminal answers,
// the "disambiguate" mode is pushed (`\e[>1u`) and popped again when the
// terminal is given back (`\e[<u`). Terminals that do not know the query ignore it.
//
// A resize (SIGWINCH) wakes the wait at once and makes the screen redraw itself.
// While the screen is too small for 80x25, keys are ignored (with a beep): the
// program cannot show what they would do, and nothing the user did is lost until
// the terminal is enlarged. When the terminal goes away (end of input, hang-up)
// onQuit(1) runs.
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
  // Switches `fd` to raw mode and sends the keyboard modes: after `screen`'s held
  // set-up and in the same write with `modesWithScreen` (the screen's output is
  // this terminal), else on their own. `screen` (may be null) is told about resizes.
  TerminalInput(int fd, TerminalFamily family, TerminalScreen* screen, bool modesWithScreen = false);
  ~TerminalInput() override;

  int readKey(int timeoutMs) override;

  // What ends the program from here. Default: give the terminal back and exit.
  std::function<void(int code)> onQuit;

  // The bytes that switch the keyboard modes on and off for a family (without the
  // keyboard protocol's query, push and pop below).
  static const char* modesOn(TerminalFamily family);
  static const char* modesOff(TerminalFamily family);
  static constexpr const char* kProtocolQuery = "\x1b[?u";
  static constexpr const char* kProtocolPush = "\x1b[>1u";
  static constexpr const char* kProtocolPop = "\x1b[<u";

  // The terminal answered the keyboard-protocol query and the mode is pushed.
  bool protocolPushed() const { return protocolPushed_; }

 private:
  void checkResize();
  void takeProtocolAnswer();
  int fd_;
  TerminalFamily family_;
  TerminalScreen* screen_;
  KeyDecoder decoder_;
  bool protocolPushed_ = false;
  std::optional<std::chrono::steady_clock::time_point> composeDeadline_;
};

}  // namespace rt
