// Turns the bytes a terminal sends into the program's key codes (keys.h). Pure:
// no terminal, no clock; the caller feeds bytes, takes keys, and says when a wait
// for more bytes ran out (a lone Esc is only known by the pause after it).
//
// Understood: the xterm family (xterm, VTE terminals, tmux, kitty, foot, WezTerm)
// and the Linux console: CSI and SS3 forms with modifiers (`\e[1;5D`, `\e[5;5~`,
// `\eO5P`), Shift-Tab `\e[Z` (console `\e\t`), Alt as an Esc prefix, the xterm
// modifyOtherKeys form `\e[27;m;c~` and the CSI u form `\e[c;mu`, the keypad in
// application mode, UTF-8 text. The CSI u form is also kitty's keyboard protocol
// in its "disambiguate" mode (terminal_input.h asks for it): Esc arrives as
// `\e[27u`, keys with Ctrl or Alt as `\e[c;mu`, F1 as `\e[P`, F3 as `\e[13~`, and
// the keypad's keys without a character by kitty's own numbers (`\e[57417u` is
// keypad Left; codes of keys the program has none for are dropped). Modifier m is 1 + (1 Shift, 2 Alt, 4 Ctrl); other
// bits (Super, Caps Lock, Num Lock) are ignored. Where a key has several modifiers
// Ctrl wins over Alt, Alt over Shift. A modified key the key list has no code for
// comes as the plain key (Ctrl-Up is Up). Unknown sequences are dropped whole.
//
// Decisions:
// - `\eOR` is F3 in the xterm family but keypad "*" on the Linux console (whose
//   kernel keymap sends `\eOR` for KP_Multiply in application keypad mode and
//   `\e[[C` for F3), so the decoder is told the family: TERM "linux..." is the
//   console, anything else the xterm family. Keypad "*" is `\eOj` in the xterm family.
// - Typed text is UTF-8; a character that code page 437 has becomes its code
//   (é is 130), any other is ignored. Keys 0x80..0xFF that are not UTF-8 are a
//   terminal's 8-bit Meta: Alt with the letter.
// - Alt held while typing digits (Esc-digit, or Alt on the keypad) composes a
//   character code as on a DOS keyboard: Alt-2 Alt-7 gives key code 27. The code
//   is delivered when a key other than an Alt-digit arrives (before that key),
//   after three digits, or when a pause of kComposeTimeoutMs passes. Codes 1..31
//   and 255 reach the program only this way; 0 (or a multiple of 256) gives nothing.
//
// Keys that tmux 3.3, VTE and the Linux console cannot send, and what to press
// instead (the decoder maps both; README and help list this table):
//
//   key                     code   extended terminals        fallback
//   Ctrl-Enter (AcceptKey)  280    \e[27;5;13~  \e[13;5u      Alt-Enter (not in xterm, which takes
//                                                             it for full screen; there Ctrl-Enter
//                                                             itself arrives); F10 after start-up
//   Ctrl-Esc (RejectKey)    279    \e[27;5;27~  \e[27;5u      Esc after start-up
//   keypad "*" (Esc field   260    \eOj (console \eOR)        Alt-B (kitty types keypad "*" as
//     by field after start-up)                               a "*"; a keyboard without a keypad)
//   Ctrl-M (distinct)       589    \e[27;5;109~ \e[109;5u     Alt-M
//   Shift-Enter             274    \e[27;2;13~  \e[13;2u      F11 (xterm family only)
//   Shift-Esc               273    \e[27;2;27~  \e[27;2u      F12 (xterm family only)
//   Shift-Backspace         275    \e[27;2;127~ \e[127;2u     Alt-Backspace
//   Ctrl-Home/End/PgUp/PgDn/Left/Right, Ctrl/Alt-F1..F10: none on the Linux console
//     (its Alt-Fn switch consoles); Shift-F1..F10 there arrive as F11..F20.
//
// Alt-M, Alt-B and Alt-Enter give 589, 260 and 280 in every encoding, so the
// fallbacks do the same in every terminal. Ctrl-H, Ctrl-I, Ctrl-M and Ctrl-[ are Backspace, Tab,
// Enter and Esc unless the terminal's extended mode tells them apart.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class TerminalFamily { Xterm, LinuxConsole };

// The family of a TERM value (null or empty: the xterm family).
TerminalFamily terminalFamilyOf(const char* term);

class KeyDecoder {
 public:
  static constexpr int kEscTimeoutMs = 25;        // after a lone Esc or a cut sequence
  static constexpr int kComposeTimeoutMs = 1000;  // after an Alt-digit

  explicit KeyDecoder(TerminalFamily family = TerminalFamily::Xterm) : family_(family) {}

  void feed(std::string_view bytes);
  // The next decoded key, or 0 when the bytes so far make no complete key.
  int next();
  // How long the caller should wait for more bytes before calling expire()
  // (-1: nothing is pending, wait as long as you like).
  int pendingTimeoutMs() const;
  // The wait ran out: a pending Esc is the Esc key, a cut sequence is given up,
  // a composed character is delivered. Then next() has them.
  void expire();
  // The terminal's answer to the keyboard-protocol query `\e[?u` (`\e[?flags u`,
  // kitty, foot, WezTerm) among the bytes decoded so far: its flags, taken once;
  // -1 when none came since the last call. The answer is not a key.
  int takeProtocolAnswer();

 private:
  enum class Parse { Incomplete, Done };
  Parse parseOne(bool final);
  void emit(int key, bool altDigit = false, int digit = 0);
  void flushCompose();

  TerminalFamily family_;
  std::string buf_;
  std::deque<int> out_;
  int composeValue_ = 0, composeDigits_ = 0;
  int protocolAnswer_ = -1;
};

// Decodes a whole input as if a pause followed it: the keys, in order.
std::vector<int> decodeKeys(std::string_view bytes, TerminalFamily family = TerminalFamily::Xterm);

}  // namespace rt
