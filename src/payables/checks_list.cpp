// CHECKS (ZEPH24): the payments one vendor received, by check number, view only
// (F7 on the payment form; the calling contract is in payables/payment_lists.h).
// The list is the vendor's range of IN2.CHECK (vendor code, then check number),
// so opening, paging past either end and the check locator read the vendor's
// own payments and at most the one record that ends the range.
//
// What is particular here:
//  - The locator takes up to 10 characters and finds the vendor's first
//    payment whose check number is not lower; one payment is shown above a
//    located one.
//  - Nothing is chosen, added, changed or deleted: Enter, Ins, Del, Ctrl-C and
//    Ctrl-M do nothing. A vendor without payments (or a blank vendor code)
//    says "There are no records available" and leaves.
//  - The columns say what they show in the payment form's words: "Invoice #"
//    is the invoice the payment applies to (IN2.ORDER), "Comp Inv#" the
//    vendor's own invoice number (IN2.INVOICENUM).
#include <string>

#include "data/records.h"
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
constexpr int kPageRows = 8;

struct ChecksCall {
  std::string code;   // the vendor, padded to the code's width
  ViewListCall call{&VENDORS, &PAYMENTP};
};

screens::WindowLayout checksWindow() {
  screens::WindowLayout w;
  w.row = 2;
  w.col = 11;
  w.rows = 23;
  w.cols = 60;
  w.attr = kWindow;
  w.frame = rt::FrameStyle::Double;
  w.boxes = {{.row = 5, .col = 3, .rows = 4, .cols = 56, .style = rt::FrameStyle::Single}};   // the vendor
  // The list between two rules across the window: its frame is the window's.
  w.rules = {
      {.row = 11, .col = 1, .cols = 60, .style = rt::FrameStyle::Single},
      {.row = 20, .col = 1, .cols = 60, .style = rt::FrameStyle::Single},
  };
  w.texts = {
      {1, 16, "[  Check Maintenance Table  ]", kTitle},
      {3, 5, "Check Locator:"},
      {5, 25, " Vendor Info ", kTitle},
      {7, 22, "Phone:"},
      {10, 4, "Check #"},
      {10, 17, "Chk Date"},
      {10, 27, "Comp Inv#"},
      {10, 40, "Invoice #"},
      {10, 51, "Company"},
      {22, 25, "Esc to Exit"},
  };
  return w;
}

// The vendor's record for the vendor box (a blank buffer when it is missing).
void readVendor(const std::string& code) {
  VEN.clear();
  VEN.CODE = code;
  VENDORS.get(VendorsRecord::VEND_KEY);
  if (rt::errorCode() == rt::RecordNotFound) {
    VEN.clear();
  } else if (rt::errorCode() != 0) {
    CHKERR("ZEPH24/121");
  }
  rt::clearError();
}

screens::TableDesc checksTable(ChecksCall& c) {
  screens::TableDesc d;
  d.name = "CHECKS";
  d.files = {{&VENDORS, &Mem.VendorsOpen, "VENDORS"}};
  d.file = {&PAYMENTP, &Mem.PaymentPOpen, "PAYMENTP"};
  d.key = PaymentpRecord::CHECK;
  d.keyField = IN2.CHKNUM.index();
  d.pageRows = kPageRows;
  d.range = vendorRange(IN2.CUS_CODE.index(), c.code);
  d.window = checksWindow();
  d.help = "CHKTBL";
  d.listRow = 12;
  d.barCol = 2;
  d.barWidth = 58;
  d.listAttr = kWindow;
  d.columns = {
      {.col = 4, .field = IN2.CHKNUM.index(), .picture = "@s10"},
      {.col = 17, .field = IN2.CHKDATE.index(), .picture = "@s8"},
      {.col = 27, .field = IN2.INVOICENUM.index(), .picture = "@n9"},
      {.col = 40, .field = IN2.ORDER.index(), .picture = "@n8"},
      {.col = 51, .field = IN2.COMPCODE.index(), .picture = "@s8"},
  };
  d.locatorRow = 3;
  d.locatorCol = 20;
  d.locatorPicture = "@s10";
  d.upMarkRow = 12;
  d.downMarkRow = 12 + kPageRows - 1;
  d.markLeftCol = 1;
  d.markRightCol = 60;
  d.details = {
      {.row = 6, .col = 10, .picture = "@s8", .value = rt::Binding(c.code), .attr = kValue},
      {.row = 6, .col = 20, .picture = "@s35", .value = rt::Binding(VEN.NAME), .attr = kValue},
      {.row = 7, .col = 29, .picture = "@p(###) ###-####", .value = rt::Binding(VEN.PHONE1), .attr = kValue},
  };
  lookOnly(d);
  d.settings = [](BrowseGroup& b) { b.LocateContext = 1; };
  d.onEntry = [&c] {
    c.call.enter();
    return Change::None;
  };
  d.afterOpen = [&c](screens::TableRun&) {
    if (rt::clip(c.code).empty()) {
      NORECS();
      return Change::Leave;
    }
    readVendor(c.code);
    return Change::None;
  };
  d.onLeave = [&c](screens::TableRun&) {
    c.call.leave();
  };
  d.at = {.lineRead = "ZEPH24/382",
          .forwardRead = "ZEPH24/484",
          .backwardRead = "ZEPH24/514",
          .positionBefore = "ZEPH24/506",
          .positionAfter = "ZEPH24/488",
          .currentRecord = "ZEPH24/562",
          .boundsFirst = "ZEPH24/670",
          .boundsLast = "ZEPH24/679"};
  return d;
}

}  // namespace

void CHECKS() {
  ChecksCall c;
  c.code = VEN.CODE.get();
  screens::runTable(checksTable(c));
}

}  // namespace payables
