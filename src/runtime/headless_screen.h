// The headless screen: a backend that keeps what the screen presented (the cells
// and the cursor as of the last flush) and counts beeps, so tests can read the
// 80x25 screen as text and ask the colour of any cell. Nothing reaches a terminal.
//
// Typical test set-up:
//   rt::HeadlessScreen& hs = rt::installHeadlessScreen();
//   ... draw, or run an input loop with rt::ScriptedKeys ...
//   rt::screen().flush();            // the keyboard flushes by itself before it waits
//   EXPECT_EQ(hs.rowText(3).substr(0, 5), "Hello");
#pragma once
#include <string>
#include <vector>

#include "runtime/screen.h"

namespace rt {

class HeadlessScreen : public ScreenBackend {
 public:
  HeadlessScreen();
  void present(const std::vector<Cell>& cells, int cursorRow, int cursorCol) override;
  void beep() override { ++beeps_; }

  // Presented cells (1-based row/col); a default cell off the screen.
  Cell cell(int row, int col) const;
  uint8_t attr(int row, int col) const { return cell(row, col).attr; }
  int fore(int row, int col) const { return attr(row, col) & 0x0F; }
  int back(int row, int col) const { return (attr(row, col) >> 4) & 0x07; }
  bool blinking(int row, int col) const { return (attr(row, col) & 0x80) != 0; }

  // A presented row as UTF-8 (cp437 glyphs, 80 columns), and the whole screen as
  // 25 such lines each ending in '\n': print it to make a failing test readable.
  std::string rowText(int row) const;
  std::string text() const;
  // `len` characters of a row from `col`, as UTF-8.
  std::string textAt(int row, int col, int len) const;

  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }
  bool cursorVisible() const { return cursorRow_ > 0; }
  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  void resetBeeps() { beeps_ = 0; }

 private:
  std::vector<Cell> cells_;
  int cursorRow_ = 0, cursorCol_ = 0;
  int beeps_ = 0, presents_ = 0;
};

// Makes a fresh headless screen the program's screen() and returns its backend
// (owned by that screen; valid until the next setScreen).
HeadlessScreen& installHeadlessScreen();

}  // namespace rt
