// What a terminal type can do, read once from the terminfo database (ncurses'
// terminfo layer) and kept as plain strings: nothing of terminfo stays loaded,
// so several terminals (tests) never share state. The screen backend composes
// its output from these; a missing capability is an empty string.
#pragma once
#include <optional>
#include <string>

namespace rt {

struct TerminalCaps {
  // Loads `term` (null: $TERM) for the terminal on `fd`. Nullopt and the reason
  // in `why` for an unknown type or one that cannot place the cursor.
  static std::optional<TerminalCaps> load(const char* term, int fd, std::string* why);

  // The cursor to `row`, `col` (0-based).
  std::string moveTo(int row, int col) const;
  // Foreground / background colour `n` (ANSI numbering: red 1, blue 4).
  std::string foreground(int n) const;
  std::string background(int n) const;
  // One character inserted before the cursor, or empty when the type cannot.
  std::string insertOne(const std::string& utf8) const;
  // `n` cells erased from the cursor on (the cursor stays).
  std::string erase(int n) const;

  std::string cup, setaf, setab;          // parameterised
  std::string sgr0, bold, blink, reverse;
  std::string enterScreen, leaveScreen;   // smcup / rmcup: the alternate screen
  std::string clear, hideCursor, showCursor, bell;
  std::string ich1, ich, smir, rmir;      // inserting, for the bottom-right cell
  std::string ech;                        // erasing cells from the cursor on (parameterised)
  int colours = 0;                        // 0: none usable (no setaf/setab)
  int lines = 0, columns = 0;             // the type's own size, when the window's is unknown
  bool autoMargin = false;                // am: writing the last column wraps
  bool eatsNewline = false;               // xenl: ... only at the next character
  bool erasesInColour = false;            // bce: erased cells take the background in force
};

}  // namespace rt
