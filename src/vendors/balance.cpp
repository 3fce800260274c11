// Working out and storing a vendor's balance (balance.h): the sum over the
// vendor's key range of ORDERAP, and the held rewrite of VEN.DUE.
#include "vendors/balance.h"

#include <cstdint>
#include <vector>

#include "data/records.h"
#include "data/records_vendor_due.h"
#include "runtime/errors.h"

namespace vendors {
namespace {

constexpr double kFirstHoldWait = 0.1;   // seconds: a vendor held elsewhere is noticed at once
constexpr int kLookups = 3;              // held reads that may find another record under the number
double g_holdWait = kBalanceHoldWaitSeconds;
int64_t g_invoiceReads = 0;

DueResult failure(DueError error, int code, std::string text = {}) {
  DueResult r;
  r.error = error;
  r.code = code;
  r.text = text.empty() ? rt::standardErrorText(code) : std::move(text);
  return r;
}

DueResult runTimeFailure(DueError error) {
  const int code = rt::errorCode();
  DueResult r = failure(error, code, rt::errorText());
  rt::clearError();
  return r;
}

// The vendor with that code, read into VEN and held (first briefly, then for
// the full wait when another station holds it). Error codes as the run time's.
int holdVendor(const std::string& code) {
  for (int attempt = 0; attempt < kLookups; ++attempt) {
    VEN.CODE = code;
    VENDORS.hold(kFirstHoldWait);
    VENDORS.get(VendorsRecord::VEND_KEY);
    if (rt::errorCode() == rt::RecordHeld) {
      VEN.CODE = code;
      VENDORS.hold(g_holdWait);
      VENDORS.get(VendorsRecord::VEND_KEY);
    }
    if (const int c = rt::errorCode()) return c;
    // The key found the record before the hold was taken; what was read after
    // it is another vendor when the record was renamed or its number reused.
    if (VEN.CODE.get() == code) return 0;
    VENDORS.release();
  }
  rt::setError(rt::RecordNotFound);
  return rt::RecordNotFound;
}

}  // namespace

DueResult computeVendorDue(std::string_view codeText) {
  const data::DueSum sum = data::sumVendorDue(ORDERAP, OR2, codeText);
  g_invoiceReads += sum.reads;
  if (!sum.ok()) return runTimeFailure(DueError::InvoicesNotRead);
  DueResult r;
  r.cents = sum.cents;
  r.invoices = sum.invoices;
  if (!data::fitsVendorDue(r.cents)) {
    const int64_t limit = rt::decimalLimit(VEN.DUE.def());
    const bool over = r.cents > 0;
    DueResult big = failure(DueError::TooLarge, 0,
                            std::string("the total is ") + (over ? "over " : "under ") +
                                data::moneyText(over ? limit : -limit));
    big.cents = r.cents;
    big.invoices = r.invoices;
    return big;
  }
  return r;
}

DueResult updateVendorBalance(std::string_view codeText) {
  const std::vector<uint8_t> onEntry = VEN.bytes();
  VEN.CODE = codeText;
  const std::string code = VEN.CODE.get();
  auto giveUp = [&](DueResult r) {
    VENDORS.release();
    VEN.assign(onEntry);
    return r;
  };
  if (holdVendor(code) != 0) return giveUp(runTimeFailure(DueError::VendorNotRead));
  DueResult r = computeVendorDue(code);
  if (!r.ok()) return giveUp(std::move(r));
  VEN.DUE.setScaled(r.cents);
  VENDORS.put();
  if (rt::errorCode() != 0) {
    const int64_t cents = r.cents, invoices = r.invoices;
    r = runTimeFailure(DueError::NotWritten);
    r.cents = cents;
    r.invoices = invoices;
    return giveUp(std::move(r));
  }
  VENDORS.release();
  return r;
}

void setBalanceHoldWait(double seconds) { g_holdWait = seconds; }

int64_t balanceInvoiceReads() { return g_invoiceReads; }

}  // namespace vendors
