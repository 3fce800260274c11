// The real terminal as a screen backend, through ncursesw, for output only (the
// keyboard is read by terminal_input). What it guarantees:
// - Code-page-437 glyphs are drawn as Unicode characters (☺ ♥ ► ╔ ═ ...); no byte
//   of the program's data ever reaches the terminal raw, control codes included.
// - Colours are the 16 DOS colours: red and blue swapped against curses, a
//   background of the 8 base colours, blink as A_BLINK. A bright foreground is
//   the bright colour (8..15) where the terminal has 16 colours or more, and bold
//   on a base colour where it has only 8 (the Linux console shows bold as bright;
//   modern terminals often draw bold in the same colour, so they get real colours).
//   Colour pairs are allocated as first used.
// - Only the cells that changed since the last present are written; curses then
//   sends the least it can (typeahead(-1): output is never cut short by input).
// - The 80x25 screen sits in the top-left corner of a larger terminal. A smaller
//   one shows "ZEPH needs a terminal of at least 80x25; this one is WxH." and
//   "Enlarge it to go on (keys are ignored until then)." until it is enlarged; then the
//   screen comes back as it was. terminal_input ignores keys meanwhile.
// Needs a UTF-8 locale for the glyphs: startTerminal() (terminal.h) sets it.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "runtime/screen.h"

namespace rt {

class TerminalScreen : public ScreenBackend {
 public:
  // Starts curses on `out`/`in` with terminal type `term` (null: $TERM). Null and
  // the reason in `why` when curses cannot run there.
  static std::unique_ptr<TerminalScreen> start(FILE* out, FILE* in, const char* term,
                                               std::string* why);
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void present(const std::vector<Cell>& cells, int cursorRow, int cursorCol) override;
  void beep() override;

  // Re-reads the terminal's size and redraws everything (after SIGWINCH).
  void resized();
  bool tooSmall() const { return tooSmall_; }
  int terminalRows() const { return rows_; }
  int terminalCols() const { return cols_; }
  // Curses remembers the terminal modes in force now as the program's own (call
  // after switching the input to raw mode).
  void rememberModes();
  // Leaves curses (the terminal shows the shell's screen again). Idempotent.
  void end();
  // The terminfo strings that undo curses' screen set-up, for a restore that
  // cannot call curses (signal handlers): attributes off, cursor on, alternate
  // screen off.
  std::string undoBytes() const;

 private:
  TerminalScreen() = default;
  void toCurses(const Cell& c, void* out);   // out: the cchar_t curses stores for the cell
  short pairFor(int fore, int back);
  void showTooSmall();
  void placeCursor(int row, int col);

  struct Curses;  // the SCREEN*, kept out of this header
  std::unique_ptr<Curses> curses_;
  FILE* out_ = nullptr;
  std::vector<Cell> model_;   // the cells last given
  std::vector<Cell> drawn_;   // what the terminal shows of them
  bool drawnValid_ = false;   // false: redraw every cell
  int cursorRow_ = 0, cursorCol_ = 0;
  int shownCursor_ = -1;      // curs_set state sent: -1 unknown, 0 hidden, 1 shown
  bool tooSmall_ = false;
  int rows_ = 0, cols_ = 0;
  bool colour_ = false, sixteen_ = false;
  std::vector<short> pairs_;  // by fore*8+back; 0 = not allocated yet
  short nextPair_ = 1;
  bool ended_ = false;
};

}  // namespace rt
