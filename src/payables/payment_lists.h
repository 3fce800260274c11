// The lists the payment form opens: the vendor's open invoices (MAN, ZEPH25,
// the invoice lookup), the checks a vendor received (CHECKS, ZEPH24, F7) and
// the vendor's payment history (HISTORY, ZEPH09, F5). Each is a description
// for the table engine (screens/table.h) that reads only its vendor's range of
// a key, so opening and paging cost the same on a thousand records as on a
// million.
//
// The calling contract (what each reads on entry and leaves on return):
//
//  MAN      reads VEN.CODE (the vendor) and OR2.ORDER (the invoice number the
//           user typed). Always a lookup: it sets Mem.Action 4 itself. It lists
//           the vendor's invoices whose amount due is above 0 and whose own
//           invoice number (OR2.INVOICENUM) is not 0, in OR2.INVOICENUM order,
//           opening on the typed invoice when it is one of them, else on the
//           first. Below the list, "Total Open Invoices": OR2.AMTDUE summed over
//           every invoice of the vendor whose amount due is above 0 (those
//           with invoice number 0 too, which the list cannot show).
//           Enter: Mem.Action 0, the chosen invoice in the ORDERAP buffer and
//           current in ORDERAP; VENDORS buffer and current record as on entry.
//           Esc: Mem.Action 4; ORDERAP and VENDORS buffers and current records
//           as on entry. No open invoice to list: "No open invoices" on the
//           status line until a key, then as Esc.
//
//  CHECKS   reads VEN.CODE (the vendor). Lists the vendor's payments by check
//           number (key IN2.CHECK), view only. On return Mem.Action, the
//           PAYMENTP and VENDORS buffers and their current records are as on
//           entry (the form's payment being edited is given back whole).
//
//  HISTORY  reads IN2.CUS_CODE (the vendor of the payment on the form). Lists
//           the vendor's payments by invoice number, then receipt number (key
//           IN2.CUST_INV), view only, with an invoice-number locator. On return
//           Mem.Action, the PAYMENTP buffer and its current record are as on
//           entry; it reads no other file.
//
// A blank vendor code names no vendor: the list is empty and says so.
#pragma once

namespace payables {

void MAN();       // the vendor's open invoices, a lookup
void CHECKS();    // the checks the vendor received
void HISTORY();   // the vendor's payments

}  // namespace payables
