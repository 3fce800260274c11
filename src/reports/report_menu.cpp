// REPORT (ZEPH02): the report choices menu, a description for the menu engine.
// No heading and no Exit choice: Esc leaves it.
#include <string>

#include "reports/vendor_reports.h"
#include "runtime/screen.h"
#include "screens/menu.h"
#include "services/globals.h"

namespace reports {
namespace {

constexpr uint8_t kBody = rt::attr(15, 1);       // white on blue
constexpr uint8_t kTitleBar = rt::attr(15, 4);   // white on red
constexpr int kRows = 12, kCols = 25;

screens::MenuDesc describe() {
  screens::MenuDesc m;
  m.name = "REPORT";
  m.access = &Access.Menu;
  m.window.row = screens::menuTop(kRows);
  m.window.col = screens::menuLeft(kCols);
  m.window.rows = kRows;
  m.window.cols = kCols;
  m.window.attr = kBody;
  m.window.frame = rt::FrameStyle::Double;
  m.window.rules = {{.row = 10, .col = 1, .cols = kCols, .style = rt::FrameStyle::Single}};
  m.window.texts = {
      {2, 6, "Report Choices"},
      {11, 3, "\x18"},
      {11, 5, " Enter to Select ", kTitleBar},
      {11, 23, "\x19"},
  };
  m.help = "VENREPOR";
  m.items = {
      {"Vendor List", 5, 7, "CUSTLIST"},
      {"Mailing Labels", 7, 6, "LABEL"},
  };
  return m;
}

}  // namespace

void REPORT() {
  static const screens::MenuDesc menu = describe();
  screens::runMenu(menu);
}

}  // namespace reports
