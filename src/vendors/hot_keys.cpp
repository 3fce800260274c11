/*
 * Looks the procedure up afresh on each call; a null result leads to the message instead of a
 * call.
 */
#include "vendors/hot_keys.h"

#include <string>

#include "services/messages.h"
#include "services/procedures.h"

namespace vendors {

void callOrNotAvailable(std::string_view name, std::string_view what) {
  if (zeph::Procedure proc = zeph::findProcedure(name)) {
    proc();
    return;
  }
  PAUSEMSG_(std::string(what) + " is not available yet");
}

}  // namespace vendors
