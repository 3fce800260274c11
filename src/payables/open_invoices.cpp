// MAN (ZEPH25): the open invoices of one vendor, the payment form's invoice
// lookup (the calling contract is in payables/payment_lists.h). The list is the
// vendor's range of OR2.CUST_INV (vendor code, then invoice number), passing
// over the vendor's paid invoices; the open total is summed over the same range
// once when the list opens. So opening, paging past either end of the list and
// the locator read the vendor's own invoices and at most the one record that
// ends the range, never another vendor's, however large ORDERAP is.
//
// What is particular here:
//  - An invoice is open when its amount due is above 0. Those whose own
//    invoice number is 0 count in the total but are not listed (the list is in
//    invoice-number order, which leaves blank numbers out).
//  - The locator takes digits only and finds the first open invoice whose
//    invoice number is not lower (the last one when none is).
//  - Always a lookup: nothing is added, changed or deleted (Ins, Del, Ctrl-C
//    and Ctrl-M are not answered).
//  - Money is summed in cents.
#include <cstdint>
#include <string>

#include "data/records.h"
#include "payables/kept_record.h"
#include "payables/list_call.h"
#include "payables/payment_lists.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/screen.h"
#include "screens/table.h"
#include "services/chkerr.h"
#include "services/globals.h"
#include "services/messages.h"

namespace payables {
namespace {

using screens::Change;

constexpr uint8_t kWindow = rt::attr(15, 1);   // bright white on blue
constexpr int kTitle = rt::attr(14, 1);        // yellow on blue
constexpr int kValue = rt::attr(11, 1);        // light cyan on blue
constexpr int kPageRows = 12;

// What one call works with: the vendor, the typed invoice, the total, and the
// caller's buffers to give back.
struct OpenInvoices {
  std::string code;          // the vendor, padded to the code's width
  int64_t typedOrder = 0;    // OR2.ORDER as the caller left it
  int64_t totalCents = 0;
  int64_t listed = 0;        // open invoices the list shows
  KeptRecord vendor{VENDORS};
  KeptRecord invoice{ORDERAP};
};

bool isOpen(const rt::Record& r) { return r.getInt(OR2.AMTDUE.index()) > 0; }
bool listable(const rt::Record& r) { return isOpen(r) && r.getInt(OR2.INVOICENUM.index()) != 0; }

screens::WindowLayout invoicesWindow() {
  screens::WindowLayout w;
  w.row = 1;
  w.col = 1;
  w.rows = 25;
  w.cols = 72;
  w.attr = kWindow;
  w.frame = rt::FrameStyle::Double;
  w.rules = {{.row = 7, .col = 2, .cols = 70, .style = rt::FrameStyle::Single}};
  w.texts = {
      {2, 30, "Open Invoices", kTitle},
      {4, 3, "Invoice Locator:"},
      {4, 44, "PAYABLES", kTitle},
      {6, 3, "Invoice #"},
      {6, 13, "Comp Inv#"},
      {6, 25, "Inv Date"},
      {6, 40, "Inv Total"},
      {6, 51, "Amount Due"},
      {6, 63, "Company"},
      {20, 8, "Name:"},
      {21, 29, "Total Open Invoices"},
      {24, 23, "  Press Escape When Finish  "},
  };
  return w;
}

// The vendor's total and how many of its open invoices the list shows, read
// once over the vendor's range.
void sumOpen(OpenInvoices& s, screens::TableRun& run) {
  int64_t reads = 0;
  OR2.clear(rt::ClearTo::Lowest);
  OR2.CUS_CODE = s.code;
  ORDERAP.setAtValue(OrderapRecord::CUST_INV);
  if (rt::errorCode() != 0) CHKERR("ZEPH25/131");
  for (;;) {
    ORDERAP.next();
    if (rt::errorCode() == rt::RecordNotAvailable) break;   // the end of the file
    if (rt::errorCode() != 0) CHKERR("ZEPH25/134");
    ++reads;
    if (OR2.CUS_CODE.get() != s.code) break;   // the next vendor's first invoice
    if (!isOpen(OR2)) continue;
    s.totalCents += OR2.AMTDUE.scaled();
    if (listable(OR2)) ++s.listed;
  }
  rt::clearError();
  run.countReads(reads);
}

// The vendor's record for the "Name:" line (a blank buffer when it is missing).
void readVendor(const std::string& code) {
  VEN.clear();
  VEN.CODE = code;
  VENDORS.get(VendorsRecord::VEND_KEY);
  if (rt::errorCode() == rt::RecordNotFound) {
    VEN.clear();
  } else if (rt::errorCode() != 0) {
    CHKERR("ZEPH25/141");
  }
  rt::clearError();
}

// Where the list opens: on the typed invoice when the list shows it, else
// before the vendor's first invoice.
void placeStart(const OpenInvoices& s) {
  if (s.typedOrder > 0) {
    OR2.clear();
    OR2.ORDER = s.typedOrder;
    ORDERAP.get(OrderapRecord::ORDER_KEY);
    if (rt::errorCode() == 0 && OR2.CUS_CODE.get() == s.code && listable(OR2)) return;
    if (rt::errorCode() != 0 && rt::errorCode() != rt::RecordNotFound) CHKERR("ZEPH25/152");
    rt::clearError();
  }
  ORDERAP.forgetCurrent();
  OR2.clear();
  OR2.CUS_CODE = s.code;
}

screens::TableDesc invoicesTable(OpenInvoices& s) {
  screens::TableDesc d;
  d.name = "MAN";
  d.files = {{&VENDORS, &Mem.VendorsOpen, "VENDORS"}};
  d.file = {&ORDERAP, &Mem.OrderApOpen, "ORDERAP"};
  d.key = OrderapRecord::CUST_INV;
  d.keyField = OR2.INVOICENUM.index();
  d.pageRows = kPageRows;
  d.range = vendorRange(OR2.CUS_CODE.index(), s.code);
  d.filter = listable;
  d.window = invoicesWindow();
  d.help = "VENOPEN";
  d.listRow = 8;
  d.barCol = 2;
  d.barWidth = 70;
  d.listAttr = kWindow;
  d.columns = {
      {.col = 3, .field = OR2.ORDER.index(), .picture = "@n8"},
      {.col = 13, .field = OR2.INVOICENUM.index(), .picture = "@n9"},
      {.col = 25, .field = OR2.DATE.index(), .picture = "@d10"},
      {.col = 38, .field = OR2.TOTAL.index(), .picture = "@n$11.2"},
      {.col = 51, .field = OR2.AMTDUE.index(), .picture = "@n$-10.2"},
      {.col = 63, .field = OR2.COMPCODE.index(), .picture = "@s8"},
  };
  d.locatorRow = 4;
  d.locatorCol = 20;
  d.locatorPicture = "@n9";
  d.upMarkRow = 8;
  d.downMarkRow = 8 + kPageRows - 1;
  d.markLeftCol = 1;
  d.markRightCol = 72;
  d.details = {
      {.row = 20, .col = 15, .picture = "@s8", .value = rt::Binding(s.code), .attr = kValue},
      {.row = 20, .col = 25, .picture = "@s35", .value = rt::Binding(VEN.NAME), .attr = kValue},
      {.row = 22, .col = 33, .picture = "@n$11.2",
       .value = rt::Binding::number([&s] { return static_cast<double>(s.totalCents) / 100.0; }, [](double) {}),
       .attr = kValue},
  };
  lookOnly(d);
  d.onEntry = [&s] {
    s.vendor.take();
    s.invoice.take();
    Mem.Action = 4;
    return Change::None;
  };
  d.afterOpen = [&s](screens::TableRun& run) {
    readVendor(s.code);
    if (rt::clip(s.code).empty()) {
      s.listed = 0;
    } else {
      sumOpen(s, run);
    }
    if (s.listed == 0) {
      run.screen().displayAll();   // the vendor and its total of 0 under the message
      PAUSEMSG_("No open invoices");
      return Change::Leave;
    }
    placeStart(s);
    return Change::None;
  };
  d.onLeave = [&s](screens::TableRun&) {
    s.vendor.giveBack();
    if (Mem.Action != 0) s.invoice.giveBack();   // chosen: the invoice stays in the buffer
  };
  d.at = {.lineRead = "ZEPH25/382",
          .forwardRead = "ZEPH25/616",
          .backwardRead = "ZEPH25/625",
          .positionBefore = "ZEPH25/506",
          .positionAfter = "ZEPH25/488",
          .currentRecord = "ZEPH25/562",
          .boundsFirst = "ZEPH25/670",
          .boundsLast = "ZEPH25/679"};
  return d;
}

}  // namespace

void MAN() {
  OpenInvoices s;
  // Taken before the files open: a file opened afresh starts with a cleared buffer.
  s.code = VEN.CODE.get();
  s.typedOrder = OR2.ORDER.get();
  screens::runTable(invoicesTable(s));
}

}  // namespace payables
