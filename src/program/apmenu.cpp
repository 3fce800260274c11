#include "program/apmenu.h"

#include <string>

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
screens::WindowLayout mainMenuWindow() {
  screens::WindowLayout w;
  w.row = kMainMenuRow;
  w.col = kMainMenuCol;
  w.rows = kMainMenuRows;
  w.cols = kMainMenuCols;
  w.attr = kBody;
  w.frame = rt::FrameStyle::Double;
  w.rules = {{.row = 3, .col = 1, .cols = kMainMenuCols, .style = rt::FrameStyle::Double},
             {.row = 12, .col = 1, .cols = kMainMenuCols, .style = rt::FrameStyle::Single}};
  w.texts = {
      {2, 2, std::string(kMainMenuCols - 2, ' '), kTitleBar},
      {2, 27, "Vendor Maintenance", kTitleBar},
      {13, 11, "\x1B\x18\x19\x1A", kLegend},
      {13, 27, " Enter To Select", kLegend},
  };
  return w;
}

screens::MenuDesc describeMainMenu() {
  static_assert(kMainMenuRow == (rt::kRows - kMainMenuRows) / 2 + 1);
  static_assert(kMainMenuCol == (rt::kCols - kMainMenuCols) / 2 + 1);
  screens::MenuDesc m;
  m.name = "APMENU";
  m.heading = {.row = 4, .col = 25, .width = 22};
  m.access = &Access.Menu;
  m.window = mainMenuWindow();
  m.help = "APMENU";
  m.items = {
      {" Vendor Update ", 6, 6, "VENDOR"},
      {"Statements/Payments", 6, 26, "REPORTX"},
      {"General Reports", 6, 50, "POINTER1"},
      {"Tax Code Update", 8, 7, "TAXTBLE"},
      {"Net Terms Update", 8, 28, "TERMS"},
      {"Shipping Update", 8, 50, "SHIP"},
      {"Exit", 10, 33, "", kExitText, true},
  };
  return m;
}

}  // namespace

const screens::MenuDesc& mainMenu() {
  static const screens::MenuDesc menu = describeMainMenu();
  return menu;
}

}  // namespace zeph

void APMENU() { screens::runMenu(zeph::mainMenu()); }
