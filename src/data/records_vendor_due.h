// A vendor's balance due worked out from its invoices: the sum of OR2.AMTDUE
// over the invoices whose OR2.CUS_CODE is the vendor's code, read through the
// key range of OR2.CUST_KEY. One computation for every place that keeps or
// checks VEN.DUE: the balance update, payment posting, and the data tool's
// check and repair.
//
// Guarantees:
//  - Exact: amounts are scaled integers (cents) summed in 64 bits; a sum past
//    64 bits saturates and is reported as not fitting.
//  - Reads only the vendor's invoices and at most one record after them (the
//    one that ends the range); holds nothing, writes nothing. The file's buffer
//    and position are used (left at the end of the range).
//  - An invoice written by another station while the sum runs may or may not
//    be counted: a caller that needs a settled sum holds the vendor first (every
//    writer of an invoice's amount due holds the vendor before its commit).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "data/records.h"

namespace data {

struct DueSum {
  int code = 0;          // 0, or the run time's error code of a failed read (errors.h)
  std::string text;      // the run time's text of that failure
  int64_t cents = 0;     // the total, scaled by 100
  int64_t invoices = 0;  // invoices summed
  int64_t reads = 0;     // records read (the invoices and the one that ends the range)
  bool ok() const { return code == 0; }
};

// The sum for the vendor with code `code` (blank-padded or not), through the
// open file `orderap` whose record buffer is `or2`. Clears the last error on
// success; on failure it is left set.
DueSum sumVendorDue(rt::RecordFile& orderap, OrderapRecord& or2, std::string_view code);

// Whether VEN.DUE can hold `cents` (its DECIMAL(11,2) range).
bool fitsVendorDue(int64_t cents);
// "99,999,999,999.99" from cents: amounts in messages.
std::string moneyText(int64_t cents);

}  // namespace data
