/*
 * Writes the cancellation banner through a report writer of its own, checking after each step. The
 * append sign goes on a local copy, so Mem.Device keeps its plain name.
 */
#include "printing/show_cancel.h"

#include "runtime/errors.h"
#include "runtime/report.h"
#include "services/chkerr.h"
#include "services/globals.h"
#include "services/report_names.h"

void SHOWCANCEL_() {
  std::string device = Mem.Device;
  markAppend(device);
  rt::Report banner(rt::ReportLayout{});
  rt::clearError();
  banner.open(device);
  CHKERR("SHWCNCL_/28");
  banner.print({"**********************", "*  REPORT CANCELLED  *", "**********************", "\f"});
  CHKERR("SHWCNCL_/29");
  banner.close();
  CHKERR("SHWCNCL_/31");
}
