/*
 * Compares each vendor's stored VEN.DUE with the sum of its invoices, stores the sums if asked to,
 * and then looks up the invoices that payments name. checkBalances owns the vendor and invoice
 * buffers and lends them to the helpers with the open files, so every read replaces what an
 * earlier step left there. The scan collects mismatches in vendor key order; repair walks that
 * list but reads and sums afresh under a hold. Runtime calls report through rt::errorCode(), the
 * end of a file included, so a pass that ends normally clears it. The payments are looked at even
 * when the balance scan fails.
 */
#include "check_balances.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "data/records.h"
#include "data/records_vendor_due.h"
#include "field_text.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/unit_of_work.h"
#include "tool_files.h"

namespace {

constexpr size_t kShown = 20;   // findings listed per kind; the rest are counted
// Seconds for the first try at a vendor in repair; one still held after that gets a second try
// with the caller's `wait`.
constexpr double kFirstHoldWait = 0.1;

struct Mismatch {
  // The padding matters: repair looks the vendor up by this code and compares it whole with the
  // code it reads back.
  std::string code;   // padded
  // Both in cents, as the scaled field value gives them.
  int64_t stored = 0, sum = 0;
  // False when the sum is beyond what VEN.DUE can store; repair passes over such a vendor and it
  // stays a problem.
  bool fits = true;
};

std::string name(const std::string& code) { return fieldtext::quoted(rt::clip(code)); }

// With 23 lines it prints 20 and then "and 3 more".
void printList(const char* head, const std::vector<std::string>& lines) {
  std::printf("%s", head);
  for (size_t i = 0; i < lines.size() && i < kShown; ++i) std::printf("    %s\n", lines[i].c_str());
  if (lines.size() > kShown) std::printf("    and %zu more\n", lines.size() - kShown);
}

// Every vendor whose VEN.DUE is not the sum of its invoices; false when a read failed.
bool findMismatches(rt::RecordFile& vendors, VendorsRecord& ven, rt::RecordFile& orderap, OrderapRecord& or2,
                    std::vector<Mismatch>& out, int64_t& count, std::string& error) {
  vendors.set(VendorsRecord::VEND_KEY);
  for (;;) {
    vendors.next();
    // Running off the end of the key is how the loop normally finishes; any other error ends the
    // scan as failed.
    if (rt::errorCode() == rt::RecordNotAvailable) break;
    if (rt::errorCode() != 0) return error = "cannot read VENDORS: " + lastError(), false;
    ++count;
    const data::DueSum sum = data::sumVendorDue(orderap, or2, ven.CODE.get());
    if (!sum.ok()) return error = "cannot read ORDERAP: " + sum.text, false;
    const bool fits = data::fitsVendorDue(sum.cents);
    // A sum that does not fit is kept with its flag, so that it is reported but never stored.
    if (!fits || sum.cents != ven.DUE.scaled()) out.push_back({ven.CODE.get(), ven.DUE.scaled(), sum.cents, fits});
  }
  // The loop leaves the end-of-file code set, and the error tests that follow would take it for a
  // failure.
  rt::clearError();
  return true;
}

// The repair as one unit; empty on success, else why nothing was written.
// `changed` gets what was stored.
std::string repair(rt::RecordFile& vendors, VendorsRecord& ven, rt::RecordFile& orderap, OrderapRecord& or2,
                   const std::vector<Mismatch>& found, double wait, std::vector<std::string>& changed) {
  rt::UnitOfWork unit;
  for (const Mismatch& m : found) {   // in code order, as postings hold vendors
    if (!m.fits) continue;
    ven.CODE = m.code;
    // The short first try keeps the usual case quick; only a vendor that a station really holds
    // costs the long wait.
    vendors.hold(kFirstHoldWait);
    vendors.get(VendorsRecord::VEND_KEY);
    if (rt::errorCode() == rt::RecordHeld) {
      // The key is set again so that the second lookup does not depend on what the failed read
      // left in the buffer.
      ven.CODE = m.code;
      vendors.hold(wait);
      vendors.get(VendorsRecord::VEND_KEY);
    }
    if (rt::errorCode() == rt::RecordNotFound || (rt::errorCode() == 0 && ven.CODE.get() != m.code)) {
      vendors.release();
      rt::clearError();
      continue;   // deleted or renamed meanwhile: no balance to repair
    }
    // A vendor still held after the second try also ends here, and the whole repair is given up
    // without a commit.
    if (rt::errorCode() != 0) return "vendor " + name(m.code) + ": " + lastError();
    // Stations may have posted since the scan, so m.sum can be out of date. Only a sum taken while
    // the vendor is held may be stored.
    const data::DueSum sum = data::sumVendorDue(orderap, or2, m.code);
    if (!sum.ok()) return "cannot read ORDERAP: " + sum.text;
    if (!data::fitsVendorDue(sum.cents)) return "vendor " + name(m.code) + ": the sum no longer fits VEN.DUE";
    if (sum.cents == ven.DUE.scaled()) continue;   // a station stored it meanwhile
    // Taken before the next line overwrites the field, for the "old -> new" message.
    const int64_t was = ven.DUE.scaled();
    ven.DUE.setScaled(sum.cents);
    unit.put(vendors);
    if (rt::errorCode() != 0) return "vendor " + name(m.code) + ": " + lastError();
    // A later failure returns with this list partly filled; the caller prints it only when repair
    // returns an empty string.
    changed.push_back("vendor " + name(m.code) + ": VEN.DUE " + data::moneyText(was) + " -> " +
                      data::moneyText(sum.cents));
  }
  unit.commit();
  vendors.release();
  if (rt::errorCode() != 0) {
    // The lines describe balances that the failed commit did not store.
    changed.clear();
    return "the balances were not written: " + lastError();
  }
  return {};
}

// Payments naming an invoice that is not on file.
bool findOrphans(rt::RecordFile& orderap, OrderapRecord& or2, std::vector<std::string>& out, std::string& error) {
  PaymentpRecord in2;
  rt::RecordFile payments(data::paymentpDef(), in2);
  payments.open(rt::OpenMode::Shared);
  // No payment file means no payments, so there is nothing to report.
  if (rt::errorCode() == rt::FileNotFound) return rt::clearError(), true;
  if (rt::errorCode() != 0) return error = "cannot open PAYMENTP: " + lastError(), false;
  payments.set(PaymentpRecord::RECIEPT);
  for (;;) {
    payments.next();
    if (rt::errorCode() == rt::RecordNotAvailable) break;
    if (rt::errorCode() != 0) return error = "cannot read PAYMENTP: " + lastError(), false;
    if (in2.ORDER.get() == 0) continue;   // a placeholder: no invoice yet
    or2.ORDER = in2.ORDER.get();
    // Only whether the invoice exists matters here; the record read is not used.
    orderap.get(OrderapRecord::ORDER_KEY);
    if (rt::errorCode() == rt::RecordNotFound) {
      out.push_back("receipt " + std::to_string(in2.RECIEPTNUM.get()) + " (vendor " + name(in2.CUS_CODE.get()) +
                    ", " + data::moneyText(in2.AMTDUE.scaled()) + "): invoice " + std::to_string(in2.ORDER.get()) +
                    " is not on file");
    } else if (rt::errorCode() != 0) {
      return error = "cannot read ORDERAP: " + lastError(), false;
    }
  }
  rt::clearError();
  return true;
}

}  // namespace

int checkBalances(bool repairing, double wait) {
  const std::string head = "BALANCES VEN.DUE against the invoices' OR2.AMTDUE: ";
  VendorsRecord ven;
  OrderapRecord or2;
  // The files read into ven and or2, so the buffers are declared first and outlive them.
  rt::RecordFile vendors(data::vendorsDef(), ven), orderap(data::orderapDef(), or2);
  vendors.open(rt::OpenMode::Shared);
  // ORDERAP is tried only after VENDORS opened. The error code therefore belongs to the first
  // failure, and isOpen() below tells which file it was.
  if (rt::errorCode() == 0) orderap.open(rt::OpenMode::Shared);
  if (rt::errorCode() != 0) {
    std::printf("%sPROBLEMS:\n    cannot open %s: %s\n", head.c_str(), vendors.isOpen() ? "ORDERAP" : "VENDORS",
                lastError().c_str());
    return 1;
  }
  int problems = 0;
  std::vector<Mismatch> found;
  int64_t count = 0;
  std::string error;
  if (!findMismatches(vendors, ven, orderap, or2, found, count, error)) {
    std::printf("%sPROBLEMS:\n    %s\n", head.c_str(), error.c_str());
    ++problems;
  } else {
    std::vector<std::string> lines, changed;
    int left = 0;
    for (const Mismatch& m : found) {
      if (!m.fits)
        lines.push_back("vendor " + name(m.code) + ": its invoices sum to " + data::moneyText(m.sum) +
                        ", more than VEN.DUE holds (not repairable)");
      else
        lines.push_back("vendor " + name(m.code) + ": VEN.DUE is " + data::moneyText(m.stored) +
                        ", its invoices sum to " + data::moneyText(m.sum));
    }
    std::string failed;
    if (repairing && !found.empty()) failed = repair(vendors, ven, orderap, or2, found, wait, changed);
    // Without a repair, or after a failed one, every mismatch is left; after a good one only those
    // that do not fit. Three mismatches with one too large count 3 or 1.
    for (const Mismatch& m : found) left += (!repairing || !failed.empty() || !m.fits) ? 1 : 0;
    if (found.empty()) {
      std::printf("%s%lld vendor%s, ok\n", head.c_str(), static_cast<long long>(count), count == 1 ? "" : "s");
    } else if (repairing && failed.empty()) {
      // This can be fewer than were found: vendors deleted, or corrected by a station in the
      // meantime, are not in `changed`.
      std::printf("%s%zu balance%s repaired\n", head.c_str(), changed.size(), changed.size() == 1 ? "" : "s");
      for (const std::string& c : changed) std::printf("    %s\n", c.c_str());
      std::vector<std::string> unrepairable;
      for (const Mismatch& m : found)
        if (!m.fits) unrepairable.push_back("vendor " + name(m.code) + ": its invoices sum to " +
                                            data::moneyText(m.sum) + ", more than VEN.DUE holds (not repairable)");
      if (!unrepairable.empty()) printList("    PROBLEMS:\n", unrepairable);
    } else {
      printList((head + "PROBLEMS:\n").c_str(), lines);
      if (!failed.empty()) std::printf("    not repaired, nothing written: %s\n", failed.c_str());
      else if (!repairing) std::printf("    zeph-data check --repair stores the sums\n");
    }
    problems += left;
  }
  std::vector<std::string> orphans;
  error.clear();
  const std::string payHead = "PAYMENTS the invoices the payments name: ";
  if (!findOrphans(orderap, or2, orphans, error)) {
    std::printf("%sPROBLEMS:\n    %s\n", payHead.c_str(), error.c_str());
    ++problems;
  } else if (orphans.empty()) {
    std::printf("%sok\n", payHead.c_str());
  } else {
    printList((payHead + "PROBLEMS:\n").c_str(), orphans);
    // All of them count, also those beyond the 20 that are listed.
    problems += static_cast<int>(orphans.size());
  }
  return problems;
}
