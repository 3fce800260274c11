// What the lists the payment form opens (payables/payment_lists.h) share: the
// vendor's range of a key, the settings of a list that changes nothing, and
// the call of a view-only list, which keeps the form's records and request
// while it runs and gives them back when it leaves.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "payables/kept_record.h"
#include "runtime/record_file.h"
#include "screens/table.h"

namespace payables {

// The records of one vendor on a key that starts with the vendor code:
// codeField is that code's field, code the vendor padded to its width.
screens::KeyRange vendorRange(int codeField, const std::string& code);

// A list that adds, changes and deletes nothing, and does not answer Ins,
// Del, Ctrl-C or Ctrl-M either.
void lookOnly(screens::TableDesc& d);

// A view-only list called from the payment form. enter() (the table's
// onEntry) keeps the files' buffers and current records and Mem.Action, then
// sets Mem.Action 0: a list to look at, whatever the form asked for. leave()
// (its onLeave) gives all of them back as they were.
class ViewListCall {
 public:
  ViewListCall(std::initializer_list<rt::RecordFile*> files);

  void enter();
  void leave();

 private:
  std::vector<KeptRecord> kept_;
  int16_t action_ = 0;
};

}  // namespace payables
