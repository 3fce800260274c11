#include "program/pass.h"

#include "services/globals.h"
#include "services/messages.h"
#include "services/native.h"

namespace {

// The logon over the logon files is not built yet: with the checks switched on
// the program must not run as if somebody had logged on.
[[noreturn]] void logonUnavailable() {
  PAUSEMSG_("Logon is not available in this version", Msg.Justify, Msg.PauseBeep, Msg.AlarmFore,
            Msg.AlarmBack);
  GODOS(1);
}

}  // namespace

int32_t PASS_(uint8_t job) {
  if (job < 1 || job > 3) {
    PAUSEMSG_("Invalid \"Job\" parameter in call to Pass_()");
    GODOS(1);
  }
  const uint8_t savedPolicy = Mem.CreatePolicy;
  Mem.CreatePolicy = Mem.PassCreatePolicy;
  int32_t result = 0;
  switch (job) {
    case 1:
      if (Mem.Security) logonUnavailable();
      result = 1;
      break;
    case 2:
      if (Mem.Security && Mem.PassKeyLogon) logonUnavailable();
      result = 0;
      break;
    case 3:
      if (Mem.Security && Mem.PassKeyLogon) logonUnavailable();
      result = 1;
      break;
  }
  Mem.CreatePolicy = savedPolicy;
  return result;
}
