// The program's procedure table: every procedure of every subsystem that is
// called by name (services/procedures.h). A subsystem that provides one adds its
// header and one row in procedure_table.cpp, e.g.
//   #include "codes/codes.h"      ...      {"SHIP", SHIP},
// The main menu's choices call VENDOR, REPORTX, POINTER1, TAXTBLE, TERMS and SHIP;
// the vendor form's code fields SHIP, TERMS and TAXTBLE; the vendor tables' hot
// keys PRODCARRY and BALUPDATE; the payment form MAN (its invoice lookup),
// HISTORY (F5) and CHECKS (F7). It also puts the report run's destination calls
// in force (services/report_destination.h).
#pragma once

namespace zeph {

// Puts the table in force (setProcedureTable). ZEPH does it first of all.
void installProcedureTable();

}  // namespace zeph
