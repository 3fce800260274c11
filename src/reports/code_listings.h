// The code-table listings: PRINTTA (ZEPH13) the tax codes, PRINTPT (ZEPH04) the
// payment terms, PRINTSV (ZEPH16) the shipping codes. The code tables call them
// by name with F5 (codes/codes.h); each is a report description handed to the
// report run (screens/report.h), which asks for the destination, prints one
// pass per copy and puts the table's record back afterwards.
//
// Each listing reads its whole code file in code order (TAXCODE by TAX.TAXKEY,
// NETCODE by NET.TERMCODE, SHIP by SHI.SHIPCODE). A pass is:
//  - the title block (a report of its own): the listing's name spaced out on
//    line 1, then an empty line. The tax and shipping titles stand between the
//    printer's bold codes, PC_.BOLDON and PC_.BOLDOFF, each taking its whole 30
//    bytes in the line as the destination prepared them (a printer's own codes
//    padded with NULs, screen markers, or NULs that the disk clean-up drops);
//  - the body, 52 lines to a page: a page header of column headings over rules
//    of "─", one detail line per code, and a page footer ending in a form feed;
//    only the terms listing numbers its pages ("PAGE" and the number in its
//    footer);
//  - a closing section, empty, which starts a page when there was no code: an
//    empty file still prints the title, one page header and the page footer.
//
// Settings read at every call: Access.Report (CHKPASS_) and Rpt.RunAgain (ask
// "Run Report Again?" before every pass after the first).
//
// Every code is printed: the listings do not limit themselves to tagged records
// (the tag table they ask is 0, "no tagging", whose answer is always blank).
#pragma once

namespace reports {

void PRINTTA();   // the tax codes
void PRINTPT();   // the payment terms
void PRINTSV();   // the shipping codes

}  // namespace reports
