/*
 * Draws the idle-time displays: CLOCK_ turns each switched-on value into text and hands it to
 * showDisplay, which pads, places and colours it. Memory takes an extra step, in which memoryScale
 * fixes the unit and width from the machine's total and clockMemoryText then formats the free
 * figure with them. The settings come from the shared Clock group.
 */
#include "program/clock.h"

#include <unistd.h>

#include <algorithm>

#include "runtime/cp437.h"
#include "runtime/dates.h"
#include "runtime/expr.h"
#include "runtime/picture.h"
#include "runtime/screen.h"
#include "services/globals.h"

namespace zeph {

std::string clockDateText(int64_t dayNumber) {
  static const rt::Picture picture("@d8");
  return picture.format(static_cast<double>(dayNumber));
}

std::string clockTimeText(int64_t timeOfDay) {
  static const rt::Picture picture("@t7");
  return picture.format(static_cast<double>(timeOfDay));
}

std::string clockMemoryText(int64_t bytes, int64_t unit, std::string_view suffix, int digits) {
  // The two limits show a negative amount as 0 and keep a zero unit from dividing by zero.
  const int64_t figure = std::max<int64_t>(0, bytes) / std::max<int64_t>(1, unit);
  std::string number = std::to_string(figure);
  if (static_cast<int>(number.size()) < digits)
    number.insert(0, static_cast<size_t>(digits) - number.size(), ' ');
  return number + rt::clip(suffix);
}

MemoryScale memoryScale(int64_t totalBytes, int64_t unit, std::string_view suffix, int room) {
  MemoryScale s{std::max<int64_t>(1, unit), rt::clip(suffix), 3};
  for (;;) {
    const int64_t total = std::max<int64_t>(0, totalBytes) / s.unit;
    s.digits = std::max(3, static_cast<int>(std::to_string(total).size()));
    const char letter = s.suffix.empty() ? ' ' : s.suffix[0];
    // With 16 GB, unit 1024, "K Free" and room 13, 16777216 needs 8 + 6 = 14 columns, so the next
    // pass tries M: 16384 needs 5 + 6 = 11 and fits. G has no further step and is returned even
    // when too wide, so the loop ends by the third pass.
    if (s.digits + static_cast<int>(s.suffix.size()) <= room || (letter != 'K' && letter != 'M')) return s;
    s.unit *= 1024;
    s.suffix[0] = letter == 'K' ? 'M' : 'G';
  }
}

int64_t totalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 for a value it cannot tell. The cast comes before the multiplication so that
  // the product is worked out in 64 bits.
  return pages > 0 && pageSize > 0 ? static_cast<int64_t>(pages) * pageSize : 0;
}

int clampedColumn(int col, int length) {
  // Ten characters wanted at column 75 would end at 84, so they start at 80 + 1 - 10 = 71. A text
  // wider than the screen would get a column below 1 and starts at 1 instead.
  if (col + length - 1 > rt::kCols) col = rt::kCols + 1 - length;
  return std::max(1, col);
}

}  // namespace zeph

namespace {

void showDisplay(int row, int col, int fore, int back, const std::string& value) {
  rt::Screen& s = rt::screen();
  const std::string text = Clock.PadLeft + value + Clock.PadRight;
  // The colour in force goes back afterwards: the displays are drawn in the
  // middle of another procedure's input, which may have set its own.
  const uint8_t before = s.hue();
  s.setHue(fore, back);
  s.show(row, zeph::clampedColumn(col, static_cast<int>(text.size())), text);
  // The saved byte is taken apart the way setHue wants it: bit 7 travels as 16 added to the
  // foreground. 0x9E becomes foreground 14 + 16 = 30 and background 1.
  s.setHue((before & 0x0F) | ((before & 0x80) ? 16 : 0), (before >> 4) & 0x07);
}

}  // namespace

void CLOCK_() {
  if (Clock.DateOn)
    showDisplay(Clock.DateRow, Clock.DateCol, Clock.DateFore, Clock.DateBack,
                zeph::clockDateText(rt::today()));
  if (Clock.TimeOn)
    showDisplay(Clock.TimeRow, Clock.TimeCol, Clock.TimeFore, Clock.TimeBack,
                zeph::clockTimeText(rt::clockTime()));
  if (Clock.PathOn)
    showDisplay(Clock.PathRow, Clock.PathCol, Clock.PathFore, Clock.PathBack,
                rt::cp437::fromUtf8(rt::currentDirectory()));
  if (Clock.MemoryOn) {
    // Clock.MemoryKind has no counterpart here: the run time has one free-memory figure.
    const int pads = static_cast<int>(Clock.PadLeft.size() + Clock.PadRight.size());
    // The + 1 counts the starting column itself: at column 80 one cell is left, before the pads
    // are taken off.
    const int room = rt::kCols + 1 - Clock.MemoryCol - pads;
    const zeph::MemoryScale scale =
        zeph::memoryScale(zeph::totalMemory(), Clock.MemoryUnit, Clock.MemorySuffix, room);
    showDisplay(Clock.MemoryRow, Clock.MemoryCol, Clock.MemoryFore, Clock.MemoryBack,
                zeph::clockMemoryText(rt::freeMemory(), scale.unit, scale.suffix, scale.digits));
  }
}

void IDLE_() { CLOCK_(); }
