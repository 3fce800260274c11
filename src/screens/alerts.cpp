/*
 * Sets which keys end an ACCEPT in tables, forms and menus, maps extra keys onto accept, reject
 * and Esc, and brings a form's cursor to a requested stop. The alert procedures clear the old set
 * first, so the one called last decides. The aliases in force are remembered in Keys, the pending
 * stop in Mem.
 */
#include "screens/alerts.h"

#include "frame/globals.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"

void TABLEALERT_(uint8_t upDown) {
  rt::clearAlerts();
  rt::alert(258, 260);
  rt::alert(263, 267);
  rt::alert(270, 3596);
  if (upDown) {
    rt::alert(rt::key::Down);
    rt::alert(rt::key::Up);
  }
}

void FORMALERT_(uint8_t alertUp, uint8_t alertTab) {
  rt::clearAlerts();
  rt::alert(273, 282);
  rt::alert(284);
  rt::alert(288);
  rt::alert(290, 603);
  rt::alert(605, 3596);
  if (alertUp) rt::alert(rt::key::Up);
  if (alertTab) {
    rt::alert(rt::key::Tab);
    rt::alert(rt::key::ShiftTab);
  }
}

void MENUALERT_(uint8_t leftRight) {
  rt::clearAlerts();
  rt::alert(258);
  rt::alert(260);
  rt::alert(263, 264);
  rt::alert(267);
  rt::alert(270, 275);
  rt::alert(277, 3596);
  if (leftRight) {
    rt::alert(rt::key::Left);
    rt::alert(rt::key::Right);
  }
}

namespace {
// One kind of substitution: undo the alias in force, then put the new one in.
void replaceAlias(int16_t& inForce, std::optional<int16_t> alias, int target) {
  // No value leaves the alias in force alone, 0 only removes it, and another number replaces it.
  if (!alias) return;
  if (inForce != 0) {
    rt::keyboard().removeSubstitution(inForce);
    inForce = 0;
  }
  if (*alias != 0) {
    rt::keyboard().substitute(*alias, target);
    inForce = *alias;
  }
}
}  // namespace

void EXTRAKEYS_(std::optional<int16_t> acceptAlias, std::optional<int16_t> rejectAlias,
                std::optional<int16_t> escAlias) {
  replaceAlias(Keys.AcceptInForce, acceptAlias, AcceptKey);
  replaceAlias(Keys.RejectInForce, rejectAlias, RejectKey);
  replaceAlias(Keys.EscInForce, escAlias, rt::key::Esc);
}

void HOTSTOP_(rt::ScreenForm& screen) {
  const int stop = Mem.HotStop;
  if (stop == 0) return;
  // With the stop at 5: ended on 5 or 7, the cursor goes to 5; ended on 3 and heading for 2, it
  // goes to 2 and the stop is dropped; ended on 3 and heading for 4, the stop stays set for a
  // later call.
  const int ended = screen.field();
  if (ended == stop) {
    screen.select(stop);
  } else if (ended > stop) {
    screen.select(stop);
  } else if (screen.nextField() <= ended) {
    // Read before select(ended), which may change it.
    const int next = screen.nextField();
    screen.select(ended);
    screen.select(next);
  } else {
    return;
  }
  Mem.HotStop = 0;
}
