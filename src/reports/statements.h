// Vendor statements: for each vendor with selected invoices of ORDERAP, one
// statement of its open invoices under the paying company's and the vendor's
// address blocks, with the vendor's total due and the statement lines of ADS.
// Three reports of one layout, each a description over the report run
// (screens/report.h), differing in the invoices they select:
//   OPENINV   (ZEPH10) every invoice with an amount due above 0;
//   STATENET  (ZEPH11) those at least Mem.NetDays days old (today - OR2.DATE);
//   CUSTNET   (ZEPH12) those of the vendor Mem.StatementVendor that are.
// Each sets Mem.Action to 0 when it returns; Mem.NetDays and
// Mem.StatementVendor are left as they are.
//
// Reading: ORDERAP in the order of OR2.CUST_KEY (vendor code, then the order
// the key keeps a vendor's invoices); CUSTNET reads the chosen vendor's range
// of that key only, so one statement costs the same on a large file as on a
// small one. A vendor's statement starts at its first selected invoice and
// ends (footer) when the next selected invoice is another vendor's; that
// invoice is the one in the buffer, never read again. A pass stopped with Esc
// gets the footer of the statement under way before the cancel banner. A pass
// that selects nothing prints one footer with the statement lines and no total.
//
// The blocks: "Payment From" is the INFO company whose code is OR2.COMPCODE of
// the vendor's first selected invoice, "Payment To" the vendor (VEN.CODE =
// OR2.CUS_CODE); either is blank when its record is missing. The statement
// lines are ADS record 1, read when the report starts (blank when missing),
// each centred in 30 characters. Bold comes from PC_.BOLDON / PC_.BOLDOFF as
// the destination prepared them (printing's INITPC_*).
//
// Money: the vendor total is summed in cents (64-bit), never in floating
// point. Every amount picture holds its field's whole range: the invoice total
// and amount due (DECIMAL 7,2) "-$9,999,999.99", the amount paid (9,2)
// "-$999,999,999.99", the vendor total the range of a vendor's balance (VEN.DUE,
// 11,2) "-$99,999,999,999.99"; the invoice line is laid out for those widths.
#pragma once
#include <string>
#include <vector>

namespace reports {

void OPENINV();
void STATENET();
void CUSTNET();

// DAYS (ZEPH20) and DAYS2 (ZEPH26): the net-days dialogs that start STATENET
// and CUSTNET (net_days.cpp). They write no record and never ask "Save
// Changes?": their save field runs the report with Mem.NetDays set from the
// terms record shown (DAYS: the terms code typed, Mem.TermsCode; DAYS2: the
// terms of the vendor typed, Mem.StatementVendor; a vendor whose terms code is
// not on file gives 0 days). A code not on file opens TERMS / VENDOR2 as a
// lookup; leaving the lookup without a choice keeps the cursor on the code.
void DAYS();
void DAYS2();

}  // namespace reports
