/*
 * Keeps a copy of the latest frame and rebuilds text from it: text() goes through rowText() and
 * textAt() down to cell(), whose bounds check covers each read.
 */
#include "runtime/headless_screen.h"

#include <memory>

#include "runtime/cp437.h"

namespace rt {

HeadlessScreen::HeadlessScreen() : cells_(kRows * kCols) {}

void HeadlessScreen::present(const std::vector<Cell>& cells, int cursorRow, int cursorCol) {
  cells_ = cells;
  // Pads or cuts the frame to 25 * 80 = 2000 cells, so the index computed in cell() stays in
  // range.
  cells_.resize(kRows * kCols);
  cursorRow_ = cursorRow;
  cursorCol_ = cursorCol;
  ++presents_;
}

Cell HeadlessScreen::cell(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return Cell{};
  // Row 2, column 1 gives (2 - 1) * 80 + 0 = 80.
  return cells_[static_cast<size_t>((row - 1) * kCols + (col - 1))];
}

std::string HeadlessScreen::textAt(int row, int col, int len) const {
  std::string out;
  for (int c = col; c < col + len; ++c) cp437::appendUtf8(out, cp437::screenChar(cell(row, c).ch));
  return out;
}

std::string HeadlessScreen::rowText(int row) const { return textAt(row, 1, kCols); }

std::string HeadlessScreen::text() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) out += rowText(r) + '\n';
  return out;
}

HeadlessScreen& installHeadlessScreen() {
  auto backend = std::make_unique<HeadlessScreen>();
  HeadlessScreen& ref = *backend;
  setScreen(std::make_unique<Screen>(std::move(backend)));
  return ref;
}

}  // namespace rt
