// APMENU, the main menu: a 14x71 window centred on the screen, white on blue,
// with the title "Vendor Maintenance" on a red bar, the CONTROL file's heading
// centred under it, and seven choices. Each choice calls the procedure of that
// name (services/procedures.h: VENDOR, REPORTX, POINTER1, TAXTBLE, TERMS, SHIP) and comes
// back to the menu with the bar on the same choice; Exit, or Esc, leaves the
// menu and so the program. The cycle is the one every menu runs
// (screens/menu.h); help topic "APMENU".
#pragma once
#include "screens/menu.h"

void APMENU();

namespace zeph {

// The main menu as runMenu takes it.
const screens::MenuDesc& mainMenu();

// The window's place: centred on the 80x25 screen.
constexpr int kMainMenuRow = 6, kMainMenuCol = 5, kMainMenuRows = 14, kMainMenuCols = 71;

}  // namespace zeph
