#include "payables/receipts.h"

#include <memory>

#include "runtime/errors.h"
#include "runtime/record_claim.h"
#include "services/chkerr.h"
#include "services/native.h"

namespace payables {
namespace {

constexpr double kFirstHoldWait = 0.1;
double g_holdWait = 120;

// The station's own placeholder while its form is open.
struct Own {
  int64_t record = 0, receipt = 0;
  rt::RecordClaim claim;
  int endStep = 0;
};
Own g_own;

void forgetOwn() {
  g_own.claim.release();
  if (g_own.endStep) removeEndStep(g_own.endStep);
  g_own.endStep = 0;
  g_own.record = g_own.receipt = 0;
}

// The highest receipt number on file (0: none).
int64_t highestReceipt() {
  PAYMENTP.set(PaymentpRecord::RECIEPT);
  PAYMENTP.previous();
  if (rt::errorCode() == rt::RecordNotAvailable) {
    rt::clearError();
    return 0;
  }
  CHKERR("ZEPH21/729");
  return IN2.RECIEPTNUM;
}

}  // namespace

bool isPlaceholder(const PaymentpRecord& rec) { return isPaymentPlaceholder(rec); }

Allocation storePlaceholder() {
  for (int attempt = 0; attempt < kAllocationAttempts; ++attempt) {
    const int64_t highest = highestReceipt();
    if (highest >= kLargestReceipt) return Allocation::Exhausted;
    IN2.clear();
    IN2.RECIEPTNUM = highest + 1;
    PAYMENTP.add();
    if (rt::errorCode() == rt::DuplicateKey) {   // another station has just taken it
      rt::clearError();
      continue;
    }
    CHKERR("ZEPH21/731");
    forgetOwn();
    g_own.record = PAYMENTP.pointer();
    g_own.receipt = IN2.RECIEPTNUM;
    g_own.claim.claim(PAYMENTP.def(), g_own.record);
    g_own.endStep = addEndStep([] {
      if (g_own.record != 0 && PAYMENTP.isOpen()) removeOwnPlaceholder();
    });
    return Allocation::Stored;
  }
  return Allocation::Busy;
}

int64_t ownPlaceholder() { return g_own.record; }

void keepOwnPlaceholder() { forgetOwn(); }

void removeOwnPlaceholder() {
  if (g_own.record == 0) return;
  const int64_t record = g_own.record, receipt = g_own.receipt;
  // Forgotten first: an error inside ends the program, whose end step must not try again.
  forgetOwn();
  removePlaceholder(PAYMENTP, IN2, record, receipt);
}

bool removePlaceholder(rt::RecordFile& file, PaymentpRecord& buf, int64_t recordNumber, int64_t receipt) {
  file.hold(kFirstHoldWait);
  file.get(recordNumber);
  if (rt::errorCode() == rt::RecordHeld) {   // another station holds it: wait for it
    rt::clearError();
    file.hold(g_holdWait);
    file.get(recordNumber);
  }
  const int err = rt::errorCode();
  if (err == rt::RecordNotFound) {   // gone already
    rt::clearError();
    file.release();
    return true;
  }
  if (err == rt::RecordHeld) {   // still held: leave it for `zeph-data check`
    rt::clearError();
    return false;
  }
  CHKERR("ZEPH21/772");
  if (!(buf.RECIEPTNUM == receipt && isPlaceholder(buf))) {   // the number holds another record now
    file.release();
    return true;
  }
  file.remove();
  CHKERR("ZEPH21/773");
  return true;
}

void setPlaceholderHoldWait(double seconds) { g_holdWait = seconds; }

}  // namespace payables
