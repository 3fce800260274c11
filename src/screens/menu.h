// The menu engine: the one cycle every menu of the program runs (the main
// menu, the transactions menu, the report choices). A menu is a MenuDesc — its
// window, what is drawn in it, its choices and the procedure behind each —
// handed to runMenu, which carries out the cycle:
//
//  - Fields in order: 1 and 2 invisible (the leaving point: Esc there leaves),
//    3 the choices. The field-by-field Esc (256, the keypad "*") on the choices
//    takes the cursor back to the leaving point, which waits for a key there:
//    Esc again leaves, any other key goes back to the choices. The bar is moved by the menu field itself (arrows,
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
//  - The skeleton of procedure.h: the files opened in order (CONTROL after
//    them when the menu shows the heading), the access check once they are
//    open, the hooks below; the menu makes no checked file operation, so it has
//    no location strings.
// The menu settings (Menu, Form) are copied when the menu starts.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/accept.h"
#include "screens/procedure.h"
#include "screens/window_layout.h"

namespace screens {

class MenuRun;

struct MenuItem {
  std::string_view text;        // as shown, blanks included
  int row = 0, col = 0;         // inside the window
  std::string_view procedure;   // called by name; "" with `leaves`
  int attr = -1;                // colour off the bar; -1 the window's
  bool leaves = false;          // Exit: leave the menu
};

struct MenuDesc {
  // ---- the skeleton (procedure.h)
  std::string_view name{};
  std::vector<FileUse> files{};
  HeadingDef heading{};                  // row 0: none (CONTROL is not opened)
  const uint8_t* access = nullptr;       // the level CHKPASS_ checks (nullptr: 0)

  // ---- the screen: the window and what is fixed in it (frame lines, title,
  // legend); a window with row 0 is centred on the screen.
  WindowLayout window{};
  std::string help{};                    // help id of the screen and of the choices
  std::vector<MenuItem> items{};

  // ---- hooks (procedure.h), each given the running menu
  // First of all: no file, no window. Leave: return at once; Done: with Mem.Action 0.
  std::function<Change()> onEntry{};
  // The files open, the heading read, the window drawn and the access check
  // passed, before the first cycle. Leave/Done: leave before the first key.
  std::function<Change(MenuRun&)> afterOpen{};
  // Every cycle, before the heading is drawn and ACCEPT waits. Redraw/Refill:
  // the window's fixed drawing, the heading and the choices are drawn again;
  // Leave/Done leave.
  std::function<Change(MenuRun&)> refresh{};
  // Last: the window closed, the files still open.
  std::function<void(MenuRun&)> onLeave{};
};

// What the hooks of a menu may see and do.
class MenuRun {
 public:
  virtual ~MenuRun() = default;
  virtual rt::ScreenForm& screen() = 0;   // fields 1 and 2 the leaving points, 3 the choices
  virtual int choice() const = 0;         // the item under the bar (1-based)
};

void runMenu(const MenuDesc& menu);

// Where a menu of this size sits: centred on the 80x25 screen.
int menuTop(int rows);
int menuLeft(int cols);

}  // namespace screens
