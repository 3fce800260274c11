/*
 * Start-up is one straight sequence that ends in the main menu, and its order matters: the
 * company's security setting decides what PASS_(1) does.
 */
#include "program/zeph.h"

#include "data/open_files.h"
#include "program/apmenu.h"
#include "program/clock.h"
#include "program/logon_files.h"
#include "program/pass.h"
#include "program/procedure_table.h"
#include "runtime/help.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "services/alerts.h"
#include "services/globals.h"
#include "services/help_window.h"
#include "services/status_notice.h"
#include "tags/tags.h"

void ZEPH() {
  zeph::installProcedureTable();
  zeph::installAccessRecords();

  rt::Screen& s = rt::screen();
  s.setHue(7, 0);
  s.blank(1, 1, rt::kRows, rt::kCols);
  s.setHueDefault();

  rt::setHelpFile("HELP.HLP");
  zeph::installHelpWindow();
  screens::installFieldNotices();

  Tag.Mode = sSingleMulti;
  G_OPENFILES();
  EXTRAKEYS_(Keys.AcceptAlias, Keys.RejectAlias, Keys.EscAlias);
  // This only switches the checks on; a Mem.Security already set stays set. It must come before
  // PASS_(1), which logs nobody on while it is 0.
  if (zeph::companySecurityOn()) Mem.Security = 1;
  PASS_(1);
  if (Mem.IdleOn) rt::keyboard().setIdle(IDLE_, Mem.IdleSeconds);

  APMENU();
  // Tags of nobody belong to this station and end with it.
  ENDTAGS_();
}
