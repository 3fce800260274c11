// The 80x25 text screen: cells of a code-page-437 character and a DOS colour
// attribute (low nibble foreground 0..15, bits 4..6 background 0..7, bit 7 blink),
// with windows that save the area under them and give it back when closed.
// Rows and columns are 1-based, as the procedures give them. Drawing is clipped to
// the screen. Backends (terminal, headless) only receive the finished cells: what
// is drawn reaches them at flush(), which the keyboard calls before it waits.
//
// Guarantees:
// - Windows may be closed in any order. Closing a window gives back what lay under
//   it wherever no later window covers the cell; where one does, the later window
//   stays on screen and will give back the older window's underlay when it closes.
// - Closing the latest window gives back the cursor it found when it opened
//   (shown there or hidden), unless the cursor was meanwhile put outside the
//   window: a table waiting on its list shows its locator's cursor again at once.
// - Lines, boxes and frames join: a line drawn over or up to a line character makes
//   the proper joint (a single line across a double-framed window gives ╟───╢).
// - Window placement without a position (row 0): below the field the cursor was
//   last on when the window fits there, else above it, else centred vertically on
//   the screen; horizontally centred on that field and clamped to the screen. With
//   no field known the window is centred on the screen. A given row with column 0
//   is kept and only the column is placed.
// - The program's screen() always exists: until setScreen() it is a headless one.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

constexpr int kRows = 25, kCols = 80;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

constexpr uint8_t attr(int fore, int back, bool blink = false) {
  return static_cast<uint8_t>((fore & 0x0F) | ((back & 0x07) << 4) | (blink ? 0x80 : 0));
}
// Colour numbers as the procedures give them: fore 16..31 means blinking fore-16.
constexpr uint8_t attrFromColours(int fore, int back) {
  return attr(fore & 0x0F, back, fore >= 16);
}

enum class FrameStyle { None, Single, Double };

// Where output goes: a real terminal or the headless test screen.
class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;
  // Show these cells; `cursorRow/Col` 0 hides the cursor.
  virtual void present(const std::vector<Cell>& cells, int cursorRow, int cursorCol) = 0;
  virtual void beep() {}
};

class Screen {
 public:
  explicit Screen(std::unique_ptr<ScreenBackend> backend);
  ~Screen();

  // Text and colour. `attr` -1 = the current colour (setHue).
  void show(int row, int col, std::string_view cp437text, int attr = -1);
  void putCell(int row, int col, Cell c);
  Cell cell(int row, int col) const;
  void fill(int row, int col, int rows, int cols, uint8_t ch, int attr = -1);
  void blank(int row, int col, int rows, int cols);        // blanks in the current colour
  void paint(int row, int col, int rows, int cols, uint8_t attr);  // colours only
  void box(int row, int col, int rows, int cols, FrameStyle style, int attr = -1);
  // Lines join what they cross, and an end that lies on or next to a line
  // character across the line's direction (a frame's border) joins it.
  void hline(int row, int col, int cols, FrameStyle style, int attr = -1);
  void vline(int row, int col, int rows, FrameStyle style, int attr = -1);
  // Scroll a rectangle: count > 0 moves the text up, < 0 down; the freed lines are
  // blanked in the current colour; |count| >= rows blanks the whole rectangle.
  void scroll(int row, int col, int rows, int cols, int count);

  void setHue(int fore, int back);   // current colour for show/blank
  void setHueDefault();              // light grey on black
  uint8_t hue() const;

  // Windows: the area under the window is saved on open and restored on close.
  // A window opened without a position (row 0) is placed next to the field the
  // cursor was last on (setLastFieldPosition), kept inside the screen.
  // The window's area is blanked in `attr` and framed at its edge when asked.
  // Ids are positive and never reused.
  int openWindow(int row, int col, int rows, int cols, uint8_t attr,
                 FrameStyle frame = FrameStyle::None);   // returns the window id
  // False (and nothing changes) for an id that is not open.
  bool closeWindow(int id);
  // The field the cursor is on (screen row/col, width in columns); 0,0 forgets it.
  void setLastFieldPosition(int row, int col, int width = 1);
  struct Rect { int row, col, rows, cols; bool operator==(const Rect&) const = default; };
  // The window's place on screen; all zeros for an id that is not open.
  Rect windowRect(int id) const;
  // Where a window of this size opened without a position would go (the rule above).
  Rect placeWindow(int row, int col, int rows, int cols) const;
  int openWindowCount() const;

  // Save/restore an arbitrary rectangle (GETTEXT__/PUTTEXT__): rows*cols cells row
  // by row; cells off the screen read as a default cell and are not written.
  std::vector<Cell> save(int row, int col, int rows, int cols) const;
  void restore(int row, int col, int rows, int cols, const std::vector<Cell>& cells);

  void setCursor(int row, int col);  // 0,0 hides it
  void hideCursor() { setCursor(0, 0); }
  int cursorRow() const;
  int cursorCol() const;
  void beep();

  // Send what changed to the backend. Called by the keyboard before it waits.
  void flush();

  // Text of a row (1-based) as UTF-8 (cp437 glyphs), for tests and diagnostics.
  std::string rowText(int row) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The program's screen (set up by the main program or a test fixture; a headless
// one until then).
Screen& screen();
void setScreen(std::unique_ptr<Screen> s);

}  // namespace rt
