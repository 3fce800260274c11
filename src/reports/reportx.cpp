// REPORTX (ZEPH08): the transactions menu, a description for the menu engine.
// No heading and no Exit choice: Esc leaves it.
#include <string>

#include "reports/menu_window.h"
#include "reports/reports.h"

namespace reports {
namespace {

screens::MenuDesc describe() {
  screens::MenuDesc m = centredMenu("REPORTX", 15, 35, 13);
  m.window.texts = {
      {2, 2, std::string(33, ' '), kMenuTitleBar},
      {2, 7, "Vendor Transaction Menu", kMenuTitleBar},
      {14, 8, "\x12", kMenuTitleBar},
      {14, 10, " Enter to Select ", kMenuTitleBar},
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
