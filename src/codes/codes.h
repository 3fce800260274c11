// Code tables: the tax codes (TAXTBLE, ZEPH31, and its form TAXFORM, ZEPH32),
// the payment terms (TERMS, ZEPH29, and TERMSUPD, ZEPH30) and the shipping
// codes (SHIP, ZEPH14, and SV_FORM, ZEPH15). Each is a description handed to
// the table or form engine (screens/table.h, form.h); what is particular to
// the code files is here as data and one rule:
//  - every table lists its codes six to a page with a 2-character locator;
//    entered with Mem.Action 4 it is a lookup (the vendor form's code fields
//    call it by name when a code is not on file): Enter returns the highlighted
//    record in the file's record buffer with Mem.Action 0, and codes may be
//    added (Ins, Ctrl-M), changed (F10) and deleted (Del) from there as well;
//  - tax codes are typed and stored in capitals, so the tax locator takes a
//    small letter as its capital; terms and shipping codes are stored as typed
//    and their locators take what is typed;
//  - a tax rate of 0 is taken only when it was typed while the cursor was on
//    the rate (a rate left at 0, or passed over by F10's run, keeps the cursor
//    there);
//  - every form ends with "  Press ENTER to Continue  ", which only Enter (or
//    F10, or a run) passes;
//  - F5 calls the code listing (PRINTTA, PRINTPT, PRINTSV) by name and reads
//    the page again; while the build has none, the status line says printing
//    is not available yet;
//  - deleting a code does not look for vendors that still use it (their form
//    opens the lookup the next time the code is checked).
//
// The procedures live in namespace codes: SHIP, the shipping table, shares its
// name with the SHIP data file (data/records.h).
#pragma once

namespace codes {

void TAXTBLE();    // the tax code table
void TAXFORM();    // one tax code
void TERMS();      // the payment terms table
void TERMSUPD();   // one payment terms code
void SHIP();       // the shipping code table
void SV_FORM();    // one shipping code

// Window positions (the screens' layouts are given inside them).
inline constexpr int kTableRow = 6, kTaxTableCol = 15, kTermsTableCol = 14, kShipTableCol = 13;
inline constexpr int kFormRow = 6, kTaxFormCol = 13, kTermsFormCol = 15, kShipFormCol = 14;

}  // namespace codes
