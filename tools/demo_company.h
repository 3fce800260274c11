// A believable demo company: heading, companies, statement lines, tax, terms and
// shipping codes, vendors with addresses, phones and codes from those tables,
// products the vendors carry, open and paid invoices over the last six months with
// the payments that paid them, and each vendor's balance (VEN:DUE) equal to the sum
// of its invoices' amounts due.
//
// The same seed, sizes and "today" give the same files, byte for byte in every
// field. Every file is loaded in one transaction.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view kDemoHeading = "HARBOR LANE HARDWARE";

struct DemoOptions {
  int64_t vendors = 300;
  int64_t invoices = 3000;
  // Products in all; -1: each vendor carries 0 to 4. Given, one vendor in ten
  // (at random) carries none and the products are spread at random over the rest.
  int64_t products = -1;
  uint64_t seed = 1;
  int64_t today = 0;   // day number the dates are counted back from
};

struct DemoCounts {
  int64_t vendors = 0, invoices = 0, openInvoices = 0, payments = 0, products = 0;
  int64_t companies = 0, taxCodes = 0, terms = 0, shipping = 0;
};

// Fills the files under the drive root; they must hold no business records yet.
// False with `error` set when something fails (the files may then be partly filled).
bool buildDemoCompany(const DemoOptions& options, DemoCounts& counts, std::string& error);
