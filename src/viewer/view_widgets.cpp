// The viewer's small procedures: its texts, key help, pointing bar and the
// painting of frozen rows and columns.
#include <algorithm>

#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "services/globals.h"
#include "services/help_window.h"
#include "services/messages.h"
#include "services/native.h"
#include "viewer/viewer.h"

namespace key = rt::key;

std::string VIEWMSG_(int n) {
  static constexpr const char* kTexts[] = {
      "*** Start of Report ***",
      "*** End of Report ***",
      "*** Not Found ***",
      "*** Found ***",
      "*** No Search Specified ***",
      "*** Searching ***",
      "*** Reading ***",
      "Already locked!  Press \"U\" to unlock rows and columns.",
      "Mark Top Line",
      "Mark Bottom Line",
      "*** Top Line Marked ***",
      "*** Bottom Line Marked ***",
      "Printing",
  };
  // The numbers count from 1, so 13 must stay equal to the number of entries in kTexts: a text
  // added at the end stays unreachable until this bound is raised, and a bound above the count
  // would read past the array.
  if (n < 1 || n > 13) return std::string();
  return kTexts[n - 1];
}

void VIEWHELP_() {
  rt::Screen& s = rt::screen();
  constexpr int kRow = 4, kCol = 5;   // 18 x 71, centred
  const int win = s.openWindow(kRow, kCol, 18, 71, viewer::kTextColour, rt::FrameStyle::Double);
  // Takes positions counted from 1 within the window, frame included: at(2, 31) lands on screen
  // row 5, column 35.
  auto at = [&](int r, int c, std::string_view text, int colour = -1) { s.show(kRow + r - 1, kCol + c - 1, text, colour); };
  at(2, 31, "View Help", viewer::kMessageColour);
  struct Line {
    const char* leftKey;
    const char* leftText;
    const char* rightKey;
    const char* rightText;
  };
  static constexpr Line kLines[] = {
      {"Up (\x18)", "Move up one Line", "S", "Search"},
      {"Down (\x19)", "Move down one line", "A", "Search Again"},
      {"Right (\x1A)", "Move 10 spaces to the right", "", ""},
      {"Left (\x1B)", "Move 10 spaces to the left", "R", "Lock Row"},
      {"PgUp", "Move up one screen", "C", "Lock Column"},
      {"PgDn", "Move down one screen", "U", "Unlock Both"},
      {"^PgUp", "Move to top of report", "", ""},
      {"^PgDn", "Move to bottom of report", "T", "Mark Top"},
      {"Home", "Move to left side of report", "B", "Mark Bottom"},
      {"End", "Move to right side of report", "P", "Print"},
      {"Esc", "Exit", "", ""},
  };
  // The eleven lines fill window rows 4 to 14. The Ctrl note has its fixed place on row 16, so a
  // thirteenth line would run into it.
  int r = 4;
  for (const Line& line : kLines) {
    at(r, 4, line.leftKey, viewer::kMessageColour);
    at(r, 16, line.leftText);
    at(r, 49, line.rightKey, viewer::kMessageColour);
    at(r, 55, line.rightText);
    ++r;
  }
  at(16, 22, "^");
  at(16, 24, "means press with");
  at(16, 41, "Ctrl", viewer::kMessageColour);
  at(16, 46, "key");
  s.hideCursor();
  const int k = rt::keyboard().ask();
  s.closeWindow(win);
  // F1 in the key help: the viewer's help topic.
  if (k == key::F(1)) zeph::showHelpWindow("VIEW");
}

// Works on two saved pictures of rows 2-24: the untouched one, put back on leaving, and one with
// dots added, from which each pass of the loop starts before it paints the bar.
uint8_t VIEWPOINT_(char kind, int64_t& n) {
  int first = 1, last = 0;
  switch (kind) {
    // Stops at 22 of the 23 text rows so that at least one row is left to scroll; columns stop at
    // 79 of 80 likewise.
    case 'R': last = 22; break;
    case 'C': last = 79; break;
    case 'L': last = 23; break;
    default:
      PAUSEMSG_("Invalid call to ViewPoint_().  Must be R/C/L!", Msg.Justify, Msg.PauseBeep, Msg.AlarmFore,
                Msg.AlarmBack);
      // Must not return: last is still 0 here, and std::clamp below needs a range whose low end is
      // not above its high end.
      GODOS(1);
  }
  rt::Screen& s = rt::screen();
  // A transparent window: what is on rows 2-24 stays, and comes back whole.
  const std::vector<rt::Cell> under = s.save(2, 1, 23, 80);
  const bool columns = kind == 'C';
  // Dots where the bar passes over blank cells, so it shows on empty lines: on
  // row 2 for columns, in column 1 for rows and lines.
  constexpr uint8_t kDot = 250;
  for (int p = first; p <= last; ++p) {
    const int row = columns ? 2 : p + 1, col = columns ? p : 1;
    rt::Cell c = s.cell(row, col);
    if (c.ch == ' ') s.putCell(row, col, {kDot, c.attr});
  }
  const std::vector<rt::Cell> dotted = s.save(2, 1, 23, 80);
  // A start outside the range is pulled in: with kind 'L', 0 begins at 1 and 40 at 23.
  int64_t pos = std::clamp<int64_t>(n, first, last);
  s.hideCursor();
  uint8_t picked = 0;
  for (;;) {
    // Wipes the bar from its previous position; without this each move would leave a painted
    // trail.
    s.restore(2, 1, 23, 80, dotted);
    if (columns)
      s.paint(2, static_cast<int>(pos), 23, 1, viewer::kBarColour);
    else
      s.paint(static_cast<int>(pos) + 1, 1, 1, 80, viewer::kBarColour);
    const int k = rt::keyboard().ask();
    if (k == key::Enter) {
      // The only write to n, so after Esc or RejectKey the caller still has its own value.
      n = pos;
      picked = 1;
      break;
    }
    if (k == key::Esc || k == RejectKey) break;
    const int back = columns ? key::Left : key::Up, on = columns ? key::Right : key::Down;
    if (k == back && pos > first) --pos;
    else if (k == on && pos < last) ++pos;
    else if (k == key::Home || k == key::PgUp || k == key::CtrlPgUp) pos = first;
    else if (k == key::End || k == key::PgDn || k == key::CtrlPgDn) pos = last;
  }
  s.restore(2, 1, 23, 80, under);
  return picked;
}

// Since lock is one more than the frozen count, 4 paints three rows (2 to 4) or three columns (1
// to 3), and 1 paints nothing.
void VIEWLOCK_(char kind, uint8_t lock) {
  rt::Screen& s = rt::screen();
  if (kind == 'R' && lock > 1) s.paint(2, 1, lock - 1, 80, viewer::kFrozenColour);
  if (kind == 'C' && lock > 1) s.paint(2, 1, 23, lock - 1, viewer::kFrozenColour);
}

void VIEWUNLOCK_(viewer::ViewState& state) {
  rt::screen().paint(2, 1, 23, 80, viewer::kTextColour);
  state.rowLock = 1;
  state.columnLock = 1;
  // No real line has this number, so the view counts as not drawn; requestedTop is kept, and the
  // redraw goes by it.
  state.top = -2;
}
