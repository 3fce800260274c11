#include "program/apmenu.h"

#include "runtime/screen.h"
#include "services/globals.h"

namespace zeph {
namespace {

constexpr uint8_t kBody = rt::attr(15, 1);        // white on blue
constexpr uint8_t kTitleBar = rt::attr(15, 4);    // white on red
constexpr uint8_t kExitText = rt::attr(12, 1);    // light red on blue
constexpr uint8_t kLegend = rt::attr(13, 1);      // light magenta on blue

// Rows 3 and 14 are double lines, row 12 a single one, each joined to the frame;
// the title bar on row 2; the arrows and " Enter To Select" on row 13.
void drawMainMenu(int top, int left) {
  rt::Screen& s = rt::screen();
  s.hline(top + 2, left, kMainMenuCols, rt::FrameStyle::Double, kBody);
  s.hline(top + 11, left, kMainMenuCols, rt::FrameStyle::Single, kBody);
  s.fill(top + 1, left + 1, 1, kMainMenuCols - 2, ' ', kTitleBar);
  s.show(top + 1, left + 26, "Vendor Maintenance", kTitleBar);
  s.show(top + 12, left + 10, "\x1B\x18\x19\x1A", kLegend);
  s.show(top + 12, left + 26, " Enter To Select", kLegend);
}

screens::MenuDesc describeMainMenu() {
  static_assert(kMainMenuRow == (rt::kRows - kMainMenuRows) / 2 + 1);
  static_assert(kMainMenuCol == (rt::kCols - kMainMenuCols) / 2 + 1);
  screens::MenuDesc m;
  m.rows = kMainMenuRows;
  m.cols = kMainMenuCols;
  m.attr = kBody;
  m.help = "APMENU";
  m.drawFixed = drawMainMenu;
  m.items = {
      {" Vendor Update ", 6, 6, "VENDOR"},
      {"Statements/Payments", 6, 26, "REPORTX"},
      {"General Reports", 6, 50, "POINTER1"},
      {"Tax Code Update", 8, 7, "TAXTBLE"},
      {"Net Terms Update", 8, 28, "TERMS"},
      {"Shipping Update", 8, 50, "SHIP"},
      {"Exit", 10, 33, "", kExitText, true},
  };
  m.heading = {4, 25, 22};
  m.accessLevel = &Access.Menu;
  return m;
}

}  // namespace

const screens::MenuDesc& mainMenu() {
  static const screens::MenuDesc menu = describeMainMenu();
  return menu;
}

}  // namespace zeph

void APMENU() { screens::runMenu(zeph::mainMenu()); }
