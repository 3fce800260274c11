// APMENU, the main menu: a 14x71 window centred on the screen with the title
// "Vendor Maintenance", the CONTROL file's heading centred under it, and seven
// choices. Each choice calls the procedure of that name (procedures.h) and
// comes back to the menu with the bar on the same choice; a choice whose
// procedure this build does not have says "<choice> is not available yet" on
// the status line and comes back. Exit, or the reject key (Esc), leaves the
// menu; CONTROL is opened on entry and closed on the way out.
//
// The menu's fields in order: 1 and 2 invisible (the leaving point: Esc there
// leaves), 3 the choices. The keys follow the menu cycle of the program's other
// menus: the arrows, Home/End, Tab and Shift-Tab move the bar, Enter or F10 runs
// the choice under it, F1 shows help (topic "APMENU"), Esc leaves. Other keys
// that end the menu field (function and control keys) do nothing here.
#pragma once
#include <array>
#include <string_view>

void APMENU();

namespace zeph {

struct MenuChoice {
  std::string_view text;        // as shown, blanks included
  int row, col;                 // inside the window
  std::string_view procedure;   // "" for Exit
};

// The main menu's choices, in order (choice 7 is Exit).
extern const std::array<MenuChoice, 7> kMainMenuChoices;

// The window's place: centred on the 80x25 screen.
constexpr int kMainMenuRow = 6, kMainMenuCol = 5, kMainMenuRows = 14, kMainMenuCols = 71;

}  // namespace zeph
