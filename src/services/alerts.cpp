/*
 * Sets which keys are alerted for tables, forms and menus; each procedure replaces the previous
 * set, so the last call decides.
 */
#include "services/alerts.h"

#include "runtime/keys.h"

void TABLEALERT_(uint8_t upDown) {
  rt::clearAlerts();
  rt::alert(258, 260);
  rt::alert(263, 267);
  // Starts at 270 so that 269, like 262 above, is alerted only through upDown.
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
  // 604 falls between the two ranges and stays unalerted whatever the flags.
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

