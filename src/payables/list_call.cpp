/*
 * Builds the vendor key range and view-only settings for lists, and brackets a list call by saving
 * and restoring records and Mem.Action.
 */
#include "payables/list_call.h"

#include "services/globals.h"

namespace payables {

screens::KeyRange vendorRange(int codeField, const std::string& code) {
  // The lambdas hold their own copies of code, so the range doesn't depend on the caller's string;
  // both bounds are the same vendor.
  return {
      .setLow = [codeField, code](rt::Record& r) { r.setString(codeField, code); },
      .setHigh = [codeField, code](rt::Record& r) { r.setString(codeField, code); },
      .contains = [codeField, code](const rt::Record& r) { return r.getString(codeField) == code; },
  };
}

void lookOnly(screens::TableDesc& d) {
  d.addAllowed = d.changeAllowed = d.deleteAllowed = false;
  d.answersInsert = d.answersCopy = d.answersDelete = d.answersMultiAdd = false;
}

ViewListCall::ViewListCall(std::initializer_list<rt::RecordFile*> files) {
  kept_.reserve(files.size());
  for (rt::RecordFile* f : files) kept_.emplace_back(*f);
}

void ViewListCall::enter() {
  for (KeptRecord& k : kept_) k.take();
  // Saved before the zeroing, so leave() can restore the caller's request.
  action_ = Mem.Action;
  Mem.Action = 0;
}

void ViewListCall::leave() {
  for (KeptRecord& k : kept_) k.giveBack();
  Mem.Action = action_;
}

}  // namespace payables
