// The bytes for cells on terminal types made to order: the last cell of a
// terminal exactly 80x25 never scrolls it, the cursor moves only where writing
// on costs more, and attributes change with the least that undoes the old.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/terminal_paint.h"

namespace rt {
namespace {

TerminalCaps plainCaps() {
  TerminalCaps c;
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.sgr0 = "\x1b[m";
  c.bold = "\x1b[1m";
  c.reverse = "\x1b[7m";
  c.blink = "\x1b[5m";
  return c;
}

std::string move(int row, int col) { return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H"; }

std::vector<Cell> screenOf(char ch) { return std::vector<Cell>(kRows * kCols, Cell{static_cast<uint8_t>(ch), 0x07}); }

TEST(TerminalPaint, TheLastCellOfATerminalJustLargeEnoughNeverScrollsIt) {
  struct Case {
    const char* name;
    bool autoMargin, eatsNewline;
    const char* ich1;
    std::string expected;  // the bytes for the last line's last two cells
  };
  const std::string sgr = "\x1b[m";
  const Case cases[] = {
      {"no automatic margin", false, false, "", move(24, 78) + sgr + "yz"},
      {"margin that waits for the next character", true, true, "", move(24, 78) + sgr + "yz"},
      {"margin that wraps at once, with insert", true, false, "\x1b[@",
       move(24, 78) + sgr + "y" + move(24, 78) + "z" + move(24, 78) + "\x1b[@y"},
      {"margin that wraps at once, no insert", true, false, "", move(24, 78) + sgr + "y"},
  };
  for (const Case& c : cases) {
    TerminalCaps caps = plainCaps();
    caps.autoMargin = c.autoMargin;
    caps.eatsNewline = c.eatsNewline;
    caps.ich1 = c.ich1;
    TerminalPaint paint(caps);
    paint.setSize(kRows, kCols);
    auto cells = screenOf(' ');
    cells[kRows * kCols - 2].ch = 'y';
    cells[kRows * kCols - 1].ch = 'z';
    std::string out;
    paint.draw(cells.data(), kRows - 1, kCols - 2, 2, out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
  // On a larger terminal the screen's corner is an ordinary cell.
  TerminalCaps caps = plainCaps();
  caps.autoMargin = true;
  TerminalPaint paint(caps);
  paint.setSize(kRows + 1, kCols);
  auto cells = screenOf('z');
  std::string out;
  paint.draw(cells.data(), kRows - 1, kCols - 1, 1, out);
  EXPECT_EQ(out, move(24, 79) + sgr + "z");
}

TEST(TerminalPaint, NearChangesAreReachedByWritingOnFarOnesByAMove) {
  const TerminalCaps caps = plainCaps();
  TerminalPaint paint(caps);
  paint.setSize(kRows, kCols);
  auto cells = screenOf('.');
  std::string out;
  paint.draw(cells.data(), 3, 10, 1, out);  // the cursor is after column 10 now
  out.clear();
  paint.draw(cells.data(), 3, 14, 1, out);  // three cells between: written again
  EXPECT_EQ(out, "....");
  out.clear();
  paint.draw(cells.data(), 3, 30, 1, out);  // far: a move
  EXPECT_EQ(out, move(3, 30) + ".");
  cells[3 * kCols + 32].attr = 0x70;        // a cell between in other colours: a move
  out.clear();
  paint.draw(cells.data(), 3, 33, 1, out);
  EXPECT_EQ(out, move(3, 33) + ".");
  out.clear();
  paint.draw(cells.data(), 4, 0, 1, out);   // another line: a move
  EXPECT_EQ(out, move(4, 0) + ".");
  // A terminal type that moves the cursor its own way gets its own move.
  TerminalCaps vt52 = plainCaps();
  vt52.cup = "\x1bY%p1%' '%+%c%p2%' '%+%c";
  TerminalPaint other(vt52);
  other.setSize(kRows, kCols);
  out.clear();
  other.draw(cells.data(), 4, 1, 1, out);
  EXPECT_EQ(out, "\x1bY$!\x1b[m.");
}

TEST(TerminalPaint, AttributesChangeByTheLeastThatUndoesTheOld) {
  TerminalCaps caps = plainCaps();
  caps.setaf = "\x1b[3%p1%dm";
  caps.setab = "\x1b[4%p1%dm";
  caps.colours = 8;
  TerminalPaint paint(caps);
  paint.setSize(kRows, kCols);
  auto cells = screenOf('x');
  cells[1].attr = attr(14, 1);  // bright yellow on blue: bold on 8 colours
  cells[2].attr = attr(14, 4);  // the same on red: the background alone
  cells[3].attr = attr(6, 4);   // brown on red: bold must go, so everything again
  cells[4].attr = attr(6, 4, true);  // blinking: blink added
  std::string out;
  paint.draw(cells.data(), 0, 1, 4, out);
  EXPECT_EQ(out, move(0, 1) + "\x1b[m\x1b[1m\x1b[33m\x1b[44mx" + "\x1b[41mx" + "\x1b[m\x1b[33m\x1b[41mx" +
                     "\x1b[5mx");
}

TEST(TerminalPaint, LongRunsOfBlanksAreErasedWhereErasingTakesTheColour) {
  TerminalCaps caps = plainCaps();
  caps.setaf = "\x1b[3%p1%dm";
  caps.setab = "\x1b[4%p1%dm";
  caps.colours = 8;
  caps.ech = "\x1b[%p1%dX";
  auto cells = screenOf(' ');
  for (Cell& c : cells) c.attr = attr(15, 1);
  cells[0].ch = 'a';
  cells[30].ch = 'b';  // 29 blanks between: erased, then a move
  cells[40].ch = 'c';  // 9 blanks between: written
  const std::string pen = "\x1b[m\x1b[1m\x1b[37m\x1b[44m";
  for (bool bce : {true, false}) {
    caps.erasesInColour = bce;
    TerminalPaint paint(caps);
    paint.setSize(kRows, kCols);
    std::string out;
    paint.draw(cells.data(), 0, 0, 41, out);
    if (bce)
      EXPECT_EQ(out, move(0, 0) + pen + "a\x1b[29X" + move(0, 30) + "b" + std::string(9, ' ') + "c");
    else
      EXPECT_EQ(out, move(0, 0) + pen + "a" + std::string(29, ' ') + "b" + std::string(9, ' ') + "c");
  }
}

}  // namespace
}  // namespace rt
