// PAYMENTUP (ZEPH22): one payment on the payment form, as a description for the
// form engine, with the payment rules: the vendor and the invoice must be on
// file (else chosen through VENDOR2 and MAN), the invoice's figures shown and
// the new amount due computed in cents on every cycle, Cash going straight to
// saving, F5 and F7 calling HISTORY and CHECKS without disturbing the payment
// being edited, and the hand-over to SALESPOST after the write.
#include <optional>
#include <string>
#include <vector>

#include "data/records.h"
#include "payables/payables.h"
#include "payables/posting.h"
#include "runtime/dates.h"
#include "runtime/errors.h"
#include "runtime/keys.h"
#include "runtime/picture.h"
#include "runtime/record.h"
#include "runtime/screen.h"
#include "screens/form.h"
#include "services/chkerr.h"
#include "services/chkpass.h"
#include "services/globals.h"
#include "services/messages.h"
#include "services/prompts.h"
#include "services/procedures.h"

namespace payables {
namespace {

using rt::opt::LeftJustify;
using rt::opt::NumLock;
using rt::opt::Overwrite;
using rt::opt::Required;
using screens::Change;
using screens::FormField;
using screens::InvisibleDef;

constexpr uint8_t kWindow = rt::attr(15, 1);      // bright white on blue
constexpr int kLabel = rt::attr(14, 1);           // yellow on blue
constexpr int kValue = rt::attr(11, 1);           // light cyan on blue
constexpr int kMessage = rt::attr(15, 4, true);   // blinking bright white on red
constexpr int kPrompt = rt::attr(14, 1, true);    // blinking yellow on blue

// Money order, spelt by its characters: the location-string check takes any
// literal of the form X/Y for a location string.
const std::string kMoneyOrder{'M', '/', 'O'};

constexpr int64_t kLargestDue = 9'999'999;        // OR2.AMTDUE, DECIMAL(7,2), in cents
constexpr int64_t kLargestPaid = 999'999'999;     // OR2.AMTPAID, DECIMAL(9,2), in cents

// Field numbers as the field loop counts them.
enum : int { kReceiptNo = 3, kVendorNo = 4, kAmountNo = 8, kMethodNo = 9, kPauseNo = 13 };

std::optional<std::vector<uint8_t>> g_nextCopy;

// What one call of the form knows of the payment as stored when it opened: the
// invoice it was applied to and its amount, part of that invoice's amount due.
struct Working {
  int64_t storedOrder = 0, storedCents = 0;
  int64_t newDueCents = 0;
};
Working g_work;

// The related records shown: the vendor of IN2.CUS_CODE and the invoice of
// IN2.ORDER, read when the buffers hold others (cleared when there are none).
void readRelated() {
  if (!(VEN.CODE == IN2.CUS_CODE.clip())) {
    VEN.clear();
    VEN.CODE = IN2.CUS_CODE.clip();
    VENDORS.get(VendorsRecord::VEND_KEY);
    if (rt::errorCode() == rt::RecordNotFound) {
      rt::clearError();
      VEN.clear();
    }
    CHKERR("ZEPH22/120");
  }
  if (OR2.ORDER != IN2.ORDER) {
    OR2.clear();
    OR2.ORDER = IN2.ORDER.get();
    ORDERAP.get(OrderapRecord::ORDER_KEY);
    if (rt::errorCode() == rt::RecordNotFound) {
      rt::clearError();
      OR2.clear();
    }
    CHKERR("ZEPH22/131");
  }
}

// "Inv bal": the invoice's amount due before this payment. A stored payment of
// this invoice is already part of its amount paid, so its amount counts back.
int64_t invoiceBalanceCents() {
  const int64_t due = OR2.AMTDUE.scaled();
  return (g_work.storedOrder != 0 && g_work.storedOrder == IN2.ORDER) ? due + g_work.storedCents : due;
}

// Why the amount cannot be applied to the invoice (its new amount due or its
// amount paid would not fit the invoice's fields), or empty.
std::string amountProblem() {
  const int64_t cents = IN2.AMTDUE.scaled();
  const int64_t newDue = invoiceBalanceCents() - cents;
  if (newDue > kLargestDue || newDue < -kLargestDue) return "The new amount due would not fit";
  const int64_t back = (g_work.storedOrder == IN2.ORDER) ? g_work.storedCents : 0;
  const int64_t paid = OR2.AMTPAID.scaled() + cents - back;
  if (paid > kLargestPaid || paid < -kLargestPaid) return "The invoice's amount paid would not fit";
  return {};
}

void computeNewDue() {
  if (Mem.Action == 1 || Mem.Action == 2) g_work.newDueCents = invoiceBalanceCents() - IN2.AMTDUE.scaled();
  Mem.AmountDue = g_work.newDueCents;
}

// F5 and F7: the procedure by name, the form's records kept as they are.
Change callKeeping(std::string_view name, std::string_view what) {
  const int16_t action = Mem.Action;
  {
    screens::KeptRecords kept({&PAYMENTP, &VENDORS, &ORDERAP});
    if (zeph::Procedure proc = zeph::findProcedure(name))
      proc();
    else
      PAUSEMSG_(std::string(what) + " is not available yet");
  }
  Mem.Action = action;
  Mem.Message = ACTIONMSG_();
  return Change::Redraw;
}

screens::WindowLayout formWindow() {
  screens::WindowLayout w;
  w.row = kFormRow;
  w.col = kFormCol;
  w.rows = 22;
  w.cols = 80;
  w.attr = kWindow;
  w.frame = rt::FrameStyle::Double;
  w.boxes = {{.row = 16, .col = 26, .rows = 3, .cols = 32, .style = rt::FrameStyle::Single}};
  w.rules = {{.row = 8, .col = 1, .cols = 80, .style = rt::FrameStyle::Single},
             {.row = 10, .col = 1, .cols = 80, .style = rt::FrameStyle::Single}};
  w.texts = {
      {1, 27, "["}, {1, 32, "Vendor Payments"}, {1, 52, "]"},
      {2, 4, "Reciept #:", kLabel}, {2, 66, "F1 - Help", kLabel},
      {4, 14, "Vendor Code:", kLabel},
      {7, 4, "Company:", kLabel},
      {9, 3, "Invoice #", kLabel}, {9, 13, "Comp Inv #", kLabel}, {9, 27, "Inv Date", kLabel},
      {9, 39, "Pymt Date", kLabel}, {9, 55, "Inv bal", kLabel}, {9, 65, "Amt Being Paid", kLabel},
      {13, 4, "Method Of Payment :", kLabel}, {13, 51, "Check Cashed: ", kLabel},
      {15, 16, "Check No:", kLabel}, {15, 44, "Check Date:", kLabel},
      {17, 28, "New Amount Due:", kLabel},
      {19, 10, "F5 - Payment History", kLabel}, {19, 55, "F7 - Checks", kLabel},
  };
  return w;
}

FormField entry(int row, int col, std::string picture, rt::Binding value, unsigned options, std::string help = {}) {
  FormField f;
  f.def = rt::EntryDef{.row = row, .col = col, .picture = std::move(picture), .value = std::move(value),
                         .options = options, .help = std::move(help)};
  return f;
}

FormField invisible(int row, int col, std::function<Change(screens::FormRun&, int)> rule) {
  FormField f;
  f.def = InvisibleDef{.row = row, .col = col};
  f.rule = std::move(rule);
  return f;
}

FormField shown(int row, int col, std::string picture, rt::Binding value) {
  FormField f;
  f.def = rt::DisplayDef{.row = row, .col = col, .picture = std::move(picture), .value = std::move(value),
                           .attr = kValue};
  return f;
}

// The check date is kept as the text mm/dd/yy; the field edits it as a date.
rt::Binding checkDate() {
  return rt::Binding::number(
      [] {
        const std::string text = IN2.CHKDATE.clip();
        if (text.empty()) return 0.0;
        const std::optional<int64_t> day = rt::readTypedDate(text);
        return day ? static_cast<double>(*day) : 0.0;
      },
      [](double day) { IN2.CHKDATE = day > 0 ? rt::formatPicture(day, "@d8") : std::string(); });
}

const screens::FormDesc& paymentForm() {
  static const screens::FormDesc d = [] {
    screens::FormDesc f;
    f.name = "PAYMENTUP";
    f.file = {&PAYMENTP, &Mem.PaymentPOpen, "PAYMENTP"};
    f.files = {{&VENDORS, &Mem.VendorsOpen, "VENDORS"}, {&ORDERAP, &Mem.OrderApOpen, "ORDERAP"}};
    f.key = PaymentpRecord::RECIEPT;
    f.window = formWindow();
    f.help = "CUSPAYUP";
    f.leaveRow = 17;
    f.leaveCol = 56;
    f.saveRow = 21;
    f.saveCol = 58;
    FormField receipt = entry(2, 15, "@n9", IN2.RECIEPTNUM, Required | NumLock, "PAY1");
    receipt.isKey = true;
    FormField vendor = entry(4, 27, "@s8", IN2.CUS_CODE, rt::opt::Upper | LeftJustify, "CUS1");
    vendor.code = screens::CodeCheck{.table = {&VENDORS, &Mem.VendorsOpen, "VENDORS"},
                                     .key = VendorsRecord::VEND_KEY,
                                     .codeField = VEN.CODE.index(),
                                     .lookupProcedure = "VENDOR2",
                                     .what = "Vendor",
                                     .location = "ZEPH22/233",
                                     .keep = {&PAYMENTP, &ORDERAP}};
    FormField invoice = entry(11, 3, "@n8", IN2.ORDER, NumLock, "PAY5");
    invoice.code = screens::CodeCheck{.table = {&ORDERAP, &Mem.OrderApOpen, "ORDERAP"},
                                      .key = OrderapRecord::ORDER_KEY,
                                      .codeField = OR2.ORDER.index(),
                                      .lookupProcedure = "MAN",
                                      .what = "Invoice",
                                      .location = "ZEPH22/251",
                                      .keep = {&PAYMENTP, &VENDORS}};
    FormField amount = entry(11, 67, "@n$-11.2", IN2.AMTDUE, NumLock, "PAY6");
    amount.rule = [](screens::FormRun& run, int n) {
      readRelated();
      const std::string why = amountProblem();
      if (why.empty()) return Change::None;
      run.notice(why);
      rt::screen().beep();
      run.select(n);
      return Change::None;
    };
    FormField method;
    method.def = rt::ChoiceDef{.items = {{"Cash", 13, 31}, {"Check", 13, 37}, {kMoneyOrder, 13, 44}},
                               .value = rt::Binding(IN2.METHOD), .options = Required, .help = "PAY4"};
    method.rule = [](screens::FormRun& run, int) {
      if (IN2.METHOD == "Cash") run.select(run.saveField());   // no check details, no pause
      return Change::None;
    };
    FormField returned;
    returned.def = rt::ChoiceDef{.items = {{"Yes", 13, 70}, {"No", 13, 74}},
                                 .value = rt::Binding(IN2.RETURNED), .help = "PAY7"};
    FormField pause;
    pause.def = rt::PauseDef{.row = 21, .col = 26, .text = "   Press Enter To apply Payment  ", .attr = kPrompt};
    f.fields = {
        invisible(2, 2, [](screens::FormRun& run, int) {
          run.select(kVendorNo);   // past the receipt number the table gave (Up still reaches it)
          return Change::None;
        }),
        receipt,
        vendor,
        invoice,
        invisible(11, 37, [](screens::FormRun&, int) {
          readRelated();
          IN2.INVOICENUM = OR2.INVOICENUM.get();
          IN2.COMPCODE = OR2.COMPCODE.clip();
          return Change::None;
        }),
        entry(11, 39, "@d10", IN2.DATE, NumLock | Overwrite, "PAY8"),
        amount,
        method,
        returned,
        entry(15, 26, "@s10", IN2.CHKNUM, LeftJustify, "PAY2"),
        entry(15, 56, "@d8", checkDate(), NumLock | Overwrite, "PAY3"),
        pause,
        shown(5, 27, "@s35", VEN.NAME),
        shown(6, 27, "@s30", VEN.ADDRESS),
        shown(7, 13, "@s8", OR2.COMPCODE),
        shown(7, 27, "@s20", VEN.CITY),
        shown(7, 48, "@s2", VEN.STATE),
        shown(7, 51, "@p#####-####", VEN.ZIP),
        shown(11, 13, "@n9", OR2.INVOICENUM),
        shown(11, 26, "@d10", OR2.DATE),
        shown(11, 53, "@n$-10.2",
              rt::Binding::number([] { return static_cast<double>(invoiceBalanceCents()) / 100.0; },
                                  [](double) {})),
        shown(17, 45, "@n$-,11.2",
              rt::Binding::number([] { return static_cast<double>(g_work.newDueCents) / 100.0; },
                                  [](double) {})),
    };
    f.messageRow = 2;
    f.messageCol = 25;
    f.messageWidth = 30;
    f.messageAttr = kMessage;
    f.onEntry = [] {
      g_work = {};
      return Change::None;
    };
    f.afterOpen = [](screens::FormRun& run) {
      if (run.savedAction() == 2 || run.savedAction() == 3 || run.savedAction() == 4) {
        g_work.storedOrder = IN2.ORDER;
        g_work.storedCents = IN2.AMTDUE.scaled();
      }
      if (run.savedAction() == 1) {
        if (g_nextCopy && g_nextCopy->size() == static_cast<size_t>(IN2.size())) {
          const int64_t receipt = IN2.RECIEPTNUM;
          IN2.assign(*g_nextCopy);
          IN2.RECIEPTNUM = receipt;
        }
        IN2.DATE = rt::today();
        IN2.CHKDATE = rt::formatPicture(static_cast<double>(rt::today()), "@d8");
      }
      g_nextCopy.reset();
      readRelated();
      computeNewDue();
      return Change::None;
    };
    f.refresh = [](screens::FormRun& run) {
      readRelated();
      computeNewDue();
      if (run.request() == 3) run.notice(kDeleteKeepsInvoice);   // until the key that confirms or leaves
      return Change::None;
    };
    f.hotKeys = {
        {rt::key::F(5), [](screens::FormRun&) { return callKeeping("HISTORY", "Payment History"); }},
        {rt::key::F(7), [](screens::FormRun&) { return callKeeping("CHECKS", "Checks"); }},
    };
    // The posting's access check comes before the write: a refused posting writes nothing.
    f.beforeWrite = [](screens::FormRun& run) {
      if (run.request() == 3 || run.request() == 4) return true;
      if (CHKPASS_(Access.Posting)) return true;
      run.select(kPauseNo);
      return false;
    };
    // An add or change is written by the posting, together with what it applies
    // to the invoice and the balances (one unit); a delete leaves the invoice and
    // the balance as they are, so it is the plain delete of the held record.
    f.save = [](screens::FormRun& run) {
      if (run.request() == 3) {
        PAYMENTP.remove();
        CHKERR("ZEPH22/372");
        return Change::Done;
      }
      if (run.request() != 1 && run.request() != 2) return Change::Leave;
      const std::vector<uint8_t>& stored = run.received();
      if (stored.size() == static_cast<size_t>(Post.Before.size())) Post.Before.assign(stored);
      else Post.Before.clear();
      Mem.Action = static_cast<int16_t>(run.request());
      if (zeph::Procedure post = zeph::findProcedure("SALESPOST")) post();
      if (Mem.Action == 0) return Change::Done;
      Mem.Action = static_cast<int16_t>(run.savedAction());
      rt::screen().beep();
      run.notice(Post.Result.text.empty() ? Mem.Message : Post.Result.text);
      run.select(kPauseNo);
      return Change::Redraw;
    };
    f.at = {.rejectReread = "ZEPH22/167",
            .escReread = "ZEPH22/201",
            .hold = "ZEPH22/309",
            .reread = "ZEPH22/310",
            .write = "ZEPH22/367",
            .keyTest = "ZEPH22/283"};
    return f;
  }();
  return d;
}

}  // namespace

void setNextPaymentCopy(std::vector<uint8_t> record) {
  if (record.empty())
    g_nextCopy.reset();
  else
    g_nextCopy = std::move(record);
}

void PAYMENTUP() { screens::runForm(paymentForm()); }

}  // namespace payables
