// The text screen on the headless backend: drawing and clipping, windows that give
// back what lay under them in any close order, frames and their joints, scrolling,
// placement of windows without a position, and what reaches the backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "runtime/headless_screen.h"
#include "runtime/screen.h"

namespace rt {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { hs = &installHeadlessScreen(); }
  std::string row(int r) {
    screen().flush();
    return hs->rowText(r);
  }
  std::string at(int r, int c, int len) {
    screen().flush();
    return hs->textAt(r, c, len);
  }
  HeadlessScreen* hs = nullptr;
};

// A screen full of distinct characters and colours, so any cell restored from the
// wrong place shows.
void paintPattern(Screen& s) {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c)
      s.putCell(r, c, Cell{static_cast<uint8_t>('A' + (r * 7 + c) % 26),
                           static_cast<uint8_t>((r + c) % 0x70 + 1)});
}

TEST_F(ScreenTest, ShowWritesAtRowAndColumnAndClipsAtTheEdges) {
  screen().show(3, 5, "Hello", attr(14, 1));
  screen().show(4, 78, "Clipped");
  screen().show(0, 1, "nowhere");
  screen().show(26, 1, "nowhere");
  screen().show(5, -2, "abcdef");
  EXPECT_EQ(at(3, 5, 5), "Hello");
  EXPECT_EQ(hs->attr(3, 5), attr(14, 1));
  EXPECT_EQ(at(4, 78, 3), "Cli");
  EXPECT_EQ(at(5, 1, 80), std::string("def") + std::string(77, ' '));  // no wrap, no row 0
  EXPECT_EQ(row(1), std::string(80, ' '));
}

TEST_F(ScreenTest, CurrentHueColoursTextAndBlanks) {
  screen().setHue(16 + 15, 4);  // blinking white on red
  screen().show(1, 1, "X");
  screen().blank(2, 1, 1, 3);
  screen().setHueDefault();
  screen().show(1, 2, "Y");
  screen().flush();
  EXPECT_EQ(hs->fore(1, 1), 15);
  EXPECT_EQ(hs->back(1, 1), 4);
  EXPECT_TRUE(hs->blinking(1, 1));
  EXPECT_EQ(hs->attr(2, 3), attr(15, 4, true));
  EXPECT_EQ(hs->attr(1, 2), 0x07);
}

TEST_F(ScreenTest, PaintChangesColoursOnlyAndFillRepeatsACharacter) {
  screen().show(2, 2, "abc");
  screen().paint(2, 2, 1, 2, attr(0, 7));
  screen().fill(10, 70, 2, 20, 0xB0, attr(1, 2));  // runs off the right edge
  screen().flush();
  EXPECT_EQ(hs->textAt(2, 2, 3), "abc");
  EXPECT_EQ(hs->attr(2, 3), attr(0, 7));
  EXPECT_EQ(hs->attr(2, 4), 0x07);
  EXPECT_EQ(hs->textAt(11, 70, 11), "░░░░░░░░░░░");
  EXPECT_EQ(hs->textAt(12, 70, 1), " ");
}

TEST_F(ScreenTest, NothingReachesTheBackendBeforeFlushAndAnUnchangedScreenIsNotResent) {
  screen().flush();
  const int before = hs->presents();
  screen().show(1, 1, "draft");
  EXPECT_EQ(hs->textAt(1, 1, 5), "     ");
  screen().flush();
  EXPECT_EQ(hs->textAt(1, 1, 5), "draft");
  EXPECT_EQ(hs->presents(), before + 1);
  screen().show(1, 1, "draft");  // same cells again
  screen().flush();
  EXPECT_EQ(hs->presents(), before + 1);
  screen().setCursor(3, 4);
  screen().flush();
  EXPECT_EQ(hs->presents(), before + 2);
  EXPECT_EQ(hs->cursorRow(), 3);
  EXPECT_EQ(hs->cursorCol(), 4);
  screen().hideCursor();
  screen().flush();
  EXPECT_FALSE(hs->cursorVisible());
}

TEST_F(ScreenTest, GlyphsOfControlCodesAndLineCharactersPrintAsUnicode) {
  const std::array<std::pair<uint8_t, const char*>, 8> cases{{
      {0x00, " "}, {0x01, "☺"}, {0x10, "►"}, {0x1B, "←"}, {0x7F, "⌂"},
      {0xC9, "╔"}, {0x82, "é"}, {0xFB, "√"}}};
  int c = 1;
  for (auto [ch, glyph] : cases) {
    screen().putCell(1, c, Cell{ch, 0x07});
    EXPECT_EQ(at(1, c, 1), glyph) << "code " << int(ch);
    ++c;
  }
}

TEST_F(ScreenTest, SaveAndRestoreARectangleKeepCharactersAndColours) {
  paintPattern(screen());
  const std::string before = row(7) + row(8);
  auto saved = screen().save(7, 75, 2, 10);  // half off the screen
  ASSERT_EQ(saved.size(), 20u);
  EXPECT_EQ(saved[6], Cell{});  // column 81
  screen().blank(7, 1, 2, 80);
  screen().restore(7, 75, 2, 10, saved);
  EXPECT_EQ(row(7).substr(74), before.substr(74, 6));
  EXPECT_EQ(hs->attr(8, 80), static_cast<uint8_t>((8 + 80) % 0x70 + 1));
}

// --- windows ---------------------------------------------------------------

struct WindowDef { int row, col, rows, cols; uint8_t attr; FrameStyle frame; const char* text; };

constexpr std::array<WindowDef, 3> kOverlapping{{
    {3, 5, 10, 40, attr(15, 1), FrameStyle::Double, "first"},
    {6, 20, 8, 30, attr(0, 3), FrameStyle::Single, "second"},
    {2, 30, 15, 20, attr(14, 4), FrameStyle::None, "third"},
}};

int openWindowDef(Screen& s, const WindowDef& w) {
  int id = s.openWindow(w.row, w.col, w.rows, w.cols, w.attr, w.frame);
  s.show(w.row + 1, w.col + 1, w.text, w.attr);
  return id;
}

// What the screen must look like with these windows open: the pattern with each
// open window drawn over it in opening order.
std::vector<Cell> expectedWith(const std::vector<int>& openIdx) {
  Screen ref(std::make_unique<HeadlessScreen>());
  paintPattern(ref);
  for (int i : openIdx) openWindowDef(ref, kOverlapping[static_cast<size_t>(i)]);
  return ref.save(1, 1, kRows, kCols);
}

TEST_F(ScreenTest, WindowsGiveBackWhatLayUnderThemInEveryCloseOrder) {
  std::array<int, 3> order{0, 1, 2};
  do {
    installHeadlessScreen();
    paintPattern(screen());
    std::array<int, 3> ids{};
    for (int i = 0; i < 3; ++i) ids[i] = openWindowDef(screen(), kOverlapping[i]);
    std::vector<int> open{0, 1, 2};
    for (int victim : order) {
      ASSERT_TRUE(screen().closeWindow(ids[victim]));
      open.erase(std::find(open.begin(), open.end(), victim));
      EXPECT_EQ(screen().save(1, 1, kRows, kCols), expectedWith(open))
          << "close order " << order[0] << order[1] << order[2] << " after closing " << victim;
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

// The cursor left on a closing window, or hidden there, goes back to where it was
// when the window opened; one put outside the window meanwhile stays; closing a
// window that is not the latest leaves the cursor alone.
TEST_F(ScreenTest, ClosingTheLatestWindowGivesBackTheCursorItFound) {
  Screen& s = screen();
  struct Case {
    const char* what;
    int row, col;  // where the cursor is when the window closes (0: hidden)
    int wantRow, wantCol;
  } cases[] = {
      {"on the window", 6, 12, 3, 4},
      {"hidden", 0, 0, 3, 4},
      {"outside it", 20, 70, 20, 70},
  };
  for (const Case& c : cases) {
    s.setCursor(3, 4);
    const int id = s.openWindow(5, 10, 6, 20, 0x1F);
    s.setCursor(c.row, c.col);
    s.closeWindow(id);
    EXPECT_EQ(s.cursorRow(), c.wantRow) << c.what;
    EXPECT_EQ(s.cursorCol(), c.wantCol) << c.what;
  }
  s.setCursor(3, 4);
  const int outer = s.openWindow(5, 10, 6, 20, 0x1F);
  s.setCursor(6, 12);
  const int inner = s.openWindow(12, 10, 3, 20, 0x2F);
  s.setCursor(13, 12);
  s.closeWindow(outer);   // not the latest: the cursor stays in the inner window
  EXPECT_EQ(s.cursorRow(), 13);
  s.closeWindow(inner);   // back where it was when the inner one opened
  EXPECT_EQ(s.cursorRow(), 6);
  EXPECT_EQ(s.cursorCol(), 12);
}

TEST_F(ScreenTest, ClosingAnUnknownOrClosedWindowChangesNothing) {
  paintPattern(screen());
  int id = screen().openWindow(5, 5, 5, 5, 0x1F);
  EXPECT_TRUE(screen().closeWindow(id));
  auto before = screen().save(1, 1, kRows, kCols);
  EXPECT_FALSE(screen().closeWindow(id));
  EXPECT_FALSE(screen().closeWindow(12345));
  EXPECT_EQ(screen().save(1, 1, kRows, kCols), before);
  EXPECT_EQ(screen().windowRect(id), (Screen::Rect{0, 0, 0, 0}));
}

TEST_F(ScreenTest, AWindowPartlyOffTheScreenIsClippedAndRestored) {
  paintPattern(screen());
  auto before = screen().save(1, 1, kRows, kCols);
  int id = screen().openWindow(20, 70, 10, 20, 0x4F, FrameStyle::Single);
  EXPECT_EQ(at(20, 70, 11), "┌──────────");
  EXPECT_EQ(hs->attr(25, 80), 0x4F);
  screen().closeWindow(id);
  EXPECT_EQ(screen().save(1, 1, kRows, kCols), before);
}

// --- frames and joints -------------------------------------------------------

TEST_F(ScreenTest, FramesDrawCornersInBothStyles) {
  screen().box(1, 1, 3, 4, FrameStyle::Single);
  screen().box(5, 1, 3, 4, FrameStyle::Double);
  EXPECT_EQ(at(1, 1, 4), "┌──┐");
  EXPECT_EQ(at(2, 1, 4), "│  │");
  EXPECT_EQ(at(3, 1, 4), "└──┘");
  EXPECT_EQ(at(5, 1, 4), "╔══╗");
  EXPECT_EQ(at(6, 1, 4), "║  ║");
  EXPECT_EQ(at(7, 1, 4), "╚══╝");
}

// The main menu's frame: double frame, double rules at rows 1/3/14, a single rule
// at row 12, as lines drawn from border to border.
TEST_F(ScreenTest, RulesAcrossAFrameEndInJoints) {
  int id = screen().openWindow(6, 5, 14, 71, attr(15, 1), FrameStyle::Double);
  (void)id;
  screen().hline(8, 5, 71, FrameStyle::Double, attr(15, 1));
  screen().setHue(14, 1);
  screen().hline(17, 5, 71, FrameStyle::Single);  // in the current colour
  EXPECT_EQ(at(6, 5, 3) + at(6, 74, 2), "╔═══╗");
  EXPECT_EQ(at(8, 5, 3) + at(8, 74, 2), "╠═══╣");
  EXPECT_EQ(at(17, 5, 3) + at(17, 74, 2), "╟───╢");
  EXPECT_EQ(at(19, 5, 2) + at(19, 75, 1), "╚═╝");
  EXPECT_EQ(hs->attr(8, 40), attr(15, 1));
  EXPECT_EQ(hs->attr(17, 40), attr(14, 1));
}

TEST_F(ScreenTest, LinesEndingNextToAFrameJoinIt) {
  screen().box(1, 1, 6, 20, FrameStyle::Single);
  screen().hline(3, 2, 18, FrameStyle::Double);   // interior only
  screen().vline(2, 10, 4, FrameStyle::Single);   // top to bottom inside
  EXPECT_EQ(at(3, 1, 2) + at(3, 19, 2), "╞══╡");
  EXPECT_EQ(at(1, 10, 1), "┬");
  EXPECT_EQ(at(3, 10, 1), "╪");
  EXPECT_EQ(at(6, 10, 1), "┴");
}

TEST_F(ScreenTest, CrossingLinesMakeCrossesAndLinesDoNotJoinText) {
  const std::array<std::tuple<FrameStyle, FrameStyle, const char*>, 4> cases{{
      {FrameStyle::Single, FrameStyle::Single, "┼"},
      {FrameStyle::Single, FrameStyle::Double, "╫"},
      {FrameStyle::Double, FrameStyle::Single, "╪"},
      {FrameStyle::Double, FrameStyle::Double, "╬"},
  }};
  int r = 2;
  for (auto [h, v, glyph] : cases) {
    screen().hline(r, 1, 5, h);
    screen().vline(r - 1, 3, 3, v);
    EXPECT_EQ(at(r, 3, 1), glyph);
    r += 4;
  }
  screen().show(20, 1, "ab");
  screen().hline(20, 3, 3, FrameStyle::Single);
  EXPECT_EQ(at(20, 1, 5), "ab───");
}

TEST_F(ScreenTest, RedrawingAFrameOverItselfChangesNothing) {
  screen().box(2, 2, 5, 10, FrameStyle::Double);
  screen().hline(4, 2, 10, FrameStyle::Single);
  auto once = screen().save(1, 1, 8, 14);
  screen().box(2, 2, 5, 10, FrameStyle::Double);
  screen().hline(4, 2, 10, FrameStyle::Single);
  EXPECT_EQ(screen().save(1, 1, 8, 14), once);
}

// --- scroll ------------------------------------------------------------------

TEST_F(ScreenTest, ScrollMovesTheRectangleAndBlanksFreedLinesInTheCurrentColour) {
  for (int r = 1; r <= 5; ++r) screen().show(r, 1, std::string(1, char('0' + r)) + "xxxx|");
  screen().setHue(0, 7);
  screen().scroll(2, 1, 3, 5, 1);  // rows 2..4, cols 1..5 up by one
  EXPECT_EQ(at(1, 1, 6), "1xxxx|");
  EXPECT_EQ(at(2, 1, 6), "3xxxx|");
  EXPECT_EQ(at(3, 1, 6), "4xxxx|");
  EXPECT_EQ(at(4, 1, 6), "     |");
  EXPECT_EQ(hs->attr(4, 1), attr(0, 7));
  EXPECT_EQ(at(5, 1, 6), "5xxxx|");
  screen().scroll(1, 1, 5, 5, -2);
  EXPECT_EQ(at(1, 1, 5), "     ");
  EXPECT_EQ(at(2, 1, 5), "     ");
  EXPECT_EQ(at(3, 1, 5), "1xxxx");
  EXPECT_EQ(at(4, 1, 5), "3xxxx");
  EXPECT_EQ(at(5, 1, 5), "4xxxx");
  screen().scroll(1, 1, 5, 5, 9);
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(at(r, 1, 6), "     |");
}

TEST_F(ScreenTest, ScrollOfARectanglePastTheBottomMovesOnlyVisibleRows) {
  screen().show(24, 1, "row24");
  screen().show(25, 1, "row25");
  screen().scroll(24, 1, 5, 5, 1);
  EXPECT_EQ(at(24, 1, 5), "row25");
  EXPECT_EQ(at(25, 1, 5), "     ");
}

// --- placement -----------------------------------------------------------------

TEST_F(ScreenTest, WindowsWithoutAPositionGoNextToTheLastField) {
  struct Case { int fieldRow, fieldCol, fieldWidth, rows, cols; Screen::Rect expected; };
  const std::array<Case, 7> cases{{
      {5, 30, 10, 5, 36, {6, 17, 5, 36}},    // below, middles aligned
      {22, 30, 10, 5, 36, {17, 17, 5, 36}},  // no room below: above
      {20, 30, 10, 5, 36, {21, 17, 5, 36}},  // just fits below (rows 21..25)
      {12, 2, 4, 5, 46, {13, 1, 5, 46}},     // clamped at the left edge
      {12, 75, 6, 5, 46, {13, 35, 5, 46}},   // clamped at the right edge
      {12, 30, 1, 20, 40, {3, 11, 20, 40}},  // fits neither side: centred vertically
      {0, 0, 1, 5, 36, {11, 23, 5, 36}},     // no field known: centred
  }};
  for (const Case& c : cases) {
    screen().setLastFieldPosition(c.fieldRow, c.fieldCol, c.fieldWidth);
    int id = screen().openWindow(0, 0, c.rows, c.cols, 0x1F, FrameStyle::Double);
    EXPECT_EQ(screen().windowRect(id), c.expected)
        << "field " << c.fieldRow << "," << c.fieldCol << " window " << c.rows << "x" << c.cols;
    screen().closeWindow(id);
  }
}

TEST_F(ScreenTest, AGivenRowIsKeptWhenOnlyTheColumnIsPlaced) {
  screen().setLastFieldPosition(10, 40, 2);
  int id = screen().openWindow(19, 0, 7, 38, 0x1F);
  EXPECT_EQ(screen().windowRect(id), (Screen::Rect{19, 22, 7, 38}));
  int given = screen().openWindow(19, 23, 7, 38, 0x1F);
  EXPECT_EQ(screen().windowRect(given), (Screen::Rect{19, 23, 7, 38}));
}

TEST_F(ScreenTest, BeepsReachTheBackend) {
  screen().beep();
  screen().beep();
  EXPECT_EQ(hs->beeps(), 2);
}

}  // namespace
}  // namespace rt
