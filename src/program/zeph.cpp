#include "frame/zeph.h"

#include "data/open_files.h"
#include "frame/apmenu.h"
#include "frame/clock.h"
#include "frame/globals.h"
#include "frame/help_window.h"
#include "frame/pass.h"
#include "runtime/help.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "screens/alerts.h"

void ZEPH() {
  rt::Screen& s = rt::screen();
  s.setHue(7, 0);
  s.blank(1, 1, rt::kRows, rt::kCols);
  s.setHueDefault();

  rt::setHelpFile("HELP.HLP");
  zeph::installHelpWindow();

  Tag.Mode = sSingleMulti;
  G_OPENFILES();
  EXTRAKEYS_(Keys.AcceptAlias, Keys.RejectAlias, Keys.EscAlias);
  PASS_(1);
  if (Mem.IdleOn) rt::keyboard().setIdle(IDLE_, Mem.IdleSeconds);

  APMENU();
}
