// REPORT (ZEPH02): the report choices menu, a description for the menu engine.
// No heading and no Exit choice: Esc leaves it.
#include <string>

#include "reports/vendor_reports.h"
#include "reports/menu_window.h"

namespace reports {
namespace {

screens::MenuDesc describe() {
  screens::MenuDesc m = centredMenu("REPORT", 12, 25, 10);
  m.window.texts = {
      {2, 6, "Report Choices"},
      {11, 3, "\x18"},
      {11, 5, " Enter to Select ", kMenuTitleBar},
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
