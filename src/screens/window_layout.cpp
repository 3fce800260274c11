/*
 * Draws a window's fixed artwork from data: openLayout opens the window and hands its id to
 * drawLayout, which maps each item through toScreen and paints it on the shared screen.
 */
#include "screens/window_layout.h"

namespace screens {

ScreenPos toScreen(int windowId, int row, int col) {
  // Asks the screen where the window is, since a layout with row 0 does not say; for a window at
  // row 5, its row 1 gives 5 + 1 - 1 = 5.
  const rt::Screen::Rect r = rt::screen().windowRect(windowId);
  return {r.row + row - 1, r.col + col - 1};
}

int openLayout(const WindowLayout& layout) {
  const int id =
      rt::screen().openWindow(layout.row, layout.col, layout.rows, layout.cols, layout.attr, layout.frame);
  drawLayout(id, layout);
  return id;
}

void drawLayout(int id, const WindowLayout& layout) {
  rt::Screen& s = rt::screen();
  // Only a negative attr falls back to the window's colour; 0 is passed on as a colour.
  auto colour = [&](int a) { return a < 0 ? static_cast<int>(layout.attr) : a; };
  for (const LayoutBox& b : layout.boxes) {
    const ScreenPos p = toScreen(id, b.row, b.col);
    s.box(p.row, p.col, b.rows, b.cols, b.style, colour(b.attr));
  }
  for (const LayoutRule& r : layout.rules) {
    const ScreenPos p = toScreen(id, r.row, r.col);
    s.hline(p.row, p.col, r.cols, r.style, colour(r.attr));
  }
  for (const LayoutText& t : layout.texts) {
    const ScreenPos p = toScreen(id, t.row, t.col);
    s.show(p.row, p.col, t.text, colour(t.attr));
  }
}

}  // namespace screens
