// Window layouts: the fixed drawing of a screen (its window, frames, rules and
// labels) described as data, so a table or form description says what its window
// looks like in one table next to its fields.
//
// Guarantees:
//  - Positions are inside the window: row 1, column 1 is its top-left corner,
//    frame included, as the screens' layouts give them.
//  - openLayout draws the boxes first, then the rules, then the texts, so a title
//    written on a border sits on top of it and lines join the frame they meet.
//  - A layout with row 0 is placed by the screen's default placement (next to
//    the field the cursor was last on).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/screen.h"

namespace screens {

struct LayoutText {
  int row = 0, col = 0;
  std::string text{};  // code page 437
  int attr = -1;       // -1: the window's colour
};

struct LayoutBox {
  int row = 0, col = 0, rows = 0, cols = 0;
  rt::FrameStyle style = rt::FrameStyle::Single;
  int attr = -1;
};

struct LayoutRule {   // a horizontal line
  int row = 0, col = 0, cols = 0;
  rt::FrameStyle style = rt::FrameStyle::Single;
  int attr = -1;
};

struct WindowLayout {
  int row = 0, col = 0, rows = 25, cols = 80;
  uint8_t attr = 0x07;
  rt::FrameStyle frame = rt::FrameStyle::Double;
  std::vector<LayoutBox> boxes{};
  std::vector<LayoutRule> rules{};
  std::vector<LayoutText> texts{};
};

// Opens the window and draws the layout; returns the window id.
int openLayout(const WindowLayout& layout);
// Draws the layout's boxes, rules and texts again in the open window `id`.
void drawLayout(int id, const WindowLayout& layout);

// Screen coordinates of a window position.
struct ScreenPos { int row, col; };
ScreenPos toScreen(int windowId, int row, int col);

}  // namespace screens
