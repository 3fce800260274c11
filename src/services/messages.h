// The status line and the messages on it: a program-wide one-row window over
// screen row 25, 80 columns, black on light grey, for progress and notices.
//
// Guarantees:
//  - openStatusLine / closeStatusLine nest: each open puts a fresh status window
//    over row 25 (saving what was there), each close takes the latest one away and
//    gives back what it covered, so a message shown inside another's pass leaves
//    the outer message in place when it is done. A close without an open does
//    nothing.
//  - SETMESSAGE_ writes the whole of row 25 (80 columns: the message cut to 80 and
//    justified, the rest blank) in the colours fore on back, whether or not a
//    status window is open; an empty message clears the line. It leaves the
//    screen's current colour as it was, and sends the screen to the terminal at
//    once (progress messages come while no key is awaited).
//  - PAUSEMSG_ switches the four idle displays off while it waits (so the clock
//    cannot draw over it) and restores the four switches afterwards; the key
//    that ends the pause becomes the key code (KEYCODE()).
#pragma once
#include <cstdint>
#include <string_view>

#include "services/globals.h"

void openStatusLine();
void closeStatusLine();
bool statusLineOpen();

void SETMESSAGE_(std::string_view message = "", std::string_view justify = Msg.Justify,
                 uint8_t beep = Msg.StatusBeep, uint8_t fore = Msg.Fore, uint8_t back = Msg.Back);

void PAUSEMSG_(std::string_view message = "", std::string_view justify = Msg.Justify,
               uint8_t beep = Msg.PauseBeep, uint8_t fore = Msg.Fore, uint8_t back = Msg.Back);

// "There are no records available", through PAUSEMSG_.
void NORECS();
