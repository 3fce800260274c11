// What the two small menus of the reports (REPORTX, REPORT) share: a menu
// description with no heading and no Exit choice (Esc leaves it), the menu
// access level, and a window of the given size centred on the screen, white on
// blue, double frame, a single line across at `ruleRow`. The caller adds its
// texts, help and items.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/screen.h"
#include "screens/menu.h"

namespace reports {

inline constexpr uint8_t kMenuBody = rt::attr(15, 1);       // white on blue
inline constexpr uint8_t kMenuTitleBar = rt::attr(15, 4);   // white on red

screens::MenuDesc centredMenu(std::string name, int rows, int cols, int ruleRow);

}  // namespace reports
