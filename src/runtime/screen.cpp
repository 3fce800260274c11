/*
 * Keeps the text screen in memory as an array of cells and hands it to a backend only when flush()
 * finds that something changed. Drawing is clipped to the screen and mostly goes through
 * Impl::set, which marks the picture dirty on a real change; fill() writes whole rows itself and
 * makes the same check. A window saves the cells it covers, and closing it puts them back, or
 * passes them to a later window lying over them. The current hue, the cursor and the last field
 * position are kept between calls, and later drawing and window placement read them.
 */
#include "runtime/screen.h"

#include <algorithm>
#include <map>

#include "runtime/cp437.h"
#include "runtime/headless_screen.h"
#include "runtime/line_chars.h"

namespace rt {
namespace {

bool onScreen(int row, int col) { return row >= 1 && row <= kRows && col >= 1 && col <= kCols; }
// Valid only for positions that passed onScreen. Rows and columns count from 1, so row 1, column 1
// is index 0 and row 2, column 1 is index kCols.
size_t indexOf(int row, int col) { return static_cast<size_t>((row - 1) * kCols + (col - 1)); }

lines::Style lineStyle(FrameStyle s) {
  return s == FrameStyle::Double ? lines::Double : s == FrameStyle::Single ? lines::Single
                                                                            : lines::NoArm;
}

bool inside(const Screen::Rect& r, int row, int col) {
  return row >= r.row && row < r.row + r.rows && col >= r.col && col < r.col + r.cols;
}

// The part of a rectangle that is on the screen; empty (rows or cols < 1) when none.
Screen::Rect onScreenPart(int row, int col, int rows, int cols) {
  // An area from row -1 with 4 rows covers rows -1 to 2, so top is 1, bottom is 2 and 2 rows
  // remain. One wholly above the screen, row -5 with 3 rows, gives a count of -3, which callers
  // must test for.
  const int top = std::max(row, 1), left = std::max(col, 1);
  const int bottom = std::min(row + rows - 1, kRows), right = std::min(col + cols - 1, kCols);
  return {top, left, bottom - top + 1, right - left + 1};
}

}  // namespace

struct Screen::Impl {
  std::unique_ptr<ScreenBackend> backend;
  std::vector<Cell> cells = std::vector<Cell>(kRows * kCols);
  // Starts true so that the first flush presents the screen even if nothing was drawn.
  bool dirty = true;  // something changed since the last present
  uint8_t hue = 0x07;
  // Row and column 0 stand for a hidden cursor; setCursor turns every off-screen position into
  // them.
  int cursorRow = 0, cursorCol = 0;
  int fieldRow = 0, fieldCol = 0, fieldWidth = 1;

  struct Window {
    Rect rect;
    std::vector<Cell> under;  // what lay under the window, rows*cols
    int cursorRow = 0, cursorCol = 0;  // the cursor when it opened
  };
  std::map<int, Window> windows;  // by id; ids grow, so map order = opening order
  int nextId = 1;

  // A negative attribute means the current hue.
  uint8_t attrOr(int a) const { return a < 0 ? hue : static_cast<uint8_t>(a); }

  void set(int row, int col, Cell c) {
    if (!onScreen(row, col)) return;
    Cell& at = cells[indexOf(row, col)];
    // Rewriting a cell with what it already holds leaves dirty alone, so a redraw that changes
    // nothing costs no present.
    if (at == c) return;
    at = c;
    dirty = true;
  }
  Cell get(int row, int col) const { return onScreen(row, col) ? cells[indexOf(row, col)] : Cell{}; }

  void drawArms(int row, int col, lines::Arms arms, lines::Style drawn, uint8_t a) {
    if (!onScreen(row, col)) return;
    set(row, col, Cell{lines::merge(get(row, col).ch, arms, drawn), a});
  }

  // Adds one arm to a line character already on screen (the joint a line makes
  // with a frame it ends next to); leaves anything else alone.
  void joinNeighbour(int row, int col, lines::Arms arm, lines::Style drawn) {
    if (!onScreen(row, col)) return;
    Cell c = get(row, col);
    auto arms = lines::armsOf(c.ch);
    if (!arms) return;
    // Only a line running across the arm is joined: a left or right arm needs a neighbour with an
    // up or down arm. A parallel line that merely ends beside the new one stays as it is. The
    // neighbour also keeps its own attribute.
    bool across = (arm.left || arm.right) ? (arms->up || arms->down) : (arms->left || arms->right);
    if (!across) return;
    c.ch = lines::merge(c.ch, arm, drawn);
    set(row, col, c);
  }
};

Screen::Screen(std::unique_ptr<ScreenBackend> backend) : impl_(std::make_unique<Impl>()) {
  impl_->backend = std::move(backend);
}
Screen::~Screen() = default;

void Screen::show(int row, int col, std::string_view text, int attr) {
  const uint8_t a = impl_->attrOr(attr);
  // One byte fills one cell, and col advances over off-screen cells too: text shown from column -1
  // loses its first two characters and goes on at column 1. Nothing wraps to the next row.
  for (unsigned char ch : text) impl_->set(row, col++, Cell{ch, a});
}

void Screen::putCell(int row, int col, Cell c) { impl_->set(row, col, c); }
Cell Screen::cell(int row, int col) const { return impl_->get(row, col); }

void Screen::fill(int row, int col, int rows, int cols, uint8_t ch, int attr) {
  const Cell cell{ch, impl_->attrOr(attr)};
  const Rect part = onScreenPart(row, col, rows, cols);
  if (part.rows < 1 || part.cols < 1) return;
  for (int r = part.row; r < part.row + part.rows; ++r) {
    const auto first = impl_->cells.begin() + static_cast<ptrdiff_t>(indexOf(r, part.col));
    const auto last = first + part.cols;
    // The old cells are compared only while the screen is still clean; once it is dirty the answer
    // would change nothing.
    if (!impl_->dirty && std::find_if(first, last, [&](const Cell& c) { return !(c == cell); }) != last)
      impl_->dirty = true;
    std::fill(first, last, cell);
  }
}

void Screen::blank(int row, int col, int rows, int cols) { fill(row, col, rows, cols, ' '); }

void Screen::paint(int row, int col, int rows, int cols, uint8_t attr) {
  for (int r = row; r < row + rows; ++r)
    for (int c = col; c < col + cols; ++c) {
      if (!onScreen(r, c)) continue;
      Cell cell = impl_->get(r, c);
      cell.attr = attr;
      impl_->set(r, c, cell);
    }
}

void Screen::box(int row, int col, int rows, int cols, FrameStyle style, int attr) {
  if (style == FrameStyle::None || rows < 1 || cols < 1) return;
  const lines::Style s = lineStyle(style);
  const uint8_t a = impl_->attrOr(attr);
  const int bottom = row + rows - 1, right = col + cols - 1;
  for (int c = col; c <= right; ++c) {
    // A box one row high has no corners and comes out as a plain horizontal line.
    const bool corner = (c == col || c == right) && rows > 1;
    // The arms are in the order up, down, left, right. The top left corner gets down and right,
    // the cells between the corners left and right; the bottom row mirrors this with up in place
    // of down.
    lines::Arms top{lines::NoArm, corner ? s : lines::NoArm, c > col ? s : lines::NoArm,
                    c < right ? s : lines::NoArm};
    impl_->drawArms(row, c, top, s, a);
    if (rows > 1) {
      lines::Arms bot{corner ? s : lines::NoArm, lines::NoArm, top.left, top.right};
      impl_->drawArms(bottom, c, bot, s, a);
    }
  }
  for (int r = row + 1; r < bottom; ++r) {
    impl_->drawArms(r, col, lines::Arms{s, s, lines::NoArm, lines::NoArm}, s, a);
    if (cols > 1) impl_->drawArms(r, right, lines::Arms{s, s, lines::NoArm, lines::NoArm}, s, a);
  }
}

void Screen::hline(int row, int col, int cols, FrameStyle style, int attr) {
  if (style == FrameStyle::None || cols < 1) return;
  const lines::Style s = lineStyle(style);
  const uint8_t a = impl_->attrOr(attr);
  const int last = col + cols - 1;
  for (int c = col; c <= last; ++c) {
    // An end cell that is already a vertical line becomes a joint pointing inwards.
    lines::Arms arms{lines::NoArm, lines::NoArm, s, s};
    // Looked up before drawArms changes the cell. A line from column 1 to 10 across a frame with
    // sides at 1 and 10 drops the left arm at 1 and the right arm at 10, while a vertical line at
    // column 5 gets both arms. A line of a single cell keeps both arms as well.
    auto existing = lines::armsOf(impl_->get(row, c).ch);
    bool onVertical = existing && (existing->up || existing->down);
    if (onVertical && c == col && cols > 1) arms.left = lines::NoArm;
    if (onVertical && c == last && cols > 1) arms.right = lines::NoArm;
    impl_->drawArms(row, c, arms, s, a);
  }
  // For a line that stops just inside a frame, columns 2 to 9 between sides at 1 and 10, the side
  // at 1 gains a right arm and the side at 10 a left arm.
  impl_->joinNeighbour(row, col - 1, lines::Arms{lines::NoArm, lines::NoArm, lines::NoArm, s}, s);
  impl_->joinNeighbour(row, last + 1, lines::Arms{lines::NoArm, lines::NoArm, s, lines::NoArm}, s);
}

void Screen::vline(int row, int col, int rows, FrameStyle style, int attr) {
  if (style == FrameStyle::None || rows < 1) return;
  const lines::Style s = lineStyle(style);
  const uint8_t a = impl_->attrOr(attr);
  const int last = row + rows - 1;
  for (int r = row; r <= last; ++r) {
    lines::Arms arms{s, s, lines::NoArm, lines::NoArm};
    // The same rule as in hline, turned: on a horizontal line the first cell drops its up arm and
    // the last its down arm, so the joints point inwards.
    auto existing = lines::armsOf(impl_->get(r, col).ch);
    bool onHorizontal = existing && (existing->left || existing->right);
    if (onHorizontal && r == row && rows > 1) arms.up = lines::NoArm;
    if (onHorizontal && r == last && rows > 1) arms.down = lines::NoArm;
    impl_->drawArms(r, col, arms, s, a);
  }
  impl_->joinNeighbour(row - 1, col, lines::Arms{lines::NoArm, s, lines::NoArm, lines::NoArm}, s);
  impl_->joinNeighbour(last + 1, col, lines::Arms{s, lines::NoArm, lines::NoArm, lines::NoArm}, s);
}

void Screen::scroll(int row, int col, int rows, int cols, int count) {
  if (rows < 1 || cols < 1 || count == 0) return;
  // Work on the visible part only, so text never moves in from off the screen.
  const int top = std::max(row, 1), left = std::max(col, 1);
  const int bottom = std::min(row + rows - 1, kRows), right = std::min(col + cols - 1, kCols);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // Capped at the height, so scrolling a 3-row area by 5 just blanks all of it. A positive count
  // moves the text up, a negative one down.
  const int n = std::min(count < 0 ? -count : count, height);
  // The rows laid open take the current hue, not the colours the area had.
  const Cell blankCell{' ', impl_->hue};
  auto moveRow = [&](int to, int from) {
    for (int c = left; c <= right; ++c) impl_->set(to, c, impl_->get(from, c));
  };
  auto blankRow = [&](int r) {
    for (int c = left; c <= right; ++c) impl_->set(r, c, blankCell);
  };
  if (count > 0) {
    // The order matters because the rows overlap: moving up starts at the top, so each source row
    // is read before it is overwritten. Moving down therefore starts at the bottom.
    for (int r = top; r + n <= bottom; ++r) moveRow(r, r + n);
    for (int r = bottom - n + 1; r <= bottom; ++r) blankRow(r);
  } else {
    for (int r = bottom; r - n >= top; --r) moveRow(r, r - n);
    for (int r = top; r < top + n; ++r) blankRow(r);
  }
}

void Screen::setHue(int fore, int back) { impl_->hue = attrFromColours(fore, back); }
void Screen::setHueDefault() { impl_->hue = 0x07; }
uint8_t Screen::hue() const { return impl_->hue; }

// A row or column of 0 or less asks for a place to be chosen, each independently of the other; a
// given one is used as it stands, even if the window then runs off the screen.
Screen::Rect Screen::placeWindow(int row, int col, int rows, int cols) const {
  Rect r{row, col, rows, cols};
  const int fr = impl_->fieldRow, fc = impl_->fieldCol, fw = std::max(impl_->fieldWidth, 1);
  const bool haveField = fr >= 1 && fc >= 1;
  // The lower bound is applied last, so a window larger than the screen starts at 1.
  auto clamp = [](int v, int size, int limit) { return std::max(1, std::min(v, limit - size + 1)); };
  // If kRows is 25, a window of 8 rows for a field on row 20 does not fit below (28 > 25) and goes
  // above, on rows 12 to 19. With no field known, or no room on either side, it is centred.
  if (row <= 0) {
    if (!haveField)
      r.row = (kRows - rows) / 2 + 1;
    else if (fr + rows <= kRows)
      r.row = fr + 1;          // below the field
    else if (fr - rows >= 1)
      r.row = fr - rows;       // above it
    else
      r.row = (kRows - rows) / 2 + 1;
    r.row = clamp(r.row, rows, kRows);
  }
  // A field at column 10 of width 5 has its middle at 12; a window of 11 columns is then put at 10
  // + 2 - 5 = 7 and covers 7 to 17, middle 12 too. The clamp may shift it to keep it on the
  // screen.
  if (col <= 0) {
    if (!haveField)
      r.col = (kCols - cols) / 2 + 1;
    else
      r.col = fc + (fw - 1) / 2 - (cols - 1) / 2;  // middles line up
    r.col = clamp(r.col, cols, kCols);
  }
  return r;
}

int Screen::openWindow(int row, int col, int rows, int cols, uint8_t attr, FrameStyle frame) {
  if (rows < 1) rows = 1;
  if (cols < 1) cols = 1;
  Impl::Window w;
  w.rect = placeWindow(row, col, rows, cols);
  // Must come before the fill and the box, which overwrite these cells.
  w.under = save(w.rect.row, w.rect.col, rows, cols);
  fill(w.rect.row, w.rect.col, rows, cols, ' ', attr);
  box(w.rect.row, w.rect.col, rows, cols, frame, attr);
  w.cursorRow = impl_->cursorRow;
  w.cursorCol = impl_->cursorCol;
  // Ids are not reused after a close: closeWindow relies on a higher id meaning a later window.
  const int id = impl_->nextId++;
  impl_->windows.emplace(id, std::move(w));
  return id;
}

bool Screen::closeWindow(int id) {
  auto it = impl_->windows.find(id);
  if (it == impl_->windows.end()) return false;
  // These references point into the map entry, so the erase has to wait until the cells and the
  // cursor have been put back.
  const Rect& r = it->second.rect;
  const std::vector<Cell>& under = it->second.under;
  for (int dr = 0; dr < r.rows; ++dr)
    for (int dc = 0; dc < r.cols; ++dc) {
      const int row = r.row + dr, col = r.col + dc;
      if (!onScreen(row, col)) continue;
      const Cell& old = under[static_cast<size_t>(dr * r.cols + dc)];
      // The first later window over this cell saved our content as its underlay:
      // it gets our underlay instead, and stays on screen.
      Impl::Window* above = nullptr;
      for (auto later = std::next(it); later != impl_->windows.end(); ++later)
        if (inside(later->second.rect, row, col)) { above = &later->second; break; }
      if (above) {
        const Rect& a = above->rect;
        // The index is relative to the later window: for one at row 3, column 5 with 10 columns,
        // the cell at row 4, column 7 is 1 * 10 + 2 = 12.
        above->under[static_cast<size_t>((row - a.row) * a.cols + (col - a.col))] = old;
      } else {
        impl_->set(row, col, old);
      }
    }
  // The cursor left on (or hidden in) the latest window goes back to where it
  // was when the window opened: to the field of the screen underneath.
  const bool latest = std::next(it) == impl_->windows.end();
  const int cr = impl_->cursorRow, cc = impl_->cursorCol;
  // Closing a window that is not the latest leaves the cursor alone, since it may belong to a
  // window opened after it.
  if (latest && (cr == 0 || inside(r, cr, cc))) setCursor(it->second.cursorRow, it->second.cursorCol);
  impl_->windows.erase(it);
  return true;
}

void Screen::setLastFieldPosition(int row, int col, int width) {
  // A row or column below 1 makes placeWindow act as if there were no field.
  impl_->fieldRow = row;
  impl_->fieldCol = col;
  impl_->fieldWidth = width;
}

Screen::Rect Screen::windowRect(int id) const {
  auto it = impl_->windows.find(id);
  return it == impl_->windows.end() ? Rect{0, 0, 0, 0} : it->second.rect;
}

int Screen::openWindowCount() const { return static_cast<int>(impl_->windows.size()); }

std::vector<Cell> Screen::save(int row, int col, int rows, int cols) const {
  std::vector<Cell> out;
  if (rows < 1 || cols < 1) return out;
  out.resize(static_cast<size_t>(rows * cols));  // cells off the screen stay default
  const Rect part = onScreenPart(row, col, rows, cols);
  if (part.rows < 1 || part.cols < 1) return out;
  for (int r = part.row; r < part.row + part.rows; ++r) {
    const auto first = impl_->cells.begin() + static_cast<ptrdiff_t>(indexOf(r, part.col));
    // The offset skips the part cut off at the top and left: for an area starting at column -1,
    // screen column 1 lands at index 2 of its row.
    std::copy(first, first + part.cols,
              out.begin() + static_cast<ptrdiff_t>((r - row) * cols + (part.col - col)));
  }
  return out;
}

void Screen::restore(int row, int col, int rows, int cols, const std::vector<Cell>& cells) {
  // A vector too short for the area, such as the empty one save() returns for an empty area, draws
  // nothing.
  if (rows < 1 || cols < 1 || cells.size() < static_cast<size_t>(rows * cols)) return;
  // The index advances for off-screen cells too, which set() ignores, so it stays in step with the
  // layout save() produces.
  size_t i = 0;
  for (int r = row; r < row + rows; ++r)
    for (int c = col; c < col + cols; ++c) impl_->set(r, c, cells[i++]);
}

void Screen::setCursor(int row, int col) {
  if (!onScreen(row, col)) row = col = 0;
  if (row == impl_->cursorRow && col == impl_->cursorCol) return;
  impl_->cursorRow = row;
  impl_->cursorCol = col;
  impl_->dirty = true;
}
int Screen::cursorRow() const { return impl_->cursorRow; }
int Screen::cursorCol() const { return impl_->cursorCol; }

void Screen::beep() {
  if (impl_->backend) impl_->backend->beep();
}

void Screen::flush() {
  // Without a backend the dirty mark stays set. With one, the whole screen is passed each time,
  // not just the changed cells.
  if (!impl_->dirty || !impl_->backend) return;
  impl_->backend->present(impl_->cells, impl_->cursorRow, impl_->cursorCol);
  impl_->dirty = false;
}

std::string Screen::rowText(int row) const {
  std::string out;
  // The result is UTF-8, so its length in bytes can exceed kCols. A row off the screen reads as
  // default cells.
  for (int c = 1; c <= kCols; ++c) cp437::appendUtf8(out, cp437::screenChar(impl_->get(row, c).ch));
  return out;
}

namespace {
std::unique_ptr<Screen>& theScreen() {
  static std::unique_ptr<Screen> s;
  return s;
}
}  // namespace

Screen& screen() {
  auto& s = theScreen();
  // Also applies after setScreen was given a null pointer: the next call makes a fresh headless
  // screen.
  if (!s) s = std::make_unique<Screen>(std::make_unique<HeadlessScreen>());
  return *s;
}

// The previous screen is destroyed here, so a reference obtained earlier from screen() must not be
// used afterwards.
void setScreen(std::unique_ptr<Screen> s) { theScreen() = std::move(s); }

}  // namespace rt
