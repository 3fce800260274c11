#include "placeholders.h"

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/record_claim.h"
#include "tool_files.h"

LeftPlaceholders leftPlaceholders(bool remove) {
  LeftPlaceholders out;
  const rt::FileDef& def = data::paymentpDef();
  if (!dataFileExists(def)) return out;
  PaymentpRecord rec;
  rt::RecordFile f(def, rec);
  f.open(rt::OpenMode::Shared);
  if (rt::errorCode() != 0) {
    out.error = lastError();
    rt::clearError();
    return out;
  }
  std::vector<std::pair<int64_t, int64_t>> found;   // record number, receipt
  f.set(rt::kRecordOrder);
  for (f.next(); rt::errorCode() == 0; f.next()) {
    if (!isPaymentPlaceholder(rec)) continue;
    if (rt::claimedElsewhere(def, f.pointer()))
      ++out.open;
    else
      found.push_back({f.pointer(), rec.RECIEPTNUM});
  }
  rt::clearError();
  for (const auto& [recno, receipt] : found) {
    out.receipts.push_back(receipt);
    if (!remove) continue;
    f.hold(0);
    f.get(recno);
    if (rt::errorCode() != 0) {   // gone meanwhile, or held by a station at work on it
      rt::clearError();
      f.release();
      continue;
    }
    // A station may have taken the number back meanwhile (record numbers are reused).
    if (isPaymentPlaceholder(rec) && rec.RECIEPTNUM == receipt && !rt::claimedElsewhere(def, recno)) {
      f.remove();
      if (rt::errorCode() == 0) ++out.removed;
      else if (out.error.empty()) out.error = lastError();
      rt::clearError();
    }
    f.release();
  }
  f.close();
  return out;
}
