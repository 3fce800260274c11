#include "runtime/terminal.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "runtime/terminal_input.h"
#include "runtime/terminal_restore.h"
#include "runtime/terminal_screen.h"

namespace rt {

bool useUtf8Locale() {
  auto isUtf8 = [] {
    const char* cs = nl_langinfo(CODESET);
    return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
  };
  // The character type only: curses needs it for the glyphs, and every other
  // category stays "C", so numbers and dates read and print alike whatever the
  // user's locale (and starting loads one locale file, not a dozen).
  if (std::setlocale(LC_CTYPE, "") && isUtf8()) return true;
  return std::setlocale(LC_CTYPE, "C.UTF-8") && isUtf8();
}

bool startTerminal(std::string* why) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    if (why) *why = "standard input and output must be a terminal";
    return false;
  }
  if (!useUtf8Locale()) {
    if (why) *why = "no UTF-8 locale is available (C.UTF-8 is missing)";
    return false;
  }
  // Our handlers first: curses then leaves SIGWINCH, SIGINT and SIGTERM to us.
  term::installHandlers();
  term::saveModes(STDIN_FILENO);
  const char* termName = std::getenv("TERM");
  auto backend = TerminalScreen::start(stdout, stdin, termName, why);
  if (!backend) {
    term::restore();
    return false;
  }
  TerminalScreen* ts = backend.get();
  const TerminalFamily family = terminalFamilyOf(termName);
  auto input = std::make_unique<TerminalInput>(STDIN_FILENO, family, ts);
  ts->rememberModes();
  // The keyboard's own bytes (TerminalInput) go out before these.
  term::setRestore(STDOUT_FILENO, ts->undoBytes(), [ts] { ts->end(); });
  setScreen(std::make_unique<Screen>(std::move(backend)));
  keyboard().setSource(std::move(input));
  return true;
}

void stopTerminal() { term::restore(); }

void setTerminalQuit(std::function<void(int code)> quit) {
  if (auto* input = dynamic_cast<TerminalInput*>(keyboard().source()); input && quit)
    input->onQuit = std::move(quit);
}

}  // namespace rt
