// HISTORY (ZEPH09): the payments of the vendor of the payment on the form, by
// invoice number and then receipt number, view only (F5 on the payment form;
// the calling contract is in payables/payment_lists.h). The list is the
// vendor's range of IN2.CUST_INV (vendor code, invoice number, receipt number),
// so opening, paging past either end and the invoice locator read the vendor's
// own payments and at most the one record that ends the range.
//
// What is particular here:
//  - The locator takes digits only and finds the vendor's first payment whose
//    invoice number (the vendor's own, IN2.INVOICENUM) is not lower.
//  - Payments not yet given an invoice number (0) come first.
//  - Nothing is chosen, added, changed or deleted: Enter, Ins, Del, Ctrl-C and
//    Ctrl-M do nothing. A vendor without payments (or a blank vendor code)
//    says "There are no records available" and leaves.
//  - The headings say what the columns show in the payment form's words:
//    "Invoice #" the invoice paid (IN2.ORDER), "Comp Inv#" the vendor's own
//    number, "Pymt Date" the payment's date.
#include <string>

#include "data/records.h"
#include "payables/list_call.h"
#include "payables/payment_lists.h"
#include "runtime/expr.h"
#include "runtime/screen.h"
#include "screens/table.h"
#include "services/globals.h"
#include "services/messages.h"

namespace payables {
namespace {

using screens::Change;

constexpr uint8_t kWindow = rt::attr(15, 1);   // bright white on blue
constexpr int kTitle = rt::attr(14, 1);        // yellow on blue
constexpr int kPageRows = 15;

struct HistoryCall {
  std::string code;   // the vendor, padded to the code's width
  ViewListCall call{&PAYMENTP};
};

screens::WindowLayout historyWindow() {
  screens::WindowLayout w;
  w.row = 1;
  w.col = 16;
  w.rows = 25;
  w.cols = 65;
  w.attr = kWindow;
  w.frame = rt::FrameStyle::Double;
  w.rules = {
      {.row = 5, .col = 1, .cols = 65, .style = rt::FrameStyle::Single},
      {.row = 7, .col = 1, .cols = 65, .style = rt::FrameStyle::Single},
      {.row = 23, .col = 1, .cols = 65, .style = rt::FrameStyle::Single},
  };
  w.texts = {
      {2, 26, "Payment History", kTitle},
      {4, 4, "Invoice Locator:"},
      {6, 5, "Vendor"},
      {6, 15, "Invoice #"},
      {6, 27, "Comp Inv#"},
      {6, 39, "Pymt Date"},
      {6, 52, "Amount Paid"},
      {24, 16, "  Press Escape when Finish Viewing "},
  };
  return w;
}

screens::TableDesc historyTable(HistoryCall& h) {
  screens::TableDesc d;
  d.name = "HISTORY";
  d.file = {&PAYMENTP, &Mem.PaymentPOpen, "PAYMENTP"};
  d.key = PaymentpRecord::CUST_INV;
  d.keyField = IN2.INVOICENUM.index();
  d.pageRows = kPageRows;
  d.range = vendorRange(IN2.CUS_CODE.index(), h.code);
  d.window = historyWindow();
  d.help = "CUSHISPY";
  d.listRow = 8;
  d.barCol = 2;
  d.barWidth = 63;
  d.listAttr = kWindow;
  d.columns = {
      {.col = 4, .field = IN2.CUS_CODE.index(), .picture = "@s8"},
      {.col = 15, .field = IN2.ORDER.index(), .picture = "@n8"},
      {.col = 27, .field = IN2.INVOICENUM.index(), .picture = "@n9"},
      {.col = 39, .field = IN2.DATE.index(), .picture = "@d10"},
      {.col = 52, .field = IN2.AMTDUE.index(), .picture = "@n$-11.2"},
  };
  d.columnRules = {.cols = {13, 25, 37, 50}, .top = 5, .bottom = 23};
  d.locatorRow = 4;
  d.locatorCol = 21;
  d.locatorPicture = "@n9";
  d.upMarkRow = 8;
  d.downMarkRow = 8 + kPageRows - 1;
  d.markLeftCol = 1;
  d.markRightCol = 65;
  lookOnly(d);
  d.onEntry = [&h] {
    h.call.enter();
    return Change::None;
  };
  d.afterOpen = [&h](screens::TableRun&) {
    if (rt::clip(h.code).empty()) {
      NORECS();
      return Change::Leave;
    }
    return Change::None;
  };
  d.onLeave = [&h](screens::TableRun&) {
    h.call.leave();
  };
  d.at = {.lineRead = "ZEPH09/382",
          .forwardRead = "ZEPH09/484",
          .backwardRead = "ZEPH09/514",
          .positionBefore = "ZEPH09/506",
          .positionAfter = "ZEPH09/488",
          .currentRecord = "ZEPH09/562",
          .boundsFirst = "ZEPH09/670",
          .boundsLast = "ZEPH09/679"};
  return d;
}

}  // namespace

void HISTORY() {
  HistoryCall h;
  h.code = IN2.CUS_CODE.get();
  screens::runTable(historyTable(h));
}

}  // namespace payables
