// Vendor maintenance: the vendor table VENDOR (ZEPH06), the vendor chooser
// VENDOR2 (ZEPH17) and the vendor form VENDOR_UPD (ZEPH19). Each is a
// description handed to the table or form engine (screens/table.h, form.h);
// what is particular to vendors is here as data and a few rules:
//  - a new vendor gets today's date (VEN.DATE); VENDOR entered with Mem.Action 1
//    sets it first of all;
//  - a vendor whose balance (VEN.DUE) is above 0 cannot be deleted: the form
//    shows it and says "VENDOR HAS BALANCE...HIT ANY KEY TO CONTINUE...";
//  - names, addresses, city, state and contacts are capitalised (PROPER);
//  - shipping, terms and tax codes must be on file in SHIP, NETCODE and TAXCODE
//    (a blank code is not); a code not on file opens the code table as a
//    lookup, or, while this build has none, leaves the cursor on the field with
//    "<code kind> XX is not on file";
//  - F5 (products carried) and F8 (balance update) call PRODCARRY (ZEPH18,
//    below) and BALUPDATE (balance.h) by name, and say they are not available
//    when the procedure table has neither.
#pragma once

// The vendor table: maintenance through VENDOR_UPD (the main menu's first choice).
void VENDOR();
// The vendor chooser: Enter or AcceptKey returns the highlighted vendor in the
// VENDORS record buffer with Mem.Action 0, whatever the request.
void VENDOR2();
// The vendor form.
void VENDOR_UPD();
// The products the vendor whose code is in VEN.CODE carries, always a lookup:
// Enter leaves with Mem.Action 0 and the product in the PRODUCTS buffer, Esc
// with Mem.Action 4. It only shows products (Ins, Del, Ctrl-C and Ctrl-M do
// nothing); no products, or a blank code, say "There are no records
// available" and leave.
void PRODCARRY();

namespace vendors {
// Window position of the vendor tables (the screen's layout is given inside it).
inline constexpr int kTableRow = 3, kTableCol = 10;
}  // namespace vendors
