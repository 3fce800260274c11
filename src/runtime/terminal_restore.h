// Giving the terminal back as it was: the saved terminal modes and the bytes that
// undo what the program switched on (keypad and keyboard modes, the alternate
// screen, colours, a hidden cursor). The keyboard's bytes are written first, while
// the alternate screen is still up (kitty keeps a keyboard mode stack per screen,
// so a mode pushed there must be popped there). Restoring runs once, whichever comes first:
// an explicit restore, the normal end of the process (atexit, which a fatal error
// that ends through exit() also passes), or a signal that ends the program
// (SIGTERM, SIGHUP, SIGINT and SIGQUIT sent by another process, and best effort on
// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT; SIGTERM and SIGHUP may be made an
// orderly end instead, below). After restoring on a signal the
// signal's default action runs, so the process ends as the signal demands.
//
// Stopping (SIGTSTP from another process: Ctrl-Z is a key in raw mode) gives
// the terminal back the same way, without ending anything; on SIGCONT the
// program takes it again: its own modes, the bytes of setResume and of
// setKeyboardRestore, and a resize reported so that the screen is drawn whole.
//
// Also here: SIGWINCH. A resize sets a flag and wakes whoever polls wakeFd().
#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace rt::term {

// Writes all `n` bytes to the terminal `fd`, waiting while a non-blocking one
// is full; false when it is gone. Async-signal-safe.
bool writeAll(int fd, const char* p, size_t n);
// Remembers the terminal modes of `fd` as they are now (before raw mode).
void saveModes(int fd);
// The bytes written to `fd` on restore, before the modes are put back. Each call
// replaces the previous ones; keep them short (they are written from a signal
// handler). The normal (non-signal) restore first calls the handler given here,
// for what should not run in a signal handler.
void setRestore(int fd, std::string bytes, std::function<void()> normalRestore = {});
// The bytes that give the keyboard modes back (terminal_input.h), written to `fd`
// before those of setRestore, and `again`, which switch them on after a stop.
// Each call replaces the previous ones.
void setKeyboardRestore(int fd, std::string bytes, std::string again = {});
// The bytes that take the screen again after a stop, before the keyboard's.
void setResume(std::string bytes);
// Writes the keyboard bytes now, once: a later restore finds none to write.
void restoreKeyboard();
// Installs the signal handlers and the atexit hook (once per process).
void installHandlers();
// Restores now (idempotent until saveModes is called again).
void restore();

// An orderly end on SIGTERM and SIGHUP: instead of ending in the signal handler,
// the signal is noted, the terminal input is woken, and `end` runs there with
// the signal's number the next time the program waits for a key, outside the
// handler, so it may end the program the normal way (giving back what the
// station keeps on disk for itself). A second such signal before that ends the
// program at once, as without an orderly end. Empty: the signals end it at once.
void setOrderlyEnd(std::function<void(int signal)> end);
// Runs the orderly end when one of those signals came (the terminal input calls it).
void runPendingEnd();

// A resize arrived since the last call (and clears the flag).
bool takeResize();
// A descriptor that becomes readable when a signal handled here arrives; poll it
// next to the terminal so a resize is seen at once. -1 before installHandlers.
int wakeFd();
// Empties wakeFd() after a wake-up.
void drainWake();

}  // namespace rt::term
