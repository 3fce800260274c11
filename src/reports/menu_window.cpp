/*
 * Fills in a menu description whose place on the screen follows from its size, leaving the content
 * to the caller.
 */
#include "reports/menu_window.h"

#include <utility>

#include "services/globals.h"

namespace reports {

screens::MenuDesc centredMenu(std::string name, int rows, int cols, int ruleRow) {
  screens::MenuDesc m;
  m.name = std::move(name);
  m.access = &Access.Menu;
  m.window.row = screens::menuTop(rows);
  m.window.col = screens::menuLeft(cols);
  m.window.rows = rows;
  m.window.cols = cols;
  m.window.attr = kMenuBody;
  m.window.frame = rt::FrameStyle::Double;
  // Column 1 with the full `cols` makes the line as wide as the window.
  m.window.rules = {{.row = ruleRow, .col = 1, .cols = cols, .style = rt::FrameStyle::Single}};
  return m;
}

}  // namespace reports
