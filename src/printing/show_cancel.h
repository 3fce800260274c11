// SHOWCANCEL_: the banner that ends a report the user stopped, appended to the
// output named by Mem.Device:
//   **********************
//   *  REPORT CANCELLED  *
//   **********************
// and a form feed. It goes through the report writer with the append sign, so
// on a printer it joins the pass's print job (one job with the title block and
// the body, rt::endReportPass), on a disk or screen file it follows the body.
// A failure to write it goes to CHKERR ("SHWCNCL_/28" opening, "SHWCNCL_/29"
// writing, "SHWCNCL_/31" closing).
#pragma once

void SHOWCANCEL_();
