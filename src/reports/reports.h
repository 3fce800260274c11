// Statements and reports: the transactions menu REPORTX (ZEPH08), the main
// menu's "Statements/Payments". Its choices call the payment table and the
// statements by name (services/procedures.h); a statement this build does not
// have yet says so and the menu stays.
#pragma once

namespace reports {
void REPORTX();
}  // namespace reports
