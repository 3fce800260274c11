/*
 * Snapshots a file's buffer and record number, then restores both.
 */
#include "payables/kept_record.h"

#include "runtime/errors.h"

namespace payables {

void KeptRecord::take() {
  bytes_ = file_.buffer().bytes();
  pointer_ = file_.isOpen() ? file_.pointer() : 0;
}

void KeptRecord::giveBack() {
  if (file_.isOpen()) {
    if (pointer_ != 0)
      file_.get(pointer_);
    else
      file_.forgetCurrent();
    if (rt::errorCode() != 0 && pointer_ != 0) file_.forgetCurrent();   // deleted meanwhile
  }
  // Must follow get(), which loads the stored record over the caller's unsaved edits.
  if (!bytes_.empty()) file_.buffer().assign(bytes_);
  rt::clearError();
}

}  // namespace payables
