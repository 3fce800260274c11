#include "runtime/terminal_paint.h"

#include <charconv>
#include <cstring>

#include "runtime/cp437.h"

namespace rt {
namespace {

// DOS colour bits are blue 1, green 2, red 4; terminals have red 1, green 2, blue 4.
int terminalColour(int dos) { return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

// Blanks in a row from which erasing them and moving on costs fewer bytes than
// writing them (an erase is 5 bytes, the move after it 6 to 8).
constexpr int kEraseRun = 16;

bool isBlank(uint8_t ch) { return ch == ' ' || ch == 0; }

// ESC [ n ; m final (m < 0: ESC [ n final): the common forms of the move and
// the erase, written here because expanding a terminfo string costs thousands
// of instructions.
void appendCsi(std::string& out, int n, int m, char final) {
  char buf[32] = "\x1b[";  // an int takes at most 11 characters
  char* p = std::to_chars(buf + 2, buf + 14, n).ptr;
  if (m >= 0) {
    *p++ = ';';
    p = std::to_chars(p, p + 11, m).ptr;
  }
  *p++ = final;
  out.append(buf, static_cast<size_t>(p - buf));
}

// How many unchanged cells may be written again to reach the next change,
// rather than moving the cursor there (a move is 6 to 8 bytes).
constexpr int kRewriteGap = 4;

}  // namespace

TerminalPaint::TerminalPaint(const TerminalCaps& caps)
    : caps_(caps),
      ansiMoves_(caps.cup == "\x1b[%i%p1%d;%p2%dH"),
      ansiErase_(caps.ech == "\x1b[%p1%dX"),
      erasesBlanks_(caps.erasesInColour && !caps.ech.empty() && caps.colours > 0) {
  for (size_t b = 0; b < 256; ++b)
    glyphLength_[b] = static_cast<uint8_t>(cp437::encodeUtf8(cp437::screenChar(static_cast<uint8_t>(b)), glyphs_[b].data()));
}

TerminalPaint::Pen TerminalPaint::penFor(uint8_t attr) const {
  const int fore = attr & 0x0F, back = (attr >> 4) & 0x07;
  Pen p;
  if (attr & 0x80) p.modes |= kBlink;
  if (caps_.colours > 0) {
    int f = terminalColour(fore & 7);
    if (fore & 8) {
      if (caps_.colours >= 16) f += 8;
      else p.modes |= kBold;
    }
    p.foreground = caps_.foreground(f);
    p.background = caps_.background(terminalColour(back));
  } else {
    if (fore & 8) p.modes |= kBold;
    if (back == 7 || (fore == 0 && back != 0)) p.modes |= kReverse;
  }
  return p;
}

void TerminalPaint::setSize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  forget();
}

void TerminalPaint::forget() {
  row_ = col_ = -1;
  pen_ = -1;
}

void TerminalPaint::moveTo(int row, int col, std::string& out) {
  if (ansiMoves_) appendCsi(out, row + 1, col + 1, 'H');
  else out += caps_.moveTo(row, col);
  row_ = row;
  col_ = col;
}

void TerminalPaint::appendErase(int n, std::string& out) {
  if (ansiErase_) appendCsi(out, n, -1, 'X');
  else out += caps_.erase(n);
}

void TerminalPaint::plain(std::string& out) {
  out += caps_.sgr0;
  pen_ = -1;
}

const TerminalPaint::Pen& TerminalPaint::pen(uint8_t attr) {
  uint16_t& slot = penSlot_[attr];
  if (slot == 0) {
    pens_.push_back(penFor(attr));
    slot = static_cast<uint16_t>(pens_.size());
  }
  return pens_[slot - 1u];
}

void TerminalPaint::usePen(uint8_t attr, std::string& out) {
  if (pen_ == attr) return;
  const Pen& to = pen(attr);
  auto modes = [&](uint8_t m) {
    if (m & kBold) out += caps_.bold;
    if (m & kBlink) out += caps_.blink;
    if (m & kReverse) out += caps_.reverse;
  };
  if (pen_ < 0 || (pen(static_cast<uint8_t>(pen_)).modes & ~to.modes)) {
    // A mode cannot be switched off on its own: everything off, then the new pen.
    out += caps_.sgr0;
    modes(to.modes);
    out += to.foreground;
    out += to.background;
  } else {
    const Pen& from = pen(static_cast<uint8_t>(pen_));
    modes(static_cast<uint8_t>(to.modes & ~from.modes));
    if (to.foreground != from.foreground) out += to.foreground;
    if (to.background != from.background) out += to.background;
  }
  pen_ = attr;
}

void TerminalPaint::glyph(const Cell& c, std::string& out) {
  out.append(glyphs_[c.ch].data(), glyphLength_[c.ch]);
}

void TerminalPaint::draw(const Cell* screen, int row, int col, int n, std::string& out) {
  const Cell* line = screen + row * kCols;
  int end = col + n;
  const bool corner = row == rows_ - 1 && end == cols_ && caps_.autoMargin && !caps_.eatsNewline;
  if (corner) --end;
  for (int c = col; c < end;) {
    if (row_ != row || col_ != c) {
      bool rewrite = row_ == row && col_ >= 0 && col_ < c && c - col_ <= kRewriteGap;
      for (int k = col_; rewrite && k < c; ++k) rewrite = line[k].attr == pen_ && line[k].ch < 0x80;
      if (rewrite)
        for (int k = col_; k < c; ++k) glyph(line[k], out);
      else
        moveTo(row, c, out);
      col_ = c;
    }
    // The cells from here on in one pen go out in one append; a long run of
    // blanks in it is erased instead, where erasing takes the pen's colour.
    const uint8_t pen = line[c].attr;
    usePen(pen, out);
    const bool erases = erasesBlanks_ && !(this->pen(pen).modes & kReverse);
    char text[kCols * 4 + 4];
    size_t length = 0;
    int k = c, blanks = 0;
    for (; k < end && line[k].attr == pen; ++k) {
      blanks = isBlank(line[k].ch) ? blanks + 1 : 0;
      if (erases && blanks == kEraseRun) {
        length -= kEraseRun - 1;  // the blanks so far were each one byte
        break;
      }
      std::memcpy(text + length, glyphs_[line[k].ch].data(), 4);
      length += glyphLength_[line[k].ch];
    }
    out.append(text, length);
    if (erases && blanks == kEraseRun) {
      const int from = k - (kEraseRun - 1);
      int to = k;
      while (to < end && line[to].attr == pen && isBlank(line[to].ch)) ++to;
      appendErase(to - from, out);
      c = to;
      col_ = from;  // erasing leaves the cursor where it was
      continue;
    }
    c = col_ = k;
    if (col_ >= cols_) row_ = col_ = -1;  // at the margin the cursor's place depends on the type
  }
  if (corner) lastCell(screen, row, out);
}

void TerminalPaint::lastCell(const Cell* screen, int row, std::string& out) {
  // Writing here would scroll the terminal: the character goes one column to the
  // left and is pushed into place by inserting its neighbour before it.
  const Cell* line = screen + row * kCols;
  const Cell& last = line[cols_ - 1];
  const Cell& before = line[cols_ - 2];
  std::string beforeGlyph;
  glyph(before, beforeGlyph);
  const std::string insert = caps_.insertOne(beforeGlyph);
  if (insert.empty()) return;
  moveTo(row, cols_ - 2, out);
  usePen(last.attr, out);
  glyph(last, out);
  moveTo(row, cols_ - 2, out);
  usePen(before.attr, out);
  out += insert;
  row_ = col_ = -1;
}

}  // namespace rt
