#include "runtime/terminal_screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "runtime/terminal_restore.h"

namespace rt {

std::unique_ptr<TerminalScreen> TerminalScreen::start(FILE* out, const char* term, std::string* why,
                                                      bool holdSetUp) {
  std::fflush(out);  // anything the stream holds goes before the screen
  const int fd = fileno(out);
  std::optional<TerminalCaps> caps = TerminalCaps::load(term, fd, why);
  if (!caps) return nullptr;
  std::unique_ptr<TerminalScreen> ts(new TerminalScreen(std::move(*caps)));
  ts->fd_ = fd;
  ts->model_.assign(kRows * kCols, Cell{});
  ts->drawn_ = ts->model_;
  ts->readSize();
  // Out before the keyboard's modes (kitty keeps them per screen), now or with
  // them in sendWith(), so that the terminal is blank from the start.
  ts->pending_.reserve(8192);  // a whole screen's bytes, so that a present never grows it
  ts->pending_ = ts->startBytes();
  if (ts->tooSmall_) ts->showTooSmall();
  if (!holdSetUp) ts->send();
  return ts;
}

void TerminalScreen::sendWith(std::string_view bytes) {
  pending_ += bytes;
  send();
}

TerminalScreen::~TerminalScreen() {
  // When this is the program's terminal, the whole terminal is given back now.
  term::restore();
  end();
}

void TerminalScreen::readSize() {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  } else {
    rows_ = caps_.lines > 0 ? caps_.lines : kRows;
    cols_ = caps_.columns > 0 ? caps_.columns : kCols;
  }
  tooSmall_ = rows_ < kRows || cols_ < kCols;
  paint_.setSize(rows_, cols_);
}

void TerminalScreen::send() {
  // When the terminal is gone, what it would have shown is lost with it.
  (void)term::writeAll(fd_, pending_.data(), pending_.size());
  pending_.clear();
}

void TerminalScreen::end() {
  if (ended_) return;
  pending_ = undoBytes();
  send();
  ended_ = true;
}

std::string TerminalScreen::startBytes() const {
  return caps_.enterScreen + caps_.sgr0 + caps_.clear + caps_.hideCursor;
}

std::string TerminalScreen::undoBytes() const {
  // Without an alternate screen the shell goes on below the program's last line.
  std::string b = caps_.sgr0;
  if (caps_.leaveScreen.empty()) b += caps_.moveTo(rows_ - 1, 0);
  return b + caps_.showCursor + caps_.leaveScreen;
}

void TerminalScreen::placeCursor(int row, int col) {
  const bool want = row > 0;
  if (want != cursorShown_) {
    pending_ += want ? caps_.showCursor : caps_.hideCursor;
    cursorShown_ = want;
  }
  if (want) paint_.moveTo(row - 1, col - 1, pending_);
}

void TerminalScreen::present(const std::vector<Cell>& cells, int cursorRow, int cursorCol) {
  if (ended_) return;
  if (cells.size() == model_.size()) model_ = cells;
  cursorRow_ = cursorRow;
  cursorCol_ = cursorCol;
  if (tooSmall_) return;  // the message stays until the terminal is large enough

  for (int row = 0; row < kRows; ++row) {
    const size_t first = static_cast<size_t>(row * kCols);
    const Cell* now = &model_[first];
    const Cell* shown = &drawn_[first];
    if (!drawnValid_) {
      paint_.draw(model_.data(), row, 0, kCols, pending_);
      continue;
    }
    if (std::memcmp(now, shown, sizeof(Cell) * kCols) == 0) continue;
    for (int col = 0; col < kCols;) {
      if (now[col] == shown[col]) {
        ++col;
        continue;
      }
      const int from = col;
      while (col < kCols && !(now[col] == shown[col])) ++col;
      paint_.draw(model_.data(), row, from, col - from, pending_);
    }
  }
  drawn_ = model_;
  drawnValid_ = true;
  placeCursor(cursorRow_, cursorCol_);
  send();
}

void TerminalScreen::beep() {
  if (ended_) return;
  pending_ += caps_.bell.empty() ? std::string("\a") : caps_.bell;
  send();
}

void TerminalScreen::clearTerminal() {
  paint_.plain(pending_);
  pending_ += caps_.clear + caps_.hideCursor;
  cursorShown_ = false;
  paint_.forget();
}

void TerminalScreen::showTooSmall() {
  clearTerminal();
  char text[100];
  snprintf(text, sizeof text, "ZEPH needs a terminal of at least %dx%d; this one is %dx%d.", kCols,
           kRows, cols_, rows_);
  // Two lines, so that a narrow terminal does not break the sentence mid-word.
  paint_.moveTo(0, 0, pending_);
  pending_ += text;
  paint_.moveTo(rows_ > 1 ? 1 : 0, 0, pending_);
  pending_ += "Enlarge it to go on (keys are ignored until then).";
  paint_.forget();
}

void TerminalScreen::resized() {
  if (ended_) return;
  readSize();
  drawnValid_ = false;
  if (tooSmall_) {
    showTooSmall();
    send();
    return;
  }
  clearTerminal();
  present(model_, cursorRow_, cursorCol_);
}

}  // namespace rt
