#include "program/procedure_table.h"

#include "codes/codes.h"
#include "payables/payables.h"
#include "payables/payment_lists.h"
#include "payables/posting.h"
#include "reports/code_listings.h"
#include "reports/reports.h"
#include "reports/statements.h"
#include "reports/vendor_reports.h"
#include "printing/get_device.h"
#include "printing/printer_control.h"
#include "printing/printer_screens.h"
#include "printing/set_dest.h"
#include "printing/show_cancel.h"
#include "program/clean_report.h"
#include "services/report_destination.h"
#include "services/procedures.h"
#include "services/tag_lookup.h"
#include "tags/pointer1.h"
#include "tags/tags.h"
#include "vendors/balance.h"
#include "vendors/vendors.h"

namespace zeph {

void installProcedureTable() {
  static const NamedProcedure table[] = {
      {"VENDOR", VENDOR},
      {"VENDOR2", VENDOR2},
      {"VENDOR_UPD", VENDOR_UPD},
      {"TAXTBLE", codes::TAXTBLE},
      {"TAXFORM", codes::TAXFORM},
      {"TERMS", codes::TERMS},
      {"TERMSUPD", codes::TERMSUPD},
      {"SHIP", codes::SHIP},
      {"SV_FORM", codes::SV_FORM},
      {"PRINTTA", reports::PRINTTA},   // F5 of the code tables: their listings
      {"PRINTPT", reports::PRINTPT},
      {"PRINTSV", reports::PRINTSV},
      {"PRODCARRY", PRODCARRY},
      {"BALUPDATE", BALUPDATE},
      // The payment form's lists, and the posting it hands a saved payment to.
      {"MAN", payables::MAN},
      {"CHECKS", payables::CHECKS},
      {"HISTORY", payables::HISTORY},
      {"PAYMENT", payables::PAYMENT},
      {"PAYMENTUP", payables::PAYMENTUP},
      {"REPORTX", reports::REPORTX},
      {"OPENINV", reports::OPENINV}, {"STATENET", reports::STATENET}, {"CUSTNET", reports::CUSTNET},
      {"DAYS", reports::DAYS}, {"DAYS2", reports::DAYS2},
      {"SALESPOST", SALESPOST},
      {"POINTER1", POINTER1},
      // The vendor list and labels behind the vendor print module's F5.
      {"CUSTLISTF", reports::CUSTLISTF},
      {"REPORT", reports::REPORT},
      {"CUSTLIST", reports::CUSTLIST},
      {"LABEL", reports::LABEL},
      // The printers and the preparation of their codes for a report pass.
      {"GETPRNCTL__", GETPRNCTL__},
      {"UPDPRNCTL__", UPDPRNCTL__},
      {"INITPC_PRN_", INITPC_PRN_},
      {"INITPC_VIEW_", INITPC_VIEW_},
      {"INITPC_DISK_", INITPC_DISK_},
  };
  setProcedureTable(table);
  // The report run's destination calls.
  ReportDestination destination;
  destination.getDevice = [](uint8_t& d, int16_t& copies, bool fromViewer) {
    return GETDEVICE_(d, copies, fromViewer) == 1;
  };
  destination.setDest = [](uint8_t d) { return SETDEST_(d); };
  destination.showCancel = [] { SHOWCANCEL_(); };
  destination.cleanRpt = CLEANRPT_;
  destination.openPrinterControl = OPENPC_;
  destination.closePrinterControl = [](int32_t here) { CLOSEPC_(here); };
  setReportDestination(destination);
  // The tag lookups of the reports that print tagged records only.
  setTagLookup({OPENTF_, CLOSETF_, tags::isTagged, tags::listTagged});
}

}  // namespace zeph
