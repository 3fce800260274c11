// Key codes as the procedures see them. Printable characters are their own codes
// (32..254); the named keys below; Ctrl with a letter is 512 + the letter's code
// (Ctrl-A = 577, Ctrl-M = 589), Alt with a letter 1024 + the letter's code;
// function keys F1..F10 are 2049..2058, with Ctrl 2561.., Alt 3073.., Shift 3585...
// Codes 1..31 and 255 are characters composed by holding Alt and typing digits
// (Alt-2 Alt-7 gives 27, as on a DOS keyboard); no other key gives them. How each
// terminal sends these keys, and what to press where it cannot: key_decoder.h.
// Untypable is not a key of the DOS keyboard: it stands for a character typed that
// code page 437 cannot hold (ł, €, an emoji), so that a field can refuse it with a
// beep instead of losing it unseen. No key set alerts it.
#pragma once

namespace rt::key {

constexpr int Esc = 256, Enter = 257, Backspace = 258, Tab = 259, KeypadStar = 260,
              Home = 261, Up = 262, PgUp = 263, Left = 265, Right = 266, End = 268,
              Down = 269, PgDn = 270, Ins = 271, Del = 272, ShiftEsc = 273,
              ShiftEnter = 274, ShiftBackspace = 275, ShiftTab = 276, CtrlEsc = 279,
              CtrlEnter = 280, CtrlHome = 283, CtrlPgUp = 284, CtrlLeft = 285,
              CtrlRight = 286, CtrlEnd = 287, CtrlPgDn = 288, CtrlSpace = 290;
constexpr int Untypable = 4095;

constexpr int F(int n) { return 2048 + n; }        // F1..F10
constexpr int CtrlF(int n) { return 2560 + n; }
constexpr int AltF(int n) { return 3072 + n; }
constexpr int ShiftF(int n) { return 3584 + n; }
constexpr int Ctrl(char letter) { return 512 + (letter >= 'a' ? letter - 32 : letter); }
constexpr int Alt(char letter) { return 1024 + (letter >= 'a' ? letter - 32 : letter); }

constexpr bool isPrintable(int code) { return code >= 32 && code <= 254; }

}  // namespace rt::key
