// Payment posting: SALESPOST (ZEPH23) writes one payment and applies it to the
// invoice it pays and to the balances of the vendors concerned, as one unit of
// work (runtime/unit_of_work.h): a failure or a kill at any instant leaves all
// of it written or none of it.
//
// The call, from the payment form's save (by name: findProcedure("SALESPOST")):
//
//   Post.Before = <the payment as stored when the form read it>;  // the placeholder
//                                     // of a new payment; cleared: no stored payment
//   IN2 = <the payment as the user saves it>;
//   Mem.Action = <the form's request, 1 or 2>;
//   SALESPOST();
//   if (Mem.Action == 0) ... posted: IN2, OR2 and VEN hold what was written
//   else ... nothing was written; Mem.Message says why (Post.Result in full)
//
// What it reads:
//  - IN2: the payment to store (its fields as the user left them, any receipt
//    number); IN2.ORDER must name an invoice on file.
//  - Post.Before: the stored copy of the payment before the edit. Its receipt
//    number finds the stored record (key IN2.RECIEPT); the record must still be
//    exactly this copy, else another station changed it and nothing is written.
//    When no record carries that number any more (deleted meanwhile), the
//    payment is written as a new record; the amount the copy had applied stays
//    counted, since a delete leaves the invoice as it is. A cleared copy
//    (receipt number 0) stands for a payment never stored: it is added.
//  - The files: opened through OPEN_ (VENDORS, ORDERAP, PAYMENTP) when the caller
//    has not, closed again in reverse. Access.Posting goes to CHKPASS_ before
//    anything is read.
//  - Not read: the OR2 and VEN buffers and Mem.AmountDue, which the form filled
//    from copies that another station may have made stale. The invoice and the
//    vendors are re-read held.
//
// What it writes, in one unit:
//  - the payment (a rewrite of the stored record, or an add);
//  - the invoice: only the difference between the payment and what the stored
//    copy applied: OR2.AMTPAID += new amount - old amount, OR2.AMTDUE -= the
//    same. A payment moved to another invoice gives the old invoice its amount
//    back (AMTPAID -= old, AMTDUE += old) and charges the new one in full. An
//    invoice whose difference is 0 is not rewritten (saving unchanged changes
//    nothing). The old invoice of a move that is gone is passed over (told in
//    Post.Result.notes);
//  - VEN.DUE of every vendor the posting touches: the vendor of each invoice
//    rewritten (the invoice's own OR2.CUS_CODE, whatever the form's vendor is),
//    and the form's vendor IN2.CUS_CODE; each the exact sum of OR2.AMTDUE over
//    its invoices with this posting's changes counted (data/records_vendor_due.h).
//    A vendor code with no vendor record has no balance to keep and is passed
//    over (told in the notes).
//
// Between stations: the payment, the invoices (in order-number order) and the
// vendors (in code order) are held in that order, each first for 0.1 s and then
// up to the hold wait (120 s) while another station holds it, and re-read after
// the hold is taken; the difference is applied to those fresh values, never to a
// copy read earlier, so another station's posting meanwhile is never lost. The
// unit holds them until it commits; the holds it took are released on every
// path (a payment record the caller held on entry stays held). A station killed
// in the middle of its commit lets go of its records with part of its unit
// written, until recovery finishes it: so once every record is held, the
// posting asks recovery (rt::recoverUnits) whether any unit is unfinished; if
// so it lets go of everything, has recovery run and starts over (8 rounds at
// most, then NotWritten, "Unfinished work of another station: try again").
//
// Outcome: Mem.Action = 0 when posted; left as it was on every failure (the
// access refusal included), so no failed posting reads as done. Mem.Message:
// "" when posted, else a short reason for the form's message line ("Invoice 12
// is not on file"). Mem.AmountDue = 0 afterwards in every case. On success IN2
// and PAYMENTP's current record are the payment as written, OR2 its invoice as
// written, VEN the form's vendor as rewritten (when on file); on failure IN2 is
// as it came.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/records.h"

namespace payables {

enum class PostOutcome {
  Posted,          // everything written
  AccessRefused,   // CHKPASS_ refused Access.Posting: nothing read or written
  InvoiceMissing,  // IN2.ORDER names no invoice on file
  PaymentChanged,  // the stored payment is no longer Post.Before
  Held,            // a record still held by another station after the wait
  TooLarge,        // a new amount does not fit its field (OR2.AMTPAID, OR2.AMTDUE, VEN.DUE)
  NotRead,         // a read failed (the run time's error in code and text)
  NotWritten,      // the unit's commit failed: a receipt number taken meanwhile (40), storage (91) ...
};

struct PostResult {
  PostOutcome outcome = PostOutcome::Posted;
  int code = 0;                 // the run time's error code behind a failure (0 when none)
  std::string text;             // why, in the user's words (Mem.Message carries its first 30 characters)
  int64_t amountDue = 0;        // the payment's invoice: OR2.AMTDUE after posting (cents)
  int64_t amountPaid = 0;       // ... and OR2.AMTPAID (cents)
  std::vector<int64_t> invoices;      // order numbers rewritten
  std::vector<std::string> vendors;   // vendor codes whose VEN.DUE was stored
  std::vector<std::string> notes;     // what was passed over
  int64_t invoiceReads = 0;     // ORDERAP records read: the invoices held, the vendors' sums
  bool posted() const { return outcome == PostOutcome::Posted; }
};

// How long posting waits for a record another station holds, after its first
// 0.1 s (120 s); tests shorten it.
void setPostingHoldWait(double seconds);
inline constexpr double kPostingHoldWaitSeconds = 120;

}  // namespace payables

// SALESPOST's input besides IN2, and its full outcome.
struct PostGroup {
  PaymentpRecord Before;          // the stored payment before the edit (cleared: none)
  payables::PostResult Result;    // the last posting's outcome
};
extern PostGroup Post;

// SALESPOST (ZEPH23): as above.
void SALESPOST();
