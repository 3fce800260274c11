// The real terminal as a screen backend, for output only (the keyboard is read
// by terminal_input). The terminal type's strings come from terminfo
// (terminal_caps.h); the bytes for cells from terminal_paint.h, which says how
// glyphs and colours are drawn. What this adds:
// - Only the cells that changed since the last present are written, and each
//   present goes out in one write, never cut short by waiting input (a full
//   terminal that was left non-blocking is waited for).
// - The program's screen is the terminal's alternate screen where it has one,
//   blank from the start, the cursor hidden unless a field shows it.
// - The 80x25 screen sits in the top-left corner of a larger terminal. A smaller
//   one shows "ZEPH needs a terminal of at least 80x25; this one is WxH." and
//   "Enlarge it to go on (keys are ignored until then)." until it is enlarged; then the
//   screen comes back as it was. terminal_input ignores keys meanwhile.
// The terminal must show UTF-8; the program's locale plays no part.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "runtime/screen.h"
#include "runtime/terminal_caps.h"
#include "runtime/terminal_paint.h"

namespace rt {

class TerminalScreen : public ScreenBackend {
 public:
  // Takes the terminal on `out` with terminal type `term` (null: $TERM). Null
  // and the reason in `why` when the type is unknown or cannot place the cursor.
  // With `holdSetUp` the set-up bytes wait for sendWith(), so that what the
  // keyboard sends at its start goes in the same write.
  static std::unique_ptr<TerminalScreen> start(FILE* out, const char* term, std::string* why,
                                               bool holdSetUp = false);
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void present(const std::vector<Cell>& cells, int cursorRow, int cursorCol) override;
  void beep() override;

  // Re-reads the terminal's size and redraws everything (after SIGWINCH, and
  // after the program was stopped and continued).
  void resized();
  bool tooSmall() const { return tooSmall_; }
  int terminalRows() const { return rows_; }
  int terminalCols() const { return cols_; }
  // Gives the terminal back (undoBytes()) and draws nothing more. Idempotent.
  void end();
  // The terminal was given back by someone else (a restore that wrote
  // undoBytes()): draws nothing more.
  void detach() { ended_ = true; }
  // The bytes that undo the screen's set-up: attributes off, the cursor shown
  // and on the last line, the alternate screen left.
  std::string undoBytes() const;
  // The bytes of the set-up: the alternate screen, blank, the cursor hidden.
  std::string startBytes() const;
  // Sends what waits (the held set-up) and `bytes` after it, in one write.
  void sendWith(std::string_view bytes);

 private:
  explicit TerminalScreen(TerminalCaps caps) : caps_(std::move(caps)), paint_(caps_) {}
  void readSize();
  void clearTerminal();  // blank, plain attributes, the cursor hidden
  void showTooSmall();
  void placeCursor(int row, int col);
  void send();

  TerminalCaps caps_;
  TerminalPaint paint_;
  int fd_ = -1;
  std::string pending_;       // bytes composed, not yet written
  std::vector<Cell> model_;   // the cells last given
  std::vector<Cell> drawn_;   // what the terminal shows of them
  bool drawnValid_ = false;   // false: redraw every cell
  int cursorRow_ = 0, cursorCol_ = 0;
  bool cursorShown_ = false;
  bool tooSmall_ = false;
  int rows_ = 0, cols_ = 0;   // the terminal's size
  bool ended_ = false;
};

}  // namespace rt
