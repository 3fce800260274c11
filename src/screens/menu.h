// The menu engine: the one cycle every menu of the program runs (the main
// menu, the transactions menu, the report choices). A menu is a MenuDesc —
// its window, what is drawn in it, its choices and the procedure behind each —
// handed to runMenu, which carries out the cycle:
//
//  - Fields in order: 1 and 2 invisible (the leaving point: Esc there leaves),
//    3 the choices. The bar is moved by the menu field itself (arrows,
//    Home/End, Tab, Shift-Tab, first letters); MENUALERT_ alerts the other
//    function and control keys while the bar waits, FORMALERT_ while the
//    leaving points are next; HOTSTOP_ before every step.
//  - RejectKey (Esc after start-up) leaves when Menu.RejectLeaves is set.
//    Enter, or AcceptKey (F10) unless Menu.AcceptLeaves (then it leaves with
//    Mem.Action 0), runs the choice under the bar. Other alerted keys do
//    nothing: the bar stays where it is.
//  - A choice calls its procedure by name (services/procedures.h). One this build does
//    not have says "<choice> is not available yet" on the status line and comes
//    back. A choice with `leaves` set (Exit) leaves the menu.
//  - Menu.AfterChoice: 0 keeps the window up while the choice runs (its windows
//    open over the menu); otherwise the window closes first, and afterwards > 0
//    leaves the menu, < 0 opens it again. The bar stays on the choice just run,
//    and the key that ended the choice's procedure does not count on the menu.
//  - Mem.Action is the saved request on every cycle: 0 with Menu.ClearAction,
//    else what it was when the menu started. Mem.Advance as the screens use it.
//  - A menu with a heading opens CONTROL on entry (OPEN_), shows CON.HEADING
//    centred at its place Form.MessageRepeat times per cycle, and closes CONTROL
//    on the way out (CLOSE_). The access check (CHKPASS_ with the menu's level)
//    refused returns at once, without the menu.
// The menu settings (Menu, Form) are copied when the menu starts.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace screens {

struct MenuItem {
  std::string_view text;        // as shown, blanks included
  int row = 0, col = 0;         // inside the window
  std::string_view procedure;   // called by name; "" with `leaves`
  int attr = -1;                // colour off the bar; -1 the window's
  bool leaves = false;          // Exit: leave the menu
};

struct MenuHeading {
  int row = 0, col = 0, width = 0;   // inside the window; 0 width: no heading (CONTROL not read)
};

struct MenuDesc {
  int rows = 0, cols = 0;       // the window, centred on the screen
  uint8_t attr = 0x07;          // its colour
  std::string help;             // help id of the screen and of the choices
  // Draws what is fixed in the window (frame lines, title, legend) when it
  // opens: given the window's top-left screen row and column.
  std::function<void(int top, int left)> drawFixed;
  std::vector<MenuItem> items;
  MenuHeading heading;
  const uint8_t* accessLevel = nullptr;   // the level CHKPASS_ checks (nullptr: 0)
};

void runMenu(const MenuDesc& menu);

// Where a menu of this size sits: centred on the 80x25 screen.
int menuTop(int rows);
int menuLeft(int cols);

}  // namespace screens
