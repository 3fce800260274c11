// The program on its terminal: startTerminal() makes screen() draw on the real
// terminal (terminal_screen.h) and keyboard() read it (terminal_input.h), and
// arranges for the terminal to be given back as it was on every way out (normal
// end, exit() after a fatal error, a signal: terminal_restore.h).
//
// The screen is sent in UTF-8 whatever the locale says; the program never
// changes its locale, so numbers and dates keep the "C" forms (a decimal point
// is a point).
#pragma once
#include <functional>
#include <string>

namespace rt {

// False, with the reason in `why`, when stdin/stdout are not a terminal or its
// type cannot drive a full screen; nothing is changed then.
bool startTerminal(std::string* why);
// Gives the terminal back now (idempotent). The program's end processing calls it.
void stopTerminal();

// How the terminal keyboard ends the program when the user quits from the
// too-small message or the terminal goes away (default: give the terminal back and
// exit(1)). The program passes its own exit routine. No effect before startTerminal.
void setTerminalQuit(std::function<void(int code)> quit);

}  // namespace rt
