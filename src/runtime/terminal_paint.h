// The bytes that draw cells on one terminal type. What it guarantees:
// - Each code-page-437 byte goes out as its Unicode glyph in UTF-8 (☺ ♥ ► ╔ ═
//   ...): no byte of the program's data reaches the terminal raw, control codes
//   included.
// - Colours are the 16 DOS colours: red and blue swapped against the terminal's
//   numbering, a background of the 8 base colours, blink as blink. A bright
//   foreground is the bright colour (8..15) where the terminal has 16 colours or
//   more, and bold on a base colour where it has only 8 (the Linux console shows
//   bold as bright; modern terminals often draw bold in the same colour, so they
//   get real colours). Without colours only light-on-dark against dark-on-light
//   survives: cells on a light grey ground and black text on a coloured one (the
//   menu bar, the status line) are reversed, the white-on-blue body around them
//   is not, so the bar still stands out; bright text is bold.
// - A long run of blanks is erased rather than written, where the terminal
//   erases in the colour in force (bce) and the pen is not reversed.
// - Attributes and the cursor position are sent only when they change: the
//   painter remembers what the terminal has in force. Call forget() whenever
//   something else has written to the terminal.
// - The last column of the terminal's last line is drawn without scrolling the
//   terminal: directly where writing there cannot scroll, by inserting the
//   character where it can; left as it is where the type can do neither.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "runtime/screen.h"
#include "runtime/terminal_caps.h"

namespace rt {

class TerminalPaint {
 public:
  explicit TerminalPaint(const TerminalCaps& caps);

  // The terminal's size, for the rules of its last column and line.
  void setSize(int rows, int cols);
  // Nothing is known of the cursor or the attributes any more.
  void forget();

  // Appends to `out` the bytes that draw `n` cells of `row` from `col` (0-based)
  // of the 80x25 `screen`, which must lie inside the terminal.
  void draw(const Cell* screen, int row, int col, int n, std::string& out);
  // Appends the bytes that put the cursor at `row`, `col` (0-based).
  void moveTo(int row, int col, std::string& out);
  // The terminal's attributes back to plain.
  void plain(std::string& out);

 private:
  struct Pen {
    uint8_t modes = 0;        // kBold | kBlink | kReverse
    std::string foreground, background;
  };
  static constexpr uint8_t kBold = 1, kBlink = 2, kReverse = 4;
  Pen penFor(uint8_t attr) const;
  const Pen& pen(uint8_t attr);
  void usePen(uint8_t attr, std::string& out);
  void glyph(const Cell& c, std::string& out);
  void lastCell(const Cell* screen, int row, std::string& out);
  void appendErase(int n, std::string& out);

  const TerminalCaps& caps_;
  // Pens are made as first used (a screen uses a few of the 256): the slot of
  // an attribute is its pen's place in pens_ + 1, 0 before it is made.
  std::array<uint16_t, 256> penSlot_{};
  std::deque<Pen> pens_;            // never moves a pen: references stay good
  std::array<std::array<char, 4>, 256> glyphs_{};
  std::array<uint8_t, 256> glyphLength_{};
  const bool ansiMoves_;      // the move is ESC [ row ; col H
  const bool ansiErase_;      // the erase is ESC [ n X
  const bool erasesBlanks_;   // long runs of blanks are erased, in their colour
  int rows_ = 0, cols_ = 0;
  int row_ = -1, col_ = -1;   // where the cursor is; -1: unknown
  int pen_ = -1;              // the attribute in force; -1: unknown
};

}  // namespace rt
