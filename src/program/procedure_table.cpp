// The procedures the menus call by name. A subsystem that provides one of the
// menu's procedures adds its header and one row here, e.g.
//   #include "vendors/vendor_table.h"      ...      {"VENDOR", VENDOR},
// The main menu's choices call VENDOR, REPORTX, POINTER1, TAXTBLE, TERMS and SHIP.
#include "frame/procedures.h"
#include "vendors/vendors.h"

namespace zeph {

std::span<const NamedProcedure> procedureTable() {
  static const NamedProcedure table[] = {
      {"", nullptr},   // keeps the table non-empty; never matches a real name
      {"VENDOR", VENDOR},
  };
  return table;
}

}  // namespace zeph
