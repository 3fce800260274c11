#include "runtime/terminal_screen.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include "runtime/cp437.h"
#include "runtime/terminal_restore.h"

namespace rt {

struct TerminalScreen::Curses {
  SCREEN* screen = nullptr;
};

namespace {

// DOS colour bits are blue 1, green 2, red 4; curses has red 1, green 2, blue 4.
short cursesColour(int dos) {
  return static_cast<short>(((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2));
}

std::string terminfoString(const char* cap) {
  char* s = tigetstr(const_cast<char*>(cap));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

}  // namespace

std::unique_ptr<TerminalScreen> TerminalScreen::start(FILE* out, FILE* in, const char* term,
                                                      std::string* why) {
  std::unique_ptr<TerminalScreen> ts(new TerminalScreen);
  ts->curses_ = std::make_unique<Curses>();
  ts->out_ = out;
  use_env(TRUE);
  use_tioctl(TRUE);  // the window's real size, not a stale LINES/COLUMNS
  SCREEN* s = newterm(term, out, in);
  if (s == nullptr) {
    if (why) *why = std::string("cannot use terminal type ") + (term ? term : "$TERM");
    ts->ended_ = true;
    return nullptr;
  }
  set_term(s);
  // A terminal that cannot place the cursor (TERM=dumb, an editor's shell
  // window) would get the screen as one long run of text: refuse it plainly.
  if (terminfoString("cup").empty()) {
    endwin();
    delscreen(s);
    if (why)
      *why = std::string("terminal type ") + (term ? term : "$TERM") +
             " cannot place the cursor; a full-screen terminal is needed";
    ts->ended_ = true;
    return nullptr;
  }
  ts->curses_->screen = s;
  noecho();
  nonl();
  typeahead(-1);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  ts->colour_ = has_colors();
  if (ts->colour_) {
    start_color();
    use_default_colors();  // pair 0 (never used for cells) is the terminal's own: cheaper resets
    ts->sixteen_ = COLORS >= 16;
  }
  ts->pairs_.assign(16 * 8, 0);
  ts->model_.assign(kRows * kCols, Cell{});
  ts->drawn_ = ts->model_;
  ts->rows_ = LINES;
  ts->cols_ = COLS;
  ts->tooSmall_ = ts->rows_ < kRows || ts->cols_ < kCols;
  curs_set(0);
  ts->shownCursor_ = 0;
  // Until the first endwin() the curses library flushes its output after every
  // cursor move of an update (it takes such moves for a bare terminfo program's),
  // so a full screen would go out in dozens of small writes. Ending curses once,
  // before anything is drawn, puts it in its running state: the first update
  // resumes the program's modes and every later update goes out in one write.
  endwin();
  if (ts->tooSmall_) {
    ts->showTooSmall();
  } else {
    // Out now, so that the alternate screen is up before the keyboard's modes are
    // sent (kitty keeps them per screen) and the terminal is blank from the start.
    wnoutrefresh(stdscr);
    doupdate();
  }
  return ts;
}

TerminalScreen::~TerminalScreen() {
  // When this is the program's terminal, the whole terminal is given back now,
  // while this object can still end curses.
  term::restore();
  end();
  if (curses_ && curses_->screen) delscreen(curses_->screen);
}

void TerminalScreen::end() {
  if (ended_) return;
  ended_ = true;
  set_term(curses_->screen);
  endwin();
}

void TerminalScreen::rememberModes() {
  if (ended_) return;
  set_term(curses_->screen);
  def_prog_mode();
}

std::string TerminalScreen::undoBytes() const {
  if (ended_) return {};
  set_term(curses_->screen);
  return terminfoString("sgr0") + terminfoString("cnorm") + terminfoString("rmcup");
}

short TerminalScreen::pairFor(int fore, int back) {
  short& p = pairs_[static_cast<size_t>(fore * 8 + back)];
  if (p == 0 && nextPair_ < COLOR_PAIRS) {
    p = nextPair_++;
    init_pair(p, static_cast<short>(fore), static_cast<short>(back));
  }
  return p;
}

void TerminalScreen::toCurses(const Cell& c, void* out) {
  const int fore = c.attr & 0x0F, back = (c.attr >> 4) & 0x07;
  attr_t attrs = (c.attr & 0x80) ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (colour_) {
    short f = cursesColour(fore & 7);
    if (fore & 8) {
      if (sixteen_) f = static_cast<short>(f + 8);
      else attrs |= A_BOLD;
    }
    pair = pairFor(f, cursesColour(back));
  } else {
    // Without colours only light-on-dark against dark-on-light survives: cells
    // on a light grey ground and black text on a coloured one (the menu bar, the
    // status line) are reversed, the white-on-blue body around them is not, so
    // the bar still stands out. Bright text is bold.
    if (fore & 8) attrs |= A_BOLD;
    if (back == 7 || (fore == 0 && back != 0)) attrs |= A_REVERSE;
  }
  wchar_t text[2] = {static_cast<wchar_t>(cp437::screenChar(c.ch)), 0};
  setcchar(static_cast<cchar_t*>(out), text, attrs, pair, nullptr);
}

void TerminalScreen::placeCursor(int row, int col) {
  const int want = row > 0 ? 1 : 0;
  if (want != shownCursor_) {
    curs_set(want);
    shownCursor_ = want;
  }
  if (want) wmove(stdscr, row - 1, col - 1);
}

void TerminalScreen::present(const std::vector<Cell>& cells, int cursorRow, int cursorCol) {
  if (ended_) return;
  set_term(curses_->screen);
  if (cells.size() == model_.size()) model_ = cells;
  cursorRow_ = cursorRow;
  cursorCol_ = cursorCol;
  if (tooSmall_) return;  // the message stays until the terminal is large enough

  // Each run of changed cells of a row goes to curses in one call that stores
  // the cells as they are (no cursor movement, wrapping or control handling:
  // the cells are ready to show), which also draws the bottom-right cell.
  cchar_t run[kCols];
  for (int row = 0; row < kRows; ++row) {
    int col = 0;
    while (col < kCols) {
      const size_t first = static_cast<size_t>(row * kCols + col);
      if (drawnValid_ && model_[first] == drawn_[first]) {
        ++col;
        continue;
      }
      const int from = col;
      int n = 0;
      for (; col < kCols; ++col) {
        const size_t k = static_cast<size_t>(row * kCols + col);
        if (drawnValid_ && model_[k] == drawn_[k]) break;
        toCurses(model_[k], &run[n++]);
        drawn_[k] = model_[k];
      }
      mvwadd_wchnstr(stdscr, row, from, run, n);
    }
  }
  drawnValid_ = true;
  placeCursor(cursorRow_, cursorCol_);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalScreen::beep() {
  if (ended_) return;
  set_term(curses_->screen);
  ::beep();
}

void TerminalScreen::showTooSmall() {
  werase(stdscr);
  curs_set(0);
  shownCursor_ = 0;
  char text[100];
  snprintf(text, sizeof text, "ZEPH needs a terminal of at least %dx%d; this one is %dx%d.", kCols,
           kRows, cols_, rows_);
  // Two lines, so that a narrow terminal does not break the sentence mid-word.
  mvwaddstr(stdscr, 0, 0, text);
  mvwaddstr(stdscr, rows_ > 1 ? 1 : 0, 0, "Enlarge it to go on (keys are ignored until then).");
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalScreen::resized() {
  if (ended_) return;
  set_term(curses_->screen);
  struct winsize ws {};
  if (ioctl(fileno(out_), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resize_term(ws.ws_row, ws.ws_col);
  rows_ = LINES;
  cols_ = COLS;
  tooSmall_ = rows_ < kRows || cols_ < kCols;
  werase(stdscr);
  clearok(curscr, TRUE);
  drawnValid_ = false;
  if (tooSmall_) {
    showTooSmall();
    return;
  }
  present(model_, cursorRow_, cursorCol_);
}

}  // namespace rt
