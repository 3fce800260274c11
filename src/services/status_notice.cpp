#include "services/status_notice.h"

#include "services/messages.h"

namespace screens {

void StatusNotice::show(std::string_view text) {
  if (!open_) openStatusLine();
  open_ = true;
  SETMESSAGE_(text);
}

void StatusNotice::clear() {
  if (!open_) return;
  closeStatusLine();
  open_ = false;
}

}  // namespace screens
