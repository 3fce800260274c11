/*
 * Shows and removes status-line notices, through a notice object or the installed hook. Each keeps
 * its own open flag, so a new text replaces the old without opening the line again.
 */
#include "services/status_notice.h"

#include <string>

#include "runtime/accept.h"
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

void installFieldNotices() {
  rt::setNoticeHook([](const std::string& text) {
    static bool open = false;   // no object: the hook outlives every screen
    // Empty text is the signal to take the notice away.
    if (text.empty()) {
      if (open) closeStatusLine();
      open = false;
      return;
    }
    if (!open) openStatusLine();
    open = true;
    SETMESSAGE_(text);
  });
}

}  // namespace screens
