// Receipt numbers and placeholders: a new payment gets the next receipt number
// (the highest on file plus 1) and is stored at once as a placeholder, before
// its form opens, so that stations never enter the same number. A placeholder is
// a payment with its receipt number and nothing else that a saved payment
// always has: no vendor code and no invoice (the payment form requires both).
//
// Guarantees:
//  - Allocation retries on a duplicate (another station took the number) at
//    most kAllocationAttempts times, and refuses at the receipt field's largest
//    value ("Receipt numbers exhausted") instead of wrapping or retrying.
//  - The station's own open placeholder is claimed (runtime/record_claim.h) for
//    as long as its form is open, so that `zeph-data check` can tell it from
//    one a killed station left; it is removed on the program's exit paths
//    (GODOS, hence CHKERR; the signals that end the program through GODOS).
//  - Removal holds the record (0.1 s, then up to 120 s when another station
//    holds it), re-reads it and deletes it only while it is still this
//    placeholder (record numbers are reused); one already gone is no error.
#pragma once
#include <cstdint>
#include <string_view>

#include "data/records.h"

namespace payables {

inline constexpr int64_t kLargestReceipt = 999'999'999;   // IN2.RECIEPTNUM is DECIMAL(9,0)
inline constexpr int kAllocationAttempts = 50;
inline constexpr std::string_view kReceiptsExhausted = "Receipt numbers exhausted";
inline constexpr std::string_view kReceiptsBusy = "No receipt number free: try again";

// A payment record that is a placeholder (blank vendor code, invoice 0).
bool isPlaceholder(const PaymentpRecord& rec);

enum class Allocation { Stored, Exhausted, Busy };

// Stores a placeholder with the next receipt number through PAYMENTP (open):
// on Stored the IN2 buffer is the placeholder and the file's current record, and
// it is the station's own open placeholder. Unexpected errors go to CHKERR.
Allocation storePlaceholder();

// The station's own open placeholder: its record number (0: none).
int64_t ownPlaceholder();
// The form saved it: it is a payment now, nothing to remove.
void keepOwnPlaceholder();
// Removes the station's own open placeholder (see above) through PAYMENTP and
// the IN2 buffer, which then hold whatever the removal read.
void removeOwnPlaceholder();

// Removes the placeholder at `recordNumber` with receipt `receipt` from an open
// PAYMENTP when the record there is still that placeholder. True when it was
// removed or was already gone.
bool removePlaceholder(rt::RecordFile& file, PaymentpRecord& buf, int64_t recordNumber, int64_t receipt);

// How long removal waits for another station's hold (120 s); tests shorten it.
void setPlaceholderHoldWait(double seconds);

}  // namespace payables
