// Bytes the terminal receives for typical screen changes, through the real
// terminal backend into a pseudo-terminal (TERM=xterm-256color):
//   first_paint   a main-menu-like screen from nothing (14x71 double-framed window,
//                 seven choices, a highlight bar)
//   bar_move      the 20-column highlight bar moved down one choice (target <= 120
//                 bytes: never a repaint)
//   prompt_open / prompt_close   a small yes/no window opened by the bar and closed
// Prints `bytes NAME VALUE`, and `ratio NAME VALUE` against the targets and against
// a full repaint of the same screen (the peer: what a naive redraw would cost).
// The scenario is one function per step below; swap in the real menu when it exists.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "runtime/screen.h"
#include "runtime/terminal.h"
#include "runtime/terminal_screen.h"
#include "support/pty.h"

namespace {

using rt::attr;
using rt::FrameStyle;
using rt::Screen;

constexpr int kTop = 6, kLeft = 5;          // where the menu window sits
constexpr int kChoiceRow = 4, kChoiceCol = 26, kBarWidth = 20;
const uint8_t kWindow = attr(15, 1), kBar = attr(0, 3), kTitle = attr(14, 1);
const char* const kChoices[] = {"Vendors", "Tax Codes", "Payment Terms", "Ship Codes",
                                "Statements/Payments", "Reports", "Exit"};

void choice(Screen& s, int i, bool highlighted) {
  std::string text = std::string(" ") + kChoices[i];
  text.resize(kBarWidth, ' ');
  s.show(kTop + kChoiceRow - 1 + i, kLeft + kChoiceCol - 1, text, highlighted ? kBar : kWindow);
}

void paintMenu(Screen& s) {
  s.setHue(7, 0);
  s.blank(1, 1, rt::kRows, rt::kCols);
  s.setHueDefault();
  s.openWindow(kTop, kLeft, 14, 71, kWindow, FrameStyle::Double);
  s.hline(kTop + 2, kLeft, 71, FrameStyle::Double, kWindow);
  s.hline(kTop + 11, kLeft, 71, FrameStyle::Single, kWindow);
  s.show(kTop + 1, kLeft + 25, "A C C O U N T S   P A Y A B L E", kTitle);
  s.show(kTop + 12, kLeft + 20, "Demo Company of Springfield, Inc.", kWindow);
  for (int i = 0; i < 7; ++i) choice(s, i, i == 0);
  s.hideCursor();
}

struct Step {
  const char* name;
  std::function<void(Screen&)> change;
};

int prompt = 0;
const std::vector<Step> kSteps{
    {"first_paint", paintMenu},
    {"bar_move", [](Screen& s) { choice(s, 0, false); choice(s, 1, true); }},
    {"prompt_open",
     [](Screen& s) {
       s.setLastFieldPosition(kTop + kChoiceRow, kLeft + kChoiceCol - 1, kBarWidth);
       prompt = s.openWindow(0, 0, 5, 36, attr(0, 7), FrameStyle::Double);
       const Screen::Rect r = s.windowRect(prompt);
       s.show(r.row + 1, r.col + 3, "Do you want to leave ZEPH?", attr(0, 7));
       s.show(r.row + 2, r.col + 10, " Yes ", attr(15, 4));
       s.show(r.row + 2, r.col + 20, " No ", attr(0, 7));
     }},
    {"prompt_close", [](Screen& s) { s.closeWindow(prompt); }},
};

}  // namespace

int main() {
  Pty pty;
  std::string why;
  auto backend = rt::TerminalScreen::start(pty.slaveOut(), "xterm-256color", &why);
  if (!pty.ok() || !backend) {
    std::fprintf(stderr, "cannot start the terminal backend: %s\n", why.c_str());
    return 1;
  }
  rt::TerminalScreen* terminal = backend.get();
  Screen screen(std::move(backend));
  pty.drain();  // the screen's own start-up

  size_t bytes[4] = {};
  for (size_t i = 0; i < kSteps.size(); ++i) {
    kSteps[i].change(screen);
    screen.flush();
    bytes[i] = pty.drain().size();
    std::printf("bytes %s %zu\n", kSteps[i].name, bytes[i]);
  }
  // The peer: the same screen sent again from scratch.
  terminal->resized();
  const size_t repaint = pty.drain().size();
  std::printf("bytes full_repaint %zu\n", repaint);
  std::printf("ratio bar_move_to_target %.3f\n", static_cast<double>(bytes[1]) / 120.0);
  std::printf("ratio bar_move_to_full_repaint %.3f\n",
              static_cast<double>(bytes[1]) / static_cast<double>(repaint));
  std::printf("ratio prompt_open_close_to_full_repaint %.3f\n",
              static_cast<double>(bytes[2] + bytes[3]) / static_cast<double>(repaint));
  return 0;
}
