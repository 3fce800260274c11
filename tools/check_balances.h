// zeph-data check, the balances part: every vendor's VEN.DUE against the sum of
// OR2.AMTDUE over its invoices, and every payment against the invoice it names.
//
// Check reads only. With --repair the vendors whose balance differs are given
// the sum, under the stations' rules: each vendor held (briefly, then up to
// `wait` seconds, kRepairHoldWait unless --wait says, while a station holds it), re-read by its code, its invoices
// summed under that hold, VEN.DUE alone changed; all of them written as one
// unit of work, so either every balance is repaired or none is. Payments whose
// invoice is not on file are reported and left as they are (nothing says which
// invoice they meant). Placeholders (no invoice yet, IN2.ORDER 0) are not
// payments of an invoice and are not counted here.
#pragma once

inline constexpr double kRepairHoldWait = 10;   // seconds

// Prints the findings; returns the number of problems left (0: clean). Needs
// VENDORS and ORDERAP on file (PAYMENTP when present); `repair` as above.
int checkBalances(bool repair, double wait = kRepairHoldWait);
