#include "services/messages.h"

#include <vector>

#include "runtime/accept.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "services/justify.h"
#include "services/prompts.h"

namespace {
constexpr int kStatusRow = 25;
constexpr uint8_t kStatusAttr = rt::attr(0, 7);  // black on light grey
std::vector<int> g_statusWindows;                // open status windows, latest last
}  // namespace

void openStatusLine() {
  g_statusWindows.push_back(rt::screen().openWindow(kStatusRow, 1, 1, rt::kCols, kStatusAttr));
}

void closeStatusLine() {
  if (g_statusWindows.empty()) return;
  rt::screen().closeWindow(g_statusWindows.back());
  g_statusWindows.pop_back();
}

bool statusLineOpen() { return !g_statusWindows.empty(); }

void SETMESSAGE_(std::string_view message, std::string_view justify, uint8_t beep, uint8_t fore,
                 uint8_t back) {
  rt::Screen& s = rt::screen();
  s.show(kStatusRow, 1, justifyText(message, justify, rt::kCols), rt::attrFromColours(fore, back));
  if (beep == 1) s.beep();
  // Progress messages come during long work, with no wait for a key to show
  // them: send them to the terminal now.
  s.flush();
}

void PAUSEMSG_(std::string_view message, std::string_view justify, uint8_t beep, uint8_t fore,
               uint8_t back) {
  // The displays come back however the wait ends.
  struct DisplaysOff {
    uint8_t date = Clock.DateOn, time = Clock.TimeOn, path = Clock.PathOn, memory = Clock.MemoryOn;
    DisplaysOff() { Clock.DateOn = Clock.TimeOn = Clock.PathOn = Clock.MemoryOn = 0; }
    ~DisplaysOff() {
      Clock.DateOn = date;
      Clock.TimeOn = time;
      Clock.PathOn = path;
      Clock.MemoryOn = memory;
    }
  } off;
  openStatusLine();
  SETMESSAGE_(message, justify, beep, fore, back);
  rt::setKeycode(rt::keyboard().ask());
  closeStatusLine();
}

void NORECS() { PAUSEMSG_(Texts::NoRecordsAvailable); }
