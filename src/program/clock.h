// The idle-time status displays: IDLE_ is the procedure the keyboard runs about
// once every Mem.IdleSeconds while the program waits for a key; it calls CLOCK_,
// which draws each display whose switch is on (Clock.DateOn, TimeOn, PathOn,
// MemoryOn), in that order, at the display's row and column in its colours.
// The current colour is the same afterwards (the default colours while the
// program waits at a menu or a form); with every switch off CLOCK_ draws nothing. Nothing here asks for keys
// or touches the last error: the displays cannot trip an error check.
//
// Each text is Clock.PadLeft + value + Clock.PadRight. The values:
//   date    today through the mm/dd/yy picture
//   time    the 12-hour clock in 7 characters, " 9:05AM" / "10:30PM" (an hour
//           below 10 has a leading blank)
//   path    the process's current directory, read afresh on every run
//   memory  the free-memory figure divided by Clock.MemoryUnit, a whole number,
//           then Clock.MemorySuffix without trailing blanks: "312K Free".
// The memory figure is right-aligned in a fixed number of digits for the whole
// run: three, or as many as this machine's total memory needs in that unit, so
// a shrinking figure never leaves a stale digit behind. It keeps to the room
// from its column to column 80: where the digits in kilobytes do not fit (a
// machine with gigabytes), the figure is given in M, or G, instead of K
// ("23441024K Free" from column 68 would cover the windows' corners; it shows
// "22891M Free"). Any other text that would run past column 80 is moved left
// just enough to stay on the screen.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

void IDLE_();
void CLOCK_();

namespace zeph {

std::string clockDateText(int64_t dayNumber);   // "03/15/26"
std::string clockTimeText(int64_t timeOfDay);   // "10:30PM", " 9:05AM"
// `bytes` divided by `unit` (a unit below 1 counts as 1) right-aligned in `digits`
// columns (more when the figure needs them), then the suffix without trailing blanks.
std::string clockMemoryText(int64_t bytes, int64_t unit, std::string_view suffix, int digits);
// How the memory figure is shown for a whole run on a machine with `totalBytes`
// of memory: starting from `unit` and `suffix`, while the figure's digits (those
// of the total in that unit, at least 3) and the trimmed suffix need more than
// `room` columns and the suffix starts with K or M, the unit grows 1024 times and
// the letter becomes M or G.
struct MemoryScale {
  int64_t unit;
  std::string suffix;
  int digits;
};
MemoryScale memoryScale(int64_t totalBytes, int64_t unit, std::string_view suffix, int room);
// The machine's memory in bytes (0 when the system does not say).
int64_t totalMemory();
// The column a text of `length` characters is shown at, wanting `col`: moved
// left so that it ends by column 80.
int clampedColumn(int col, int length);

}  // namespace zeph
