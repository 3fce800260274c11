// BALUPDATE (ZEPH05): the balance update as a procedure with no screen of its
// own: the files it needs, the access check, and the user told when the balance
// could not be stored (balance.h).
#include <string>

#include "data/open_files.h"
#include "data/records.h"
#include "runtime/expr.h"
#include "services/chkpass.h"
#include "services/globals.h"
#include "services/messages.h"
#include "vendors/balance.h"

void BALUPDATE() {
  // Taken before OPEN_: a file opened afresh starts with a cleared buffer.
  const std::string code = VEN.CODE.get();
  if (rt::clip(code).empty()) return;
  int32_t vendorsHere = 0, orderapHere = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, vendorsHere, VEN, "VENDORS");
  OPEN_(ORDERAP, Mem.OrderApOpen, orderapHere, OR2, "ORDERAP");
  if (CHKPASS_(Access.Balance)) {
    VEN.CODE = code;
    const vendors::DueResult r = vendors::updateVendorBalance(code);
    if (r.ok()) Mem.Action = 0;
    else PAUSEMSG_("Balance of " + rt::clip(code) + " not updated: " + r.text);
  }
  CLOSE_(ORDERAP, Mem.OrderApOpen, orderapHere);
  CLOSE_(VENDORS, Mem.VendorsOpen, vendorsHere);
}
