/*
 * Puts the program on the real terminal and takes it off again. Modes are saved first, then the
 * screen and the keyboard start, and screen() and keyboard() receive them only once the restore
 * bytes are registered.
 */
#include "runtime/terminal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "runtime/terminal_input.h"
#include "runtime/terminal_restore.h"
#include "runtime/terminal_screen.h"

namespace rt {
namespace {

bool sameTerminal(int a, int b) {
  struct stat sa{}, sb{};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

}  // namespace

bool startTerminal(std::string* why) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    if (why) *why = "standard input and output must be a terminal";
    return false;
  }
  term::installHandlers();
  term::saveModes(STDIN_FILENO);
  const char* termName = std::getenv("TERM");
  // The screen's set-up and the keyboard's modes in one write when input and
  // output are one terminal.
  const bool oneTerminal = sameTerminal(STDIN_FILENO, STDOUT_FILENO);
  auto backend = TerminalScreen::start(stdout, termName, why, oneTerminal);
  if (!backend) {
    term::restore();
    return false;
  }
  // Taken before backend is moved into the Screen, because the input and the restore hook go on
  // using the object through this pointer.
  TerminalScreen* ts = backend.get();
  const TerminalFamily family = terminalFamilyOf(termName);
  auto input = std::make_unique<TerminalInput>(STDIN_FILENO, family, ts, oneTerminal);
  // The keyboard's own bytes (TerminalInput) go out before these.
  term::setRestore(STDOUT_FILENO, ts->undoBytes(), [ts] { ts->detach(); });
  term::setResume(ts->startBytes());
  setScreen(std::make_unique<Screen>(std::move(backend)));
  keyboard().setSource(std::move(input));
  return true;
}

void stopTerminal() { term::restore(); }

void setTerminalQuit(std::function<void(int code)> quit) {
  // Another kind of key source, or none, makes the cast null. An empty quit is refused because
  // readKey() calls onQuit without testing it, and calling an empty std::function throws.
  if (auto* input = dynamic_cast<TerminalInput*>(keyboard().source()); input && quit)
    input->onQuit = std::move(quit);
}

}  // namespace rt
