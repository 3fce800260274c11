// REPORTX (ZEPH08): the transactions menu, a description for the menu engine.
// No heading and no Exit choice: Esc leaves it.
#include <string>

#include "reports/reports.h"
#include "runtime/screen.h"
#include "screens/menu.h"
#include "services/globals.h"

namespace reports {
namespace {

constexpr uint8_t kBody = rt::attr(15, 1);       // white on blue
constexpr uint8_t kTitleBar = rt::attr(15, 4);   // white on red
constexpr int kRows = 15, kCols = 35;

screens::MenuDesc describe() {
  screens::MenuDesc m;
  m.name = "REPORTX";
  m.access = &Access.Menu;
  m.window.row = screens::menuTop(kRows);
  m.window.col = screens::menuLeft(kCols);
  m.window.rows = kRows;
  m.window.cols = kCols;
  m.window.attr = kBody;
  m.window.frame = rt::FrameStyle::Double;
  m.window.rules = {{.row = 13, .col = 1, .cols = kCols, .style = rt::FrameStyle::Single}};
  m.window.texts = {
      {2, 2, std::string(kCols - 2, ' '), kTitleBar},
      {2, 7, "Vendor Transaction Menu", kTitleBar},
      {14, 8, "\x12", kTitleBar},
      {14, 10, " Enter to Select ", kTitleBar},
  };
  m.help = "CUSREPOR";
  m.items = {
      {"Payments", 5, 13, "PAYMENT"},
      {"Full Statement Continous", 7, 7, "OPENINV"},
      {"Statement By NET Days", 9, 8, "DAYS"},
      {"Vendor (Net Days)", 11, 10, "DAYS2"},
  };
  return m;
}

}  // namespace

void REPORTX() {
  static const screens::MenuDesc menu = describe();
  screens::runMenu(menu);
}

}  // namespace reports
