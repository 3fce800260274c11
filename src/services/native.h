// The small routines the run time does not offer itself: clearing the last error
// and the last key code, capitalising words, ending the program, the command
// tail, and saving and restoring a screen rectangle.
//
// Guarantees:
//  - GODOS never returns. It runs the end-of-program processing (the handler set
//    with setEndProcessing: the program restores the terminal there), then ends
//    the process with the low byte of the code. Tests replace the final step with
//    setProgramExit: their exit function throws ProgramEnd{code}, so a test sees
//    the exit code and the screen as they were at the end (tests/support has a
//    helper). Only tests throw; the program's own exit never does.
//  - PROPER is a pure function: one pass over the text, the rules below.
//  - GETTEXT__ hands out a handle (a positive number, never reused) for each saved
//    rectangle; PUTTEXT__ gives back exactly the saved characters and colours at
//    the place they were saved from and frees them. The memory is freed only by
//    PUTTEXT__. When memory is short the save sets error 8 "INSUFFICIENT MEMORY"
//    and leaves the handle 0; a PUTTEXT__ with a handle that holds nothing (0, or
//    one already given back) sets error 30 and draws nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// CLRERR: the last error code becomes 0 (and its text empty).
void CLRERR();
// CLRKCD: the last key code (KEYCODE()) becomes 0.
void CLRKCD();

// PROPER: each word capitalised. Trailing blanks are dropped. A letter outside a
// word starts one and is made a capital; inside a word capitals are made small;
// any other character ends the word except the apostrophe (O'NEIL -> O'neil), and
// a digit does not start one (4th -> 4Th). After a word-starting M, a small c
// makes the next small letter a capital (mcdonald -> McDonald).
std::string PROPER(std::string_view text);

// GODOS: ends the program with exit code `code & 0xFF`.
[[noreturn]] void GODOS(int32_t code);

// The end-of-program processing GODOS runs first (the program restores the
// terminal there). It may run more than once in tests; make it idempotent.
void setEndProcessing(std::function<void()> handler);
// Adds `step` to the end-of-program processing, run before the handler of
// setEndProcessing in the order added (a station giving back what it keeps on
// disk for itself). Returns a number for removeEndStep.
int addEndStep(std::function<void()> step);
void removeEndStep(int id);
// What GODOS does last, given the exit code. Default: std::exit(code).
// An exit function must not return; if it does, the process ends anyway.
void setProgramExit(std::function<void(int)> exitFunction);
// The exception a test's exit function throws (see tests/support/program_end.h).
struct ProgramEnd {
  int code;
};

// COMMAND_LINE: the command tail the program was started with (at most 128
// characters, trailing blanks removed); empty when started without arguments.
// The tail is the run time's (rt::setCommandTail, runtime/expr.h).
std::string COMMAND_LINE();
// The same as rt::setCommandTail(tail): one tail for the whole program.
void setCommandTail(std::string_view tail);

// GETTEXT__: saves the rectangle (top-left row/column, rows high, columns wide)
// and puts its handle in `handle` (0 when nothing could be saved).
void GETTEXT__(int32_t& handle, int16_t row, int16_t column, int16_t rows, int16_t columns);
// PUTTEXT__: writes the rectangle saved under `handle` back where it was saved and
// frees it. The position and size given must be those of the save; the saved
// ones are used.
void PUTTEXT__(int32_t handle, int16_t row, int16_t column, int16_t rows, int16_t columns);
// Rectangles saved and not yet given back (for leak checks in tests).
int savedRectangleCount();
