// SALESPOST (ZEPH23): the payment, its invoices and the vendors' balances
// written as one unit of work (posting.h).
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unistd.h>
#include <string>
#include <vector>

#include "data/open_files.h"
#include "data/records.h"
#include "data/records_vendor_due.h"
#include "payables/posting.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/unit_of_work.h"
#include "services/chkpass.h"
#include "services/globals.h"

PostGroup Post;

namespace payables {
namespace {

constexpr double kFirstHoldWait = 0.1;   // seconds: a record held elsewhere is noticed at once
constexpr int kLookups = 3;              // held reads that may find another record under the key
constexpr size_t kMessageWidth = 30;     // Mem.Message is a STRING(30)
constexpr int kRecoveryRounds = 8;       // postings started over for another station's unfinished unit
constexpr useconds_t kRecoveryPauseUs = 20000;
double g_holdWait = kPostingHoldWaitSeconds;

// A failure of the run time's last operation, or one of the posting's own.
struct Failure {
  PostOutcome outcome;
  int code;
  std::string text;
};

Failure runTime(PostOutcome outcome, const std::string& what) {
  const int code = rt::errorCode();
  Failure f{code == rt::RecordHeld ? PostOutcome::Held : outcome, code,
            what.empty() ? rt::errorText() : what + ": " + rt::errorText()};
  rt::clearError();
  return f;
}

// GET by `key` with a hold: first briefly, then for the full wait while another
// station holds the record. 0, or the run time's code (35 not found, 43 held).
// `same` tells whether what was read is still the record looked for (the key
// finds it before the hold is taken; its holder may renumber or rename it).
template <class Same>
int heldGet(rt::RecordFile& file, int key, const std::function<void()>& setKey, Same same) {
  for (int attempt = 0; attempt < kLookups; ++attempt) {
    setKey();
    file.hold(kFirstHoldWait);
    file.get(key);
    if (rt::errorCode() == rt::RecordHeld) {
      setKey();
      file.hold(g_holdWait);
      file.get(key);
    }
    if (const int c = rt::errorCode()) return c;
    if (same()) return 0;
    file.release();
  }
  rt::setError(rt::RecordNotFound);
  return rt::RecordNotFound;
}

bool fits(const rt::DecimalField& field, int64_t scaled) {
  const int64_t limit = rt::decimalLimit(field.def());
  return scaled <= limit && scaled >= -limit;
}

// What the posting changes on one invoice.
struct InvoiceChange {
  int64_t delta = 0;       // added to AMTPAID, taken from AMTDUE (cents)
  bool required = false;   // the payment's own invoice: it must be on file
};

class Posting {
 public:
  explicit Posting(const std::vector<uint8_t>& wanted) : wanted_(wanted) {}

  // Stages everything; nullopt-like: outcome Posted when the unit is ready to commit.
  Failure stage();
  Failure commit();
  void abandon() { unit_.abandon(); }
  PostResult& result() { return result_; }

 private:
  Failure stagePayment();
  Failure stageInvoices();
  Failure stageVendors();

  rt::UnitOfWork unit_;
  std::vector<uint8_t> wanted_;        // the payment to store
  PaymentpRecord want_;                // ... as fields
  std::map<int64_t, InvoiceChange> invoices_;
  std::map<std::string, int64_t> dueDelta_;   // vendor code (padded) -> change of its invoices' AMTDUE
  std::set<std::string> vendors_;             // vendor codes (padded) to recompute
  std::vector<uint8_t> ownInvoice_;           // the payment's invoice as it will be
  PostResult result_;
};

Failure Posting::stagePayment() {
  want_.assign(wanted_);
  const PaymentpRecord& before = Post.Before;
  bool stored = false;
  if (before.RECIEPTNUM.get() != 0) {
    const int64_t number = before.RECIEPTNUM.get();
    const int c = heldGet(PAYMENTP, PaymentpRecord::RECIEPT, [&] { IN2.RECIEPTNUM = number; },
                          [&] { return IN2.RECIEPTNUM.get() == number; });
    if (c == 0) {
      if (IN2.bytes() != before.bytes()) {
        rt::clearError();
        return {PostOutcome::PaymentChanged, 0, "Changed By Another Station!"};
      }
      stored = true;
    } else if (c != rt::RecordNotFound) {
      return runTime(PostOutcome::NotRead, "Payment " + std::to_string(number));
    }
    rt::clearError();
  }
  IN2.assign(wanted_);
  if (stored) unit_.put(PAYMENTP);
  else unit_.add(PAYMENTP);
  if (rt::errorCode() != 0) return runTime(PostOutcome::NotWritten, "Payment");

  // The difference against what the stored copy applied (a payment deleted
  // meanwhile left its amount on the invoice, so its copy still counts).
  const int64_t oldOrder = before.ORDER.get(), oldAmount = before.AMTDUE.scaled();
  const int64_t newOrder = want_.ORDER.get(), newAmount = want_.AMTDUE.scaled();
  if (oldOrder == newOrder) {
    invoices_[newOrder].delta += newAmount - oldAmount;
  } else {
    if (oldOrder != 0) invoices_[oldOrder].delta -= oldAmount;
    invoices_[newOrder].delta += newAmount;
  }
  invoices_[newOrder].required = true;
  return {PostOutcome::Posted, 0, {}};
}

Failure Posting::stageInvoices() {
  const int64_t own = want_.ORDER.get();
  for (const auto& [order, change] : invoices_) {   // in order-number order: no two stations wait for each other
    const std::string name = "Invoice " + std::to_string(order);
    int c = rt::RecordNotFound;
    if (order != 0)
      c = heldGet(ORDERAP, OrderapRecord::ORDER_KEY, [&] { OR2.ORDER = order; },
                  [&] { return OR2.ORDER.get() == order; });
    if (c == rt::RecordNotFound) {
      rt::clearError();
      if (change.required) return {PostOutcome::InvoiceMissing, rt::RecordNotFound, name + " is not on file"};
      result_.notes.push_back(name + " is not on file: its amount could not be given back");
      continue;
    }
    if (c != 0) return runTime(PostOutcome::NotRead, name);
    ++result_.invoiceReads;
    const std::string vendor = OR2.CUS_CODE.get();
    if (!rt::clip(vendor).empty()) vendors_.insert(vendor);
    if (change.delta != 0) {
      const int64_t paid = OR2.AMTPAID.scaled() + change.delta, due = OR2.AMTDUE.scaled() - change.delta;
      if (!fits(OR2.AMTPAID, paid) || !fits(OR2.AMTDUE, due))
        return {PostOutcome::TooLarge, 0, "Amount does not fit invoice " + std::to_string(order)};
      OR2.AMTPAID.setScaled(paid);
      OR2.AMTDUE.setScaled(due);
      unit_.put(ORDERAP);
      if (rt::errorCode() != 0) return runTime(PostOutcome::NotWritten, name);
      dueDelta_[vendor] -= change.delta;
      result_.invoices.push_back(order);
    }
    if (order == own) {
      ownInvoice_ = OR2.bytes();
      result_.amountDue = OR2.AMTDUE.scaled();
      result_.amountPaid = OR2.AMTPAID.scaled();
    }
  }
  return {PostOutcome::Posted, 0, {}};
}

Failure Posting::stageVendors() {
  if (!rt::clip(want_.CUS_CODE.get()).empty()) {
    VEN.CODE = want_.CUS_CODE.get();
    vendors_.insert(VEN.CODE.get());   // padded as VENDORS holds it
  }
  for (const std::string& code : vendors_) {   // in code order, after every invoice
    const std::string name = "Vendor " + rt::clip(code);
    const int c = heldGet(VENDORS, VendorsRecord::VEND_KEY, [&] { VEN.CODE = code; },
                          [&] { return VEN.CODE.get() == code; });
    if (c == rt::RecordNotFound) {
      rt::clearError();
      result_.notes.push_back(name + " is not on file: no balance to keep");
      continue;
    }
    if (c != 0) return runTime(PostOutcome::NotRead, name);
    const data::DueSum sum = data::sumVendorDue(ORDERAP, OR2, code);
    result_.invoiceReads += sum.reads;
    if (!sum.ok()) return runTime(PostOutcome::NotRead, "Invoices of " + rt::clip(code));
    const auto delta = dueDelta_.find(code);
    const int64_t due = sum.cents + (delta == dueDelta_.end() ? 0 : delta->second);
    if (!data::fitsVendorDue(due)) return {PostOutcome::TooLarge, 0, "Balance of " + rt::clip(code) + " too large"};
    if (VEN.DUE.scaled() != due) {
      VEN.DUE.setScaled(due);
      unit_.put(VENDORS);
      if (rt::errorCode() != 0) return runTime(PostOutcome::NotWritten, name);
    }
    result_.vendors.push_back(rt::clip(code));
  }
  return {PostOutcome::Posted, 0, {}};
}

Failure Posting::stage() {
  Failure f = stagePayment();
  if (f.outcome == PostOutcome::Posted) f = stageInvoices();
  if (f.outcome == PostOutcome::Posted) f = stageVendors();
  return f;
}

Failure Posting::commit() {
  unit_.commit();
  if (rt::errorCode() != 0) return runTime(PostOutcome::NotWritten, "");
  // The buffers as written, for the form's display.
  IN2.assign(wanted_);
  if (!ownInvoice_.empty()) {
    OR2.assign(ownInvoice_);
    ORDERAP.get(OrderapRecord::ORDER_KEY);
  }
  if (!rt::clip(want_.CUS_CODE.get()).empty()) {
    VEN.CODE = want_.CUS_CODE.get();
    VENDORS.get(VendorsRecord::VEND_KEY);
  }
  rt::clearError();
  return {PostOutcome::Posted, 0, {}};
}

}  // namespace

void setPostingHoldWait(double seconds) { g_holdWait = seconds; }

}  // namespace payables

void SALESPOST() {
  using payables::PostOutcome;
  // Taken before OPEN_: a file opened afresh starts with a cleared buffer.
  const std::vector<uint8_t> wanted = IN2.bytes();
  Post.Result = {};
  int32_t vendorsHere = 0, orderapHere = 0, paymentpHere = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, vendorsHere, VEN, "VENDORS");
  OPEN_(ORDERAP, Mem.OrderApOpen, orderapHere, OR2, "ORDERAP");
  OPEN_(PAYMENTP, Mem.PaymentPOpen, paymentpHere, IN2, "PAYMENTP");
  IN2.assign(wanted);
  const int64_t paymentHeld = PAYMENTP.held();

  payables::Failure f{PostOutcome::AccessRefused, 0, std::string(Texts::AccessDenied)};
  if (CHKPASS_(Access.Posting)) {
    for (int attempt = 0;; ++attempt) {
      payables::Posting posting(wanted);
      f = posting.stage();
      // Every record is held now. A station killed in the middle of its commit
      // leaves its records free and part of its unit written until recovery
      // finishes it: values read from such a record must not be built on. So
      // when a unit is unfinished, or was just finished, everything is let go,
      // recovery runs without this posting's holds, and the posting starts over.
      if (f.outcome == PostOutcome::Posted) {
        const rt::UnitRecovery pending = rt::recoverUnits();
        if (pending.forward + pending.back + pending.left > 0) {
          posting.abandon();
          VENDORS.release();
          ORDERAP.release();
          if (PAYMENTP.held() != paymentHeld) PAYMENTP.release();
          if (attempt + 1 < payables::kRecoveryRounds) {
            rt::recoverUnits();
            usleep(payables::kRecoveryPauseUs);
            continue;
          }
          f = {PostOutcome::NotWritten, 0, "Unfinished work of another station: try again"};
        }
      }
      if (f.outcome == PostOutcome::Posted) f = posting.commit();
      Post.Result = std::move(posting.result());
      break;
    }
  }
  Post.Result.outcome = f.outcome;
  Post.Result.code = f.code;
  Post.Result.text = f.text;
  if (f.outcome == PostOutcome::Posted) {
    Mem.Action = 0;
    Mem.Message.clear();
  } else {
    Post.Result.invoices.clear();
    Post.Result.vendors.clear();
    IN2.assign(wanted);
    Mem.Message = f.text.substr(0, std::min(f.text.size(), payables::kMessageWidth));
  }
  Mem.AmountDue = 0;

  // The holds this posting took (the unit's own are gone with it).
  VENDORS.release();
  ORDERAP.release();
  if (PAYMENTP.held() != paymentHeld) PAYMENTP.release();
  rt::clearError();
  CLOSE_(PAYMENTP, Mem.PaymentPOpen, paymentpHere);
  CLOSE_(ORDERAP, Mem.OrderApOpen, orderapHere);
  CLOSE_(VENDORS, Mem.VendorsOpen, vendorsHere);
}
