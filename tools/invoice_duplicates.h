// Invoices (ORDERAP) of one vendor with the same vendor invoice number (CUS_CODE,
// INVOICENUM): what import refuses unless --allow-duplicate-invoices, and what
// check lists when they are already stored. An invoice without a vendor code or
// without an invoice number is never a duplicate.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DuplicateInvoice {
  std::string vendor;            // as stored (UTF-8, trailing blanks removed)
  int64_t invoice = 0;
  std::vector<int64_t> orders;   // the invoices' order numbers, in record order
};

// The stored duplicates of the company's ORDERAP, by vendor and invoice number,
// read through the file's storage (local file or server table alike) by the
// rule import applies. `error` says why they could not be read (nothing is
// found then); `keysDiffer` when that is because the file's keys must be
// rebuilt first.
struct StoredDuplicates {
  std::vector<DuplicateInvoice> found;
  std::string error;
  bool keysDiffer = false;
};
StoredDuplicates storedDuplicateInvoices();
