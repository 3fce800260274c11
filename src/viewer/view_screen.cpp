// VIEW_: the viewer's main loop, its key handler and its redraw (viewer.h).
#include <algorithm>
#include <cstring>

#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "services/globals.h"
#include "services/messages.h"
#include "viewer/line_pieces.h"
#include "viewer/range_text.h"
#include "viewer/view_print.h"
#include "viewer/view_routines.h"
#include "viewer/view_stop.h"
#include "viewer/viewer.h"

namespace key = rt::key;
using viewer::ViewState;

namespace {

constexpr int kLastRow = 24;
constexpr int64_t kLastScrollOffset = 22;  // row 24 shows line top + 22

std::string clippedName(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

void showError() {
  PAUSEMSG_("Error:  " + rt::errorText(), Msg.Justify, 1, 20);
}

// Reads the window of `line` for the scrolling columns into `out`: 1 the line
// exists, 0 past the end; a read error is shown and reads as past the end.
int readShown(ViewState& st, int64_t line, std::string& out, int64_t left) {
  // left counts from the first scrolling column, so frozen columns are added to it: left 11 with
  // columnLock 3 starts the window at column 13. No stop check is passed, so kViewStopped cannot
  // come back.
  int16_t r = VIEWREAD__(line, out, left + st.columnLock - 1, static_cast<int16_t>(st.width()), st.linesKnown,
                         st.endKnown);
  if (r == kViewError) {
    showError();
    out.assign(static_cast<size_t>(st.width()), ' ');
    return 0;
  }
  return r == 1 ? 1 : 0;
}

void showRow(ViewState& st, int row, const std::string& text) {
  rt::screen().show(row, st.columnLock, text, viewer::kTextColour);
}

void blankRow(ViewState& st, int row) {
  rt::screen().fill(row, st.columnLock, 1, st.width(), ' ', viewer::kTextColour);
}

// The end drawn from the lines found back from the end of the file.
void showTail(ViewState& st) {
  viewer::ViewFile& file = viewer::viewedFile();
  std::string content, window;
  const auto& starts = st.tail.starts;
  for (int row = st.rowLock + 1; row <= kLastRow; ++row) {
    // Rows are filled from the bottom: row 24 takes the last line found, and with 23 lines row 2
    // takes the first. Rows above a shorter list are blanked.
    const auto fromEnd = static_cast<size_t>(kLastRow - row);  // 0: the last line
    if (fromEnd >= starts.size()) {
      blankRow(st, row);
      continue;
    }
    const size_t i = starts.size() - 1 - fromEnd;
    // A line ends where the next one starts; the last has no next one and ends at tail.end.
    const uint64_t end = i + 1 < starts.size() ? starts[i + 1] : st.tail.end;
    rt::FileStatus status = file.contentAt(starts[i], end, content);
    if (!status.ok()) {
      status.report();
      showError();
      // VIEW_ tests leave straight after the redraw, so a file whose end cannot be read closes the
      // viewer instead of being redrawn and failing again.
      st.leave = true;
      return;
    }
    viewer::lineWindow(content, st.requestedLeft + st.columnLock - 1, st.width(), window);
    showRow(st, row, window);
  }
  // Only the column is settled. The line number of the top row is unknown until countTail has
  // reached the end.
  st.left = st.requestedLeft;
}

// The last line of the scrolling rows as the Rows value names it.
int64_t lastShown(const ViewState& st) {
  int64_t last = st.top + kLastScrollOffset;
  // Until the end is known the range may name lines the file does not have; afterwards it is cut
  // to the real count.
  if (st.endKnown) last = std::min(last, st.linesKnown);
  return last;
}

void drawStatus(const ViewState& st) {
  rt::Screen& s = rt::screen();
  s.fill(25, 1, 1, 80, ' ', viewer::kStatusColour);
  auto at = [&](int col, std::string_view text, uint8_t colour = viewer::kStatusColour) { s.show(25, col, text, colour); };
  using viewer::RangePart;
  at(2, "Rows:");
  std::string rows;
  if (st.tailShown) {
    rows = std::string(viewer::kCounting);
  } else if (st.endKnown && st.linesKnown == 0) {
    rows = "0-0";  // an empty file
  } else {
    const int64_t first = st.top + st.rowLock - 1;
    // Keeps the range from running backwards when the file ends above the first scrolling row.
    const int64_t last = std::max(lastShown(st), first);
    rows = viewer::rangeText({first, {}}, {last, {}}, 11);
  }
  at(7, rows);
  at(19, "Columns:");
  at(27, viewer::rangeText({st.left + st.columnLock - 1, {}}, {st.left + 79, {}}, 7));
  at(35, "Marked:");
  // A mark of 0 means none is set, so a lone top mark reaches to END, a lone bottom mark starts at
  // TOP, and no mark at all gives ALL.
  std::string marked;
  if (st.markedTop && st.markedBottom)
    marked = viewer::rangeText({st.markedTop, {}}, {st.markedBottom, {}}, 11);
  else if (st.markedTop)
    marked = viewer::rangeText({st.markedTop, {}}, {0, "END"}, 11);
  else if (st.markedBottom)
    marked = viewer::rangeText({0, "TOP"}, {st.markedBottom, {}}, 11);
  else
    marked = "ALL";
  at(42, marked);
  at(54, "\x18\x19\x1A\x1B", viewer::kStatusKeyColour);
  at(58, "-Move");
  at(64, "Esc", viewer::kStatusKeyColour);
  at(67, "-Exit");
  at(73, "F1", viewer::kStatusKeyColour);
  at(75, "-Help");
}

// Where PgDn and Ctrl-PgDn stop: the last line on row 24.
int64_t endTop(const ViewState& st) { return std::max<int64_t>(1, st.linesKnown - kLastScrollOffset); }

// Reads to the end of the file ("*** Reading ***", Esc stops it): true when
// the end is known.
bool readToEnd(ViewState& st) {
  if (st.endKnown) return true;
  openStatusLine();
  SETMESSAGE_(VIEWMSG_(7));
  std::string buffer;
  // No file has line INT64_MAX, so the read indexes to the end and sets endKnown. The one-byte
  // window in buffer is of no interest.
  int16_t r = VIEWREAD__(INT64_MAX, buffer, 1, 1, st.linesKnown, st.endKnown, viewer::escapeStop());
  closeStatusLine();
  if (r == kViewStopped) {
    Mem.Message = std::string(viewer::kReadingStopped);
    return false;
  }
  if (r == kViewError) {
    showError();
    return false;
  }
  return st.endKnown != 0;
}

// The count of lines after the end was drawn from its end: the index reaches
// the end, and the view becomes the numbered one it stands for. `stop` says
// when to pause (a key came); true when counted.
bool countTail(ViewState& st, const viewer::StopCheck& stop, bool& failed) {
  failed = false;
  std::string buffer;
  int16_t r = VIEWREAD__(INT64_MAX, buffer, 1, 1, st.linesKnown, st.endKnown, stop);
  if (r == kViewError) {
    failed = true;
    return false;
  }
  // False with failed still false means the count was only interrupted, and the tail view stays as
  // it is.
  if (r == kViewStopped || !st.endKnown) return false;
  st.tailShown = false;
  st.top = st.requestedTop = endTop(st);
  // The lines drawn are the last lines the index counted; if the file changed
  // meanwhile they may not be: draw again.
  viewer::ViewFile& file = viewer::viewedFile();
  const auto& starts = st.tail.starts;
  const int64_t firstTail = st.linesKnown - static_cast<int64_t>(starts.size()) + 1;
  if (firstTail < 1 || file.lineStart(firstTail) != starts.front() || file.indexedEnd() != st.tail.end) st.top = -2;
  st.tail = {};
  return true;
}

// Waits for the next key; while none comes, counts the lines of an end drawn
// from the end.
int nextKey(ViewState& st) {
  rt::Keyboard& kb = rt::keyboard();
  // The end is seen before the count begins.
  if (st.tailShown) rt::screen().flush();
  // peek leaves the key in the keyboard, so the key that interrupts the count is the one ask
  // returns below.
  while (st.tailShown && kb.peek() == 0) {
    bool failed = false;
    if (countTail(st, [&kb] { return kb.peek() != 0; }, failed)) {
      drawStatus(st);
      break;
    }
    // The uncounted view is given up. requestedTop still names the place shown before Ctrl-PgDn,
    // and top at -2 forces a full redraw there. The 0 returned tells VIEW_ to draw again without
    // handling a key.
    if (failed) {
      showError();
      st.tailShown = false;
      st.tail = {};
      st.top = -2;
      return 0;
    }
  }
  return kb.ask();
}

// A key while the end drawn from the end is still uncounted: the count first.
bool finishCount(ViewState& st) {
  openStatusLine();
  SETMESSAGE_(VIEWMSG_(7));
  bool failed = false;
  const bool counted = countTail(st, viewer::escapeStop(), failed);
  closeStatusLine();
  if (failed) {
    showError();
    st.tailShown = false;
    st.tail = {};
    st.top = -2;
    return false;
  }
  // Esc leaves the end on the screen still uncounted. VIEW_ then drops the key that led here,
  // since its action would need real line numbers.
  if (!counted) Mem.Message = std::string(viewer::kReadingStopped);
  return counted;
}

void ctrlPgDn(ViewState& st) {
  if (!st.endKnown) {
    viewer::ViewFile& file = viewer::viewedFile();
    rt::FileStatus status;
    const auto want = static_cast<size_t>(st.page());
    // Looking back from the end shows the last page of a long report without indexing all of it.
    // Fewer lines than a page means a short file, which is read through and numbered below.
    if (file.findTail(want, st.tail, status) && st.tail.starts.size() == want) {
      st.tailShown = true;
      return;
    }
    if (!status.ok()) {
      status.report();
      showError();
      return;
    }
    if (!readToEnd(st)) return;
  }
  st.requestedTop = endTop(st);
}

// m of the End key: the longest shown line, less one.
int64_t longestShown(ViewState& st) {
  int16_t m = VIEWLEN__(st.top + st.rowLock - 2, st.top + kLastScrollOffset - 1, st.linesKnown, st.endKnown);
  if (m < 0) {
    showError();
    return 0;
  }
  return m;
}

int64_t endLeft(ViewState& st) {
  const int64_t m = longestShown(st);
  // Rounds down to a step of ten that still shows the longest line: m = 132 gives 130 - 69 = 61,
  // which shows columns 61 to 140. With m = 75 the result is 1, as it is for m = 0 after an error.
  return std::max<int64_t>(1, m - m % 10 - 69);
}

void mark(ViewState& st, bool topMark) {
  openStatusLine();
  SETMESSAGE_(VIEWMSG_(topMark ? 9 : 10));
  // The pointer starts on the first of the 23 text rows for the top mark and on the last for the
  // bottom mark.
  int64_t n = topMark ? 1 : 23;
  if (VIEWPOINT_('L', n) == 1) {
    // A frozen row shows the line it showed when frozen.
    int64_t line = n < st.rowLock ? st.frozenTop + n - 1 : st.top + n - 1;
    // Pointing at a blank row below the end marks the last line. In an empty file this gives 0,
    // which the next test keeps from being stored, as 0 means no mark.
    if (st.endKnown) line = std::min(line, st.linesKnown);
    if (line >= 1) {
      (topMark ? st.markedTop : st.markedBottom) = line;
      Mem.Message = VIEWMSG_(topMark ? 11 : 12);
    }
  }
  closeStatusLine();
}

void search(ViewState& st, bool again) {
  if (again && clippedName(st.searchText).empty()) {
    Mem.Message = VIEWMSG_(5);
    return;
  }
  // A new search asks for the text first; a repeated one uses the text kept in st. Both give a
  // line number, 0 or a negative code.
  const int64_t found = again ? VIEWSEARCHA_(st) : VIEWSEARCH_(st);
  if (found == kViewStopped) {
    Mem.Message = std::string(viewer::kSearchStopped);
  } else if (found > 0) {
    // The line found goes to the first scrolling row.
    st.requestedTop = std::max<int64_t>(1, found - (st.rowLock - 1));
    Mem.Message = VIEWMSG_(4);
  } else if (found == 0) {
    // A blank or abandoned entry ends here too, since VIEWSEARCHA_ gives 0 for it. kViewError
    // matches no branch, because its message has already been shown.
    Mem.Message = VIEWMSG_(3);
  }
}

// Folds the plain, shifted, Ctrl and Alt forms of a letter into its capital, so s, S, Ctrl-S and
// Alt-S start the same command. Other keys give 0, which handleKey ignores.
int letterOf(int k) {
  if (k >= 'a' && k <= 'z') return k - 32;
  if (k >= 'A' && k <= 'Z') return k;
  if (k >= key::Ctrl('A') && k <= key::Ctrl('Z')) return k - 512;
  if (k >= key::Alt('A') && k <= key::Alt('Z')) return k - 1024;
  return 0;
}

// Movement keys change only requestedTop and requestedLeft; VIEWSHOW_ compares them with top and
// left and does the drawing. VIEW_ has the lines of a tail view counted before it calls this.
void handleKey(ViewState& st, int k) {
  const int page = st.page();
  switch (k) {
    case key::Up:
      if (st.top > 1) st.requestedTop = st.top - 1;
      return;
    case key::Down: {
      const int64_t next = st.top + kLastScrollOffset + 1;
      if (st.endKnown && next > st.linesKnown) return;
      // Read into lineBuffer because the one-line scroll in VIEWSHOW_ draws row 24 from there
      // without reading again. A line past the end leaves the view where it is.
      if (readShown(st, next, st.lineBuffer, st.left) == 1) st.requestedTop = st.top + 1;
      return;
    }
    case key::PgUp: st.requestedTop = std::max<int64_t>(1, st.top - page); return;
    case key::PgDn:
      if (!st.endKnown) {
        std::string probe;
        // Probes the line that would stand on row 24 one page further on. If it exists the whole
        // page can be turned; if not, the read has found the end and the move is cut to it below.
        if (readShown(st, st.top + page + kLastScrollOffset, probe, st.left) == 1) {
          st.requestedTop = st.top + page;
          return;
        }
        if (!st.endKnown) return;  // a read error, shown
      }
      // Stops with the last line on row 24: with 60 lines, top 30 and a page of 23, the new top is
      // 38 and not 53. The max keeps PgDn from moving up when the view is already beyond that
      // place.
      st.requestedTop = std::max(st.top, std::min(st.top + page, endTop(st)));
      return;
    case key::CtrlPgUp: st.requestedTop = 1; return;
    case key::CtrlPgDn: ctrlPgDn(st); return;
    case key::Home: st.requestedLeft = 1; return;
    case key::End: st.requestedLeft = endLeft(st); return;
    case key::Right:
      // Goes no further right than End would for the lines now shown.
      if (st.requestedLeft + 10 <= endLeft(st)) st.requestedLeft += 10;
      return;
    case key::Left:
      if (st.requestedLeft > 1) st.requestedLeft -= 10;
      return;
    default: break;
  }
  switch (letterOf(k)) {
    case 'S': search(st, false); return;
    case 'A': search(st, true); return;
    case 'R':
    case 'C': {
      const bool rows = letterOf(k) == 'R';
      // A lock must be released before another of the same kind is set; rows and columns are
      // locked independently.
      if ((rows ? st.rowLock : st.columnLock) != 1) {
        PAUSEMSG_(VIEWMSG_(8));
        return;
      }
      int64_t n = 1;
      if (VIEWPOINT_(rows ? 'R' : 'C', n) == 1) {
        if (rows) {
          // Text row n stands on screen row n + 1, so freezing three rows gives rowLock 4, and
          // scrolling begins on screen row 5.
          st.rowLock = static_cast<uint8_t>(n + 1);
          // Remembered because top moves on while the frozen rows do not; mark needs it to name
          // the line in a frozen row.
          st.frozenTop = st.top;
        } else {
          st.columnLock = static_cast<uint8_t>(n + 1);
        }
        VIEWLOCK_(rows ? 'R' : 'C', rows ? st.rowLock : st.columnLock);
      }
      return;
    }
    case 'U': VIEWUNLOCK_(st); return;
    case 'T': mark(st, true); return;
    case 'B': mark(st, false); return;
    case 'P': viewer::printCommand(st); return;
    default: return;
  }
}

}  // namespace

void VIEWSHOW_(ViewState& st) {
  const viewer::ViewFile::HeldLines held(viewer::viewedFile());
  if (st.tailShown) {
    showTail(st);
  } else if (st.top > 0 && st.requestedTop == st.top + 1 && st.requestedLeft == st.left) {
    rt::screen().scroll(st.rowLock + 1, st.columnLock, kLastRow - st.rowLock, st.width(), 1);
    showRow(st, kLastRow, st.lineBuffer);
  } else if (st.top > 0 && st.requestedTop == st.top - 1 && st.requestedLeft == st.left) {
    rt::screen().scroll(st.rowLock + 1, st.columnLock, kLastRow - st.rowLock, st.width(), -1);
    std::string text;
    readShown(st, st.requestedTop + st.rowLock - 1, text, st.requestedLeft);
    showRow(st, st.rowLock + 1, text);
  } else if (st.requestedTop != st.top || st.requestedLeft != st.left) {
    std::string text;
    // i counts text rows and the screen row is i + 1, so with rowLock 1 this fills rows 2 to 24.
    // When neither top nor left changed, no branch is taken and the text stays as it is.
    for (int i = st.rowLock; i <= 23; ++i) {
      const int64_t line = st.requestedTop + i - 1;
      if (st.endKnown && line > st.linesKnown) {
        blankRow(st, i + 1);
        continue;
      }
      if (readShown(st, line, text, st.requestedLeft) == 1)
        showRow(st, i + 1, text);
      else
        blankRow(st, i + 1);
    }
  }
  // A tail view has no line number yet, so top keeps its earlier value until the count is done.
  if (!st.tailShown) {
    st.top = st.requestedTop;
    st.left = st.requestedLeft;
  }
  // A message left by the last key takes precedence. The end is tested before the top, so a file
  // that fits on the screen gets the end message once its end is known.
  if (Mem.Message.empty()) {
    if (st.tailShown || (st.endKnown && st.top + kLastScrollOffset >= st.linesKnown))
      Mem.Message = VIEWMSG_(2);
    else if (st.top == 1)
      Mem.Message = VIEWMSG_(1);
  }
}

// Loops through redraw, message line, status line and one key until the user leaves or a read of
// the tail fails. The window, the clock settings and the device are put back whether or not the
// file could be opened.
void VIEW_(std::string_view fileName) {
  const std::string savedDevice = Mem.Device;
  const uint8_t dateOn = Clock.DateOn, timeOn = Clock.TimeOn, pathOn = Clock.PathOn, memoryOn = Clock.MemoryOn;
  Clock.DateOn = Clock.TimeOn = Clock.PathOn = Clock.MemoryOn = 0;
  rt::Screen& s = rt::screen();
  const int win = s.openWindow(1, 1, 25, 80, viewer::kTextColour);
  s.hideCursor();

  if (!VIEWOPEN__(fileName)) {
    PAUSEMSG_("Cannot open " + clippedName(fileName) + ", Error: " + rt::errorText(), Msg.Justify, 1, 20);
  } else {
    ViewState st;
    Mem.Message.clear();
    for (;;) {
      VIEWSHOW_(st);
      if (st.leave) break;
      s.fill(1, 2, 1, 78, ' ', viewer::kTextColour);
      s.show(1, 2, Mem.Message.substr(0, 78), viewer::kMessageColour);
      // Cleared once shown, so a message lasts for one key and VIEWSHOW_ can set its own next
      // time.
      Mem.Message.clear();
      drawStatus(st);
      s.hideCursor();
      const int k = nextKey(st);
      if (k == 0) continue;
      if (k == key::Esc || k == RejectKey) break;
      if (k == key::F(1)) {
        VIEWHELP_();
        continue;
      }
      // The key waits until the lines are counted, because handleKey works from top. If the count
      // is stopped or fails, the key is discarded.
      if (st.tailShown && !finishCount(st)) continue;
      handleKey(st, k);
      if (st.leave) break;
    }
  }
  // Reached after a failed open as well. It also clears the last error, so the caller cannot learn
  // of the failure from it.
  VIEWCLOSE__();
  s.closeWindow(win);
  Mem.Device = savedDevice;
  Clock.DateOn = dateOn;
  Clock.TimeOn = timeOn;
  Clock.PathOn = pathOn;
  Clock.MemoryOn = memoryOn;
}
