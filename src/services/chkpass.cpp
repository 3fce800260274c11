#include "services/chkpass.h"

#include "services/globals.h"
#include "services/justify.h"
#include "services/messages.h"

int32_t CHKPASS_(int32_t level, std::optional<std::string_view> message) {
  if (Mem.Security == 0 || level == 0 || Mem.User == -1) return 1;
  // Access records cannot be read until the logon is built: refuse.
  if (Mem.AccessMessage) {
    if (!message)
      PAUSEMSG_(Texts::AccessDenied);
    else if (!trimBlanks(*message).empty())
      PAUSEMSG_(*message);
  }
  return 0;
}
