// The balance update: a vendor's balance due (VEN.DUE) worked out again as the
// sum of the amounts still due (OR2.AMTDUE) on its invoices in ORDERAP, and
// stored in the vendor's record. F8 on the vendor tables calls BALUPDATE by name;
// payment posting calls it after applying a payment.
//
// Guarantees:
//  - Exact: amounts are summed as scaled integers (cents, the digits of the
//    DECIMALs) in 64 bits. A total that VEN.DUE cannot hold is not written; the
//    caller gets DueError::TooLarge and the user is told.
//  - Only the vendor's own invoices are read: a key range of OR2.CUST_KEY on the
//    vendor's code, which reads the vendor's invoices and at most one record
//    after them (the one that ends the range).
//  - Between stations: the vendor's record is held first (a 0.1 s wait, then up
//    to 120 s while another station holds it, as a form's save waits), re-read
//    by its code, then the invoices are summed, then VEN.DUE alone is changed
//    and the record rewritten, then the hold is released - on every path,
//    failures included. A rewrite only ever follows a held read of exactly that
//    vendor: a record that no longer carries the code (another station renamed
//    it or reused its number meanwhile) is let go and looked up again.
//    Invoices are read without holding them: one written by another program
//    while the sum runs may or may not be counted.
//  - The sum is the one every keeper of VEN.DUE uses (data/records_vendor_due.h:
//    payment posting and zeph-data check too).
//  - Nothing is reported through CHKERR: a failure comes back as a value, and
//    BALUPDATE tells the user "Balance of CODE not updated: <why>".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vendors {

enum class DueError {
  None,
  VendorNotRead,     // the vendor's held re-read failed (held elsewhere past the wait, gone, ...)
  InvoicesNotRead,   // reading ORDERAP failed
  TooLarge,          // the total does not fit VEN.DUE
  NotWritten,        // the rewrite of the vendor failed
};

struct DueResult {
  DueError error = DueError::None;
  int code = 0;        // the run time's error code behind the failure (errors.h); 0 for TooLarge
  std::string text;    // why, in the user's words ("RECORD IS ALREADY HELD")
  int64_t cents = 0;   // the total, scaled by 100 (VEN.DUE's own digits)
  int64_t invoices = 0;// invoices summed
  bool ok() const { return error == DueError::None; }
};

// The sum of OR2.AMTDUE over the invoices of the vendor with code `code`
// (blank-padded or not). ORDERAP must be open; its record buffer and position
// are used (left at the end of the vendor's range). Writes nothing. TooLarge
// when the total does not fit VEN.DUE (cents still holds it, saturated at the
// ends of 64 bits).
DueResult computeVendorDue(std::string_view code);

// The whole rewrite for one vendor: hold, re-read by code, sum, store VEN.DUE,
// release. VENDORS and ORDERAP must be open. On success the VENDORS buffer and
// current record are the rewritten vendor; on failure nothing is written, the
// buffer is as it was on entry and no record of VENDORS is held.
DueResult updateVendorBalance(std::string_view code);

// How long the update waits for a vendor held by another station (120 s);
// tests shorten it.
void setBalanceHoldWait(double seconds);
inline constexpr double kBalanceHoldWaitSeconds = 120;

// ORDERAP records read by balance updates since the program started (benchmarks
// compare it with the vendor's invoice count).
int64_t balanceInvoiceReads();

}  // namespace vendors

// BALUPDATE (ZEPH05): the balance of the vendor whose code is in the VENDORS
// record buffer (VEN.CODE). Opens VENDORS, then ORDERAP, through OPEN_ and closes
// them in reverse; the access level is Access.Balance. Mem.Action is 0 when the
// balance was stored, and is left as it was when the access check refused, when
// the code is blank (nothing is opened, read or written) and when the update
// failed (the user is told why on the status line).
void BALUPDATE();
