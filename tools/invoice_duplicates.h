// Invoices (ORDERAP) of one vendor with the same vendor invoice number (CUS_CODE,
// INVOICENUM): what import refuses unless --allow-duplicate-invoices, and what
// check lists when they are already stored. An invoice without a vendor code or
// without an invoice number is never a duplicate.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DuplicateInvoice {
  std::string vendor;
  int64_t invoice = 0;
  std::vector<int64_t> orders;   // the invoices' order numbers, in record order
};

// The stored duplicates of the ORDERAP database at `path`, by vendor and invoice
// number; `error` is set (and nothing returned) when it cannot be read.
std::vector<DuplicateInvoice> storedDuplicateInvoices(const std::string& path, std::string& error);
