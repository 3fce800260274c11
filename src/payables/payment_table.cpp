// PAYMENT (ZEPH21): every payment in invoice-number order, as a description for
// the table engine, with the table's own add: a placeholder with the next
// receipt number is stored before the form opens, and removed again when the
// form is left without saving.
#include <string>
#include <vector>

#include "data/records.h"
#include "payables/payables.h"
#include "payables/receipts.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "screens/table.h"
#include "services/globals.h"
#include "services/messages.h"

namespace payables {
namespace {

using screens::Change;
using screens::LayoutText;

constexpr uint8_t kWindow = rt::attr(15, 1);   // bright white on blue
constexpr int kLabel = rt::attr(14, 1);        // yellow on blue

screens::WindowLayout tableWindow() {
  screens::WindowLayout w;
  w.row = kTableRow;
  w.col = kTableCol;
  w.rows = 25;
  w.cols = 66;
  w.attr = kWindow;
  w.frame = rt::FrameStyle::Double;
  w.boxes = {{.row = 5, .col = 2, .rows = 17, .cols = 64, .style = rt::FrameStyle::Single}};
  w.rules = {{.row = 7, .col = 3, .cols = 62, .style = rt::FrameStyle::Single}};
  w.texts = {
      {2, 26, "Payment History"},
      {4, 4, "Reciept Locator:", kLabel},
      {6, 4, "Vendor", kLabel},
      {6, 15, "Reciept #", kLabel},
      {6, 27, "Invoice #", kLabel},
      {6, 39, "Date", kLabel},
      {6, 53, "Amount Paid", kLabel},
      {23, 5, "INS - Make a Payment", kLabel},
      {23, 40, "F1  - Help", kLabel},
      {24, 5, "^M  - Multiple Payments", kLabel},
      {24, 40, "Del - Delete", kLabel},
  };
  return w;
}

bool blankRecord(const std::vector<uint8_t>& bytes) {
  PaymentpRecord blank;
  blank.clear();
  return blank.sameAs(bytes);
}

// Ins, Ctrl-M and Ctrl-C: the placeholder first, then the form completes it.
void newPayment() {
  const std::vector<uint8_t> copy = IN2.bytes();   // blank, or the payment a copy starts from
  switch (storePlaceholder()) {
    case Allocation::Exhausted:
      PAUSEMSG_(kReceiptsExhausted, "C", Msg.PauseBeep);
      return;   // Mem.Action still 1: nothing added
    case Allocation::Busy:
      PAUSEMSG_(kReceiptsBusy, "C", Msg.PauseBeep);
      return;
    case Allocation::Stored:
      break;
  }
  if (!blankRecord(copy)) setNextPaymentCopy(copy);
  Mem.Action = 5;
  PAYMENTUP();
  if (Mem.Action == 0) {   // written: the new payment is the file's current record
    keepOwnPlaceholder();
    return;
  }
  setNextPaymentCopy({});
  removeOwnPlaceholder();
  Mem.Action = 1;
}

const screens::TableDesc& paymentTable() {
  static const screens::TableDesc d = [] {
    screens::TableDesc t;
    t.name = "PAYMENT";
    t.file = {&PAYMENTP, &Mem.PaymentPOpen, "PAYMENTP"};
    t.key = PaymentpRecord::INVOICE;
    t.keyField = IN2.INVOICENUM.index();
    t.pageRows = 13;
    t.window = tableWindow();
    t.help = "VENPAY";
    t.listRow = 8;
    t.barCol = 3;
    t.barWidth = 62;
    t.listAttr = kWindow;
    t.columns = {
        {.col = 4, .field = IN2.CUS_CODE.index(), .picture = "@s8"},
        {.col = 15, .field = IN2.RECIEPTNUM.index(), .picture = "@n9"},
        {.col = 27, .field = IN2.INVOICENUM.index(), .picture = "@n9"},
        {.col = 39, .field = IN2.DATE.index(), .picture = "@d10"},
        {.col = 53, .field = IN2.AMTDUE.index(), .picture = "@n$-11.2"},
    };
    t.columnRules = {.cols = {13, 25, 37, 51}, .top = 5, .bottom = 21};
    t.locatorRow = 4;
    t.locatorCol = 21;
    t.locatorPicture = "@n9";   // the digits of an invoice number
    t.upMarkRow = 8;
    t.downMarkRow = 20;
    t.markLeftCol = 2;
    t.markRightCol = 65;
    t.form = PAYMENTUP;
    t.add = newPayment;
    t.at = {.lineRead = "ZEPH21/471",
            .forwardRead = "ZEPH21/576",
            .backwardRead = "ZEPH21/602",
            .positionBefore = "ZEPH21/594",
            .positionAfter = "ZEPH21/573",
            .currentRecord = "ZEPH21/650",
            .boundsFirst = "ZEPH21/757",
            .boundsLast = "ZEPH21/765"};
    return t;
  }();
  return d;
}

}  // namespace

void PAYMENT() { screens::runTable(paymentTable()); }

}  // namespace payables
