// Payments as the user makes them: the payment table's receipt numbers and
// placeholders (the next number, the largest one, an abandoned payment leaving
// nothing behind, a placeholder removed only while it is still one, and on the
// program's end), and the payment form (a cash payment written and handed to
// the posting with its new amount due, amounts the invoice cannot hold, the
// vendor and invoice that must be on file, the records F7 and the lookups must
// leave alone, a refused posting writing nothing, the help ids).
#include "payables/payables.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/open_files.h"
#include "data/records.h"
#include "payables/posting.h"
#include "payables/receipts.h"
#include "runtime/accept.h"
#include "runtime/dates.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/help.h"
#include "runtime/keys.h"
#include "runtime/picture.h"
#include "services/globals.h"
#include "services/native.h"
#include "services/procedures.h"
#include "support/key_script.h"
#include "support/program_end.h"
#include "support/screen_data.h"

namespace {

namespace key = rt::key;
using rt::K;
using rt::text;
using rt::operator+;
constexpr int kReject = 279, kAccept = 280;

struct Payment {
  int64_t receipt = 0;
  std::string vendor{};
  int64_t order = 0, cents = 0;
  std::string method{};
};

struct Invoice {
  int64_t order = 0, invoiceNum = 0;
  std::string vendor{};
  int64_t dueCents = 0, paidCents = 0;
};

// A payment as stored.
struct Stored {
  int64_t receipt;
  std::string vendor;
  int64_t order, invoiceNum;
  std::string compcode;
  int64_t cents;
  std::string method, returned, chknum, chkdate;
  int64_t date;
};

// What the posting was handed.
struct Posted {
  int64_t amountDue, receipt, order;
  std::string vendor;
};
std::vector<Posted> g_posted;

class Payments : public ScreenDataTest {
 protected:
  void SetUp() override {
    ScreenDataTest::SetUp();
    sSingleMulti = "M";   // files shared, so the test reads what the procedures wrote meanwhile
    for (const rt::FileDef* def : {&data::orderapDef(), &data::paymentpDef()}) {
      rt::Record rec(*def);
      rt::RecordFile f(*def, rec);
      f.create();
      ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
      f.close();
    }
    addVendor(VendorValues{.code = "ACME", .name = "Acme Tools", .city = "Springfield"});
    addVendor("BEST");
    g_posted.clear();
    // The posting writes the payment (the form hands its write over): the stand-in
    // writes it as the posting would, the stored copy rewritten or a new one added;
    // what posting applies to invoices and balances is the posting's own tests'.
    zeph::overrideProcedure("SALESPOST", [] {
      g_posted.push_back({Mem.AmountDue, IN2.RECIEPTNUM, OR2.ORDER, VEN.CODE.clip()});
      const std::vector<uint8_t> payment = IN2.bytes();
      if (Post.Before.RECIEPTNUM != 0) {
        IN2.assign(Post.Before.bytes());
        PAYMENTP.get(PaymentpRecord::RECIEPT);
        IN2.assign(payment);
        if (rt::errorCode() == 0) PAYMENTP.put();
      } else {
        PAYMENTP.add();
      }
      if (rt::errorCode() == 0) Mem.Action = 0;
      rt::clearError();
    });
  }
  void TearDown() override {
    for (const char* p : {"SALESPOST", "CHECKS", "HISTORY", "MAN", "VENDOR2"}) zeph::overrideProcedure(p, nullptr);
    rt::setHelpHook({});
    payables::keepOwnPlaceholder();
    ScreenDataTest::TearDown();
  }

  static void addInvoice(const Invoice& i) {
    OrderapRecord rec;
    rt::RecordFile f(data::orderapDef(), rec);
    f.open(rt::OpenMode::Shared);
    rec.clear();
    rec.ORDER = i.order;
    rec.INVOICENUM = i.invoiceNum;
    rec.CUS_CODE = i.vendor;
    rec.COMPCODE = "CO1";
    rec.AMTDUE.setScaled(i.dueCents);
    rec.AMTPAID.setScaled(i.paidCents);
    f.add();
    EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
    f.close();
  }
  static int64_t addPayment(const Payment& p) {
    PaymentpRecord rec;
    rt::RecordFile f(data::paymentpDef(), rec);
    f.open(rt::OpenMode::Shared);
    rec.clear();
    rec.RECIEPTNUM = p.receipt;
    rec.CUS_CODE = p.vendor;
    rec.ORDER = p.order;
    rec.INVOICENUM = p.order;
    rec.AMTDUE.setScaled(p.cents);
    rec.METHOD = p.method;
    f.add();
    EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
    const int64_t n = f.pointer();
    f.close();
    return n;
  }
  // Every payment in receipt order, as stored.
  static std::vector<Stored> stored() {
    std::vector<Stored> out;
    PaymentpRecord rec;
    rt::RecordFile f(data::paymentpDef(), rec);
    f.open(rt::OpenMode::Shared);
    f.set(PaymentpRecord::RECIEPT);
    for (f.next(); rt::errorCode() == 0; f.next())
      out.push_back({rec.RECIEPTNUM, rec.CUS_CODE.clip(), rec.ORDER, rec.INVOICENUM, rec.COMPCODE.clip(),
                     rec.AMTDUE.scaled(), rec.METHOD.clip(), rec.RETURNED.clip(), rec.CHKNUM.clip(),
                     rec.CHKDATE.clip(), rec.DATE});
    rt::clearError();
    f.close();
    return out;
  }
  static std::vector<int64_t> receipts() {
    std::vector<int64_t> out;
    for (const Stored& r : stored()) out.push_back(r.receipt);
    return out;
  }

  void script(const K& k) {
    for (int c : k) keys({c});
  }
  void run(void (*proc)()) { runProcedure(proc); }
};

// The keys of a cash payment on the form, from the vendor code on.
K cashPayment(std::string_view vendor, std::string_view order, std::string_view amount) {
  return text(vendor) + K{key::Enter} + text(order) + K{key::Enter, key::Enter} + text(amount) +
         K{key::Enter, 0, key::Enter};
}

// ---------------------------------------------------------------- receipt numbers

struct AllocationCase {
  std::vector<int64_t> onFile;
  std::optional<int64_t> next;   // nullopt: exhausted
};

TEST_F(Payments, TheNextReceiptIsTheHighestPlusOneAndTheLargestIsNeverPassed) {
  const AllocationCase cases[] = {
      {{}, 1},
      {{1, 2, 7}, 8},   // gaps are not reused
      {{payables::kLargestReceipt - 1}, payables::kLargestReceipt},
      {{5, payables::kLargestReceipt}, std::nullopt},
  };
  for (const AllocationCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.onFile));
    for (const Stored& r : stored()) {
      PaymentpRecord rec;
      rt::RecordFile f(data::paymentpDef(), rec);
      f.open(rt::OpenMode::Shared);
      rec.RECIEPTNUM = r.receipt;
      f.get(PaymentpRecord::RECIEPT);
      f.remove();
      f.close();
    }
    rt::clearError();
    for (int64_t n : c.onFile) addPayment({.receipt = n, .vendor = "ACME", .order = 1});
    int32_t here = 0;
    OPEN_(PAYMENTP, Mem.PaymentPOpen, here, IN2, "PAYMENTP");
    const payables::Allocation a = payables::storePlaceholder();
    CLOSE_(PAYMENTP, Mem.PaymentPOpen, here);
    std::vector<int64_t> expected = c.onFile;
    if (c.next) {
      EXPECT_EQ(a, payables::Allocation::Stored);
      expected.push_back(*c.next);
      EXPECT_EQ(payables::ownPlaceholder() != 0, true);
    } else {
      EXPECT_EQ(a, payables::Allocation::Exhausted);
    }
    payables::keepOwnPlaceholder();
    EXPECT_EQ(receipts(), expected);
  }
}

TEST_F(Payments, ExhaustedReceiptNumbersAreToldAndNothingIsAdded) {
  addPayment({.receipt = payables::kLargestReceipt, .vendor = "ACME", .order = 1});
  keys({key::Ins, 0, key::Enter, kReject});
  run(payables::PAYMENT);
  ASSERT_FALSE(snaps().empty());
  EXPECT_NE(snaps()[0].text.find("Receipt numbers exhausted"), std::string::npos) << snaps()[0].text;
  EXPECT_EQ(receipts(), std::vector<int64_t>{payables::kLargestReceipt});
}

// Abandoning the form after Ins leaves no record; the next payment gets the number.
TEST_F(Payments, AnAbandonedNewPaymentLeavesNothingAndItsNumberIsReused) {
  addInvoice({.order = 1001, .invoiceNum = 501, .vendor = "ACME", .dueCents = 10000});
  for (int64_t n : {1, 2, 7}) addPayment({.receipt = n, .vendor = "ACME", .order = 1001, .cents = 100});
  script(K{key::Ins} + text("ACME") + K{key::Enter, kReject, 'N'});   // typed, then not saved
  script(K{key::Ins, kReject});                                        // unchanged: leaves at once
  script(K{key::Ins} + cashPayment("ACME", "1001", "30") + K{kReject});
  run(payables::PAYMENT);
  EXPECT_EQ(receipts(), (std::vector<int64_t>{1, 2, 7, 8}));
  ASSERT_EQ(g_posted.size(), 1u);
  EXPECT_EQ(g_posted[0].receipt, 8);
}

// Record numbers are reused: only the placeholder itself is removed; one
// already gone is no error.
TEST_F(Payments, APlaceholderIsRemovedOnlyWhileItIsStillThatPlaceholder) {
  const int64_t real = addPayment({.receipt = 4, .vendor = "ACME", .order = 1001});
  const int64_t blank = addPayment({.receipt = 5});
  int32_t here = 0;
  OPEN_(PAYMENTP, Mem.PaymentPOpen, here, IN2, "PAYMENTP");
  EXPECT_TRUE(payables::removePlaceholder(PAYMENTP, IN2, real, 4));       // a payment now: kept
  EXPECT_TRUE(payables::removePlaceholder(PAYMENTP, IN2, blank, 6));      // another number: kept
  EXPECT_TRUE(payables::removePlaceholder(PAYMENTP, IN2, blank + 10, 9)); // gone: nothing to do
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(receipts(), (std::vector<int64_t>{4, 5}));
  EXPECT_TRUE(payables::removePlaceholder(PAYMENTP, IN2, blank, 5));
  EXPECT_EQ(receipts(), std::vector<int64_t>{4});
  EXPECT_EQ(PAYMENTP.held(), 0);
  CLOSE_(PAYMENTP, Mem.PaymentPOpen, here);
}

// A station ending through GODOS (CHKERR ends through it) gives its open
// placeholder back; a kept one stays.
TEST_F(Payments, TheProgramsEndRemovesTheStationsOpenPlaceholder) {
  int32_t here = 0;
  OPEN_(PAYMENTP, Mem.PaymentPOpen, here, IN2, "PAYMENTP");
  ASSERT_EQ(payables::storePlaceholder(), payables::Allocation::Stored);
  EXPECT_EQ(receipts(), std::vector<int64_t>{1});
  EXPECT_EQ(runExpectingEnd([] { GODOS(1); }), std::optional<int>(1));
  EXPECT_TRUE(receipts().empty());
  EXPECT_EQ(payables::ownPlaceholder(), 0);
  ASSERT_EQ(payables::storePlaceholder(), payables::Allocation::Stored);
  payables::keepOwnPlaceholder();
  EXPECT_EQ(runExpectingEnd([] { GODOS(1); }), std::optional<int>(1));
  EXPECT_EQ(receipts(), std::vector<int64_t>{1});
  CLOSE_(PAYMENTP, Mem.PaymentPOpen, here);
}

// The list in invoice-number order, a placeholder not in it, and the locator
// taking only the digits of an invoice number.
TEST_F(Payments, TheListIsInInvoiceOrderAndTheLocatorTakesInvoiceDigits) {
  for (const auto& [receipt, order] : std::vector<std::pair<int64_t, int64_t>>{{1, 30}, {2, 5}, {3, 12}, {4, 12}})
    addPayment({.receipt = receipt, .vendor = "ACME", .order = order});
  addPayment({.receipt = 9});   // a placeholder: no invoice number, so not listed
  keys({0, '1', '2', 0, 'x', 0, kReject});
  run(payables::PAYMENT);
  ASSERT_EQ(snaps().size(), 3u);
  const auto receiptsShown = [](const Snapshot& s) {
    std::string out;
    for (int r = 8; r <= 12; ++r) out += rt::clip(s.at(r, 15, 10)) + "|";
    return out;
  };
  EXPECT_EQ(receiptsShown(snaps()[0]), "        2|        3|        4|        1||");
  const auto barLine = [](const Snapshot& s) {
    for (int r = 8; r <= 20; ++r)
      if (s.cell(r, 15).attr == 0x70) return rt::clip(s.at(r, 15, 10));
    return std::string("none");
  };
  EXPECT_EQ(barLine(snaps()[0]), "        2");
  EXPECT_EQ(barLine(snaps()[1]), "        3");   // the first payment of invoice 12
  EXPECT_EQ(rt::clip(snaps()[1].at(4, 21, 9)), "12");
  EXPECT_EQ(barLine(snaps()[2]), "        3");   // a letter is no digit: nothing moves
  EXPECT_EQ(rt::clip(snaps()[2].at(4, 21, 9)), "12");
}

// Ctrl-M: payment after payment, each with its own receipt number, until a
// form is left without saving (its placeholder removed).
TEST_F(Payments, MultiplePaymentsEachGetTheirNumberUntilAFormIsLeft) {
  addInvoice({.order = 1001, .invoiceNum = 501, .vendor = "ACME", .dueCents = 10000});
  addPayment({.receipt = 1, .vendor = "ACME", .order = 1001});
  script(K{key::Ctrl('M')} + cashPayment("ACME", "1001", "10") + cashPayment("ACME", "1001", "20") +
         K{kReject, kReject});
  run(payables::PAYMENT);
  EXPECT_EQ(receipts(), (std::vector<int64_t>{1, 2, 3}));
  ASSERT_EQ(g_posted.size(), 2u);
  EXPECT_EQ(g_posted[1].receipt, 3);
}

// Ctrl-C: the form starts from the highlighted payment, under a new number,
// while the placeholder on file stays a placeholder until the form saves.
TEST_F(Payments, ACopyStartsFromTheHighlightedPaymentUnderANewNumber) {
  addInvoice({.order = 3003, .invoiceNum = 903, .vendor = "BEST", .dueCents = 700});
  addPayment({.receipt = 40, .vendor = "BEST", .order = 3003, .cents = 123, .method = "Cash"});
  bool placeholderOnFile = false;
  atNextIdle([&] {
    PaymentpRecord rec;
    rt::RecordFile f(data::paymentpDef(), rec);
    f.open(rt::OpenMode::Shared);
    rec.RECIEPTNUM = 41;
    f.get(PaymentpRecord::RECIEPT);
    placeholderOnFile = rt::errorCode() == 0 && isPaymentPlaceholder(rec);
    rt::clearError();
    f.close();
  });
  keys({key::Ctrl('C'), 0, kAccept, kReject});
  run(payables::PAYMENT);
  EXPECT_TRUE(placeholderOnFile);
  const std::vector<Stored> all = stored();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].receipt, 41);
  EXPECT_EQ(all[1].vendor, "BEST");
  EXPECT_EQ(all[1].order, 3003);
  EXPECT_EQ(all[1].cents, 123);
  EXPECT_EQ(all[1].date, rt::today());
  ASSERT_EQ(g_posted.size(), 1u);
  EXPECT_EQ(g_posted[0].amountDue, 577);
}

// ---------------------------------------------------------------- the form

TEST_F(Payments, ACashPaymentIsWrittenAndHandedToThePostingWithItsNewAmountDue) {
  addInvoice({.order = 1001, .invoiceNum = 501, .vendor = "ACME", .dueCents = 10000});
  script(cashPayment("acme", "1001", "30") + K{kReject});
  run(payables::PAYMENT);
  ASSERT_FALSE(snaps().empty());
  const Snapshot& s = snaps()[0];   // before the method is chosen
  const int top = payables::kFormRow - 1;
  EXPECT_EQ(s.at(top + 5, 27, 10), "Acme Tools");
  EXPECT_EQ(s.at(top + 11, 13, 9), "      501");
  EXPECT_EQ(s.at(top + 11, 53, 10), "   $100.00");
  EXPECT_EQ(s.at(top + 17, 45, 11), "     $70.00");
  const std::vector<Stored> all = stored();
  ASSERT_EQ(all.size(), 1u);
  const Stored& p = all[0];
  EXPECT_EQ(p.receipt, 1);
  EXPECT_EQ(p.vendor, "ACME");
  EXPECT_EQ(p.order, 1001);
  EXPECT_EQ(p.invoiceNum, 501);
  EXPECT_EQ(p.compcode, "CO1");
  EXPECT_EQ(p.cents, 3000);
  EXPECT_EQ(p.method, "Cash");
  EXPECT_EQ(p.chknum, "");
  EXPECT_EQ(p.date, rt::today());
  EXPECT_EQ(p.chkdate, rt::formatPicture(static_cast<double>(rt::today()), "@d8"));
  ASSERT_EQ(g_posted.size(), 1u);
  EXPECT_EQ(g_posted[0].amountDue, 7000);
  EXPECT_EQ(g_posted[0].order, 1001);
  EXPECT_EQ(g_posted[0].vendor, "ACME");
}

// A check payment asks for its details and waits at "Press Enter".
TEST_F(Payments, ACheckPaymentTakesItsDetailsAndThePauseBeforeSaving) {
  addInvoice({.order = 1001, .invoiceNum = 501, .vendor = "ACME", .dueCents = 10000});
  script(text("ACME") + K{key::Enter} + text("1001") + K{key::Enter, key::Enter} + text("25.5") +
         K{key::Enter, 'C', key::Enter, 'N', key::Enter} + text("A-77") + K{key::Enter} + text("01/02/27") +
         K{key::Enter, 'x', 0, key::Enter, kReject});
  run(payables::PAYMENT);
  EXPECT_GE(beeps(), 1);   // 'x' on the pause
  const std::vector<Stored> all = stored();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].method, "Check");
  EXPECT_EQ(all[0].returned, "No");
  EXPECT_EQ(all[0].chknum, "A-77");
  EXPECT_EQ(all[0].chkdate, "01/02/27");
  EXPECT_EQ(all[0].cents, 2550);
  ASSERT_EQ(g_posted.size(), 1u);
  EXPECT_EQ(g_posted[0].amountDue, 7450);
}

struct AmountCase {
  int64_t dueCents, paidCents;
  std::string amount;
  bool refused;
};

TEST_F(Payments, AnAmountTheInvoiceCannotHoldIsRefusedOnTheAmount) {
  const AmountCase cases[] = {
      {9'999'000, 0, "-10", true},              // new amount due 100,000.00: beyond DECIMAL(7,2)
      {9'999'000, 0, "-9.99", false},           // 99,999.99 fits exactly
      {100, 999'999'000, "10", true},           // amount paid beyond DECIMAL(9,2)
      {100, 0, "500", false},                   // a negative amount due is allowed
  };
  addPayment({.receipt = 100, .vendor = "BEST", .order = 1});   // listed: Ins starts each payment
  int64_t order = 2000;
  for (const AmountCase& c : cases) {
    SCOPED_TRACE(c.amount);
    ++order;
    addInvoice({.order = order, .invoiceNum = order, .vendor = "ACME", .dueCents = c.dueCents, .paidCents = c.paidCents});
    g_posted.clear();
    const size_t before = stored().size();
    K k = K{key::Ins} + text("ACME") + K{key::Enter} + text(std::to_string(order)) + K{key::Enter, key::Enter} +
          text(c.amount) + K{key::Enter, 0};
    k = c.refused ? k + K{kReject, 'N'} : k + K{key::Enter};
    script(k + K{kReject});
    run(payables::PAYMENT);
    const Snapshot& s = snaps().back();
    EXPECT_EQ(s.text.find("would not fit") != std::string::npos, c.refused) << s.text;
    EXPECT_EQ(stored().size(), before + (c.refused ? 0 : 1));
    EXPECT_EQ(g_posted.size(), c.refused ? 0u : 1u);
  }
}

// Neither a blank vendor nor an invoice not on file can be saved (no lookup is
// available in this test, so the form says so and keeps the cursor there).
TEST_F(Payments, TheVendorAndTheInvoiceMustBeOnFile) {
  addInvoice({.order = 1001, .invoiceNum = 501, .vendor = "ACME", .dueCents = 10000});
  addPayment({.receipt = 100, .vendor = "BEST", .order = 1});
  script(K{key::Ins, kAccept, 0, kReject});   // unchanged: leaves without asking
  script(K{key::Ins} + text("ACME") + K{key::Enter} + text("999") + K{key::Enter, 0, kAccept, 0, kReject, 'N'});
  script(K{kReject});
  run(payables::PAYMENT);
  ASSERT_EQ(snaps().size(), 3u);
  EXPECT_NE(snaps()[0].text.find("Vendor (blank) is not on file"), std::string::npos) << snaps()[0].text;
  EXPECT_NE(snaps()[1].text.find("Invoice 999 is not on file"), std::string::npos) << snaps()[1].text;
  EXPECT_NE(snaps()[2].text.find("Invoice 999 is not on file"), std::string::npos) << snaps()[2].text;
  EXPECT_EQ(receipts(), std::vector<int64_t>{100});
  EXPECT_TRUE(g_posted.empty());
}

// F7 and the invoice lookup read other records into the buffers the form is
// editing; the payment saved afterwards is the one on the form.
TEST_F(Payments, F7AndTheLookupsLeaveThePaymentBeingEditedAlone) {
  addInvoice({.order = 1001, .invoiceNum = 501, .vendor = "ACME", .dueCents = 10000});
  addInvoice({.order = 1002, .invoiceNum = 502, .vendor = "ACME", .dueCents = 5000});
  addInvoice({.order = 3003, .invoiceNum = 903, .vendor = "BEST", .dueCents = 700});
  const int64_t other = addPayment({.receipt = 40, .vendor = "BEST", .order = 3003, .cents = 123, .method = "M/O"});
  static int64_t s_other;
  s_other = other;
  const auto scribble = [] {   // what a list of other payments does to the buffers
    PAYMENTP.get(s_other);
    VEN.CODE = "BEST";
    VENDORS.get(VendorsRecord::VEND_KEY);
    OR2.ORDER = 3003;
    ORDERAP.get(OrderapRecord::ORDER_KEY);
  };
  static decltype(+scribble) s_scribble;
  s_scribble = scribble;
  zeph::overrideProcedure("CHECKS", [] { s_scribble(); });
  zeph::overrideProcedure("MAN", [] {   // picks invoice 1002 after reading other records
    s_scribble();
    OR2.ORDER = 1002;
    ORDERAP.get(OrderapRecord::ORDER_KEY);
    Mem.Action = 0;
  });
  script(K{key::Ins} + text("ACME") + K{key::Enter, key::Enter, key::Enter} + text("12") +
         K{key::Enter, key::F(7), key::Enter});
  script(K{kReject});
  run(payables::PAYMENT);
  const std::vector<Stored> all = stored();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].receipt, 40);   // the other payment as it was
  EXPECT_EQ(all[0].vendor, "BEST");
  EXPECT_EQ(all[0].cents, 123);
  const Stored& p = all[1];
  EXPECT_EQ(p.receipt, 41);
  EXPECT_EQ(p.vendor, "ACME");
  EXPECT_EQ(p.order, 1002);
  EXPECT_EQ(p.invoiceNum, 502);
  EXPECT_EQ(p.cents, 1200);
  EXPECT_EQ(p.method, "Cash");
  ASSERT_EQ(g_posted.size(), 1u);
  EXPECT_EQ(g_posted[0].order, 1002);
  EXPECT_EQ(g_posted[0].vendor, "ACME");
  EXPECT_EQ(g_posted[0].amountDue, 3800);
}

// On a change the receipt number is reached with Up: another payment's number is
// refused there, 0 is not taken, a free one is saved.
TEST_F(Payments, TheReceiptNumberOfAChangeIsAboveZeroAndNotAnothers) {
  addInvoice({.order = 1001, .invoiceNum = 501, .vendor = "ACME", .dueCents = 10000});
  addPayment({.receipt = 1, .vendor = "ACME", .order = 1001, .cents = 500, .method = "Cash"});
  addPayment({.receipt = 2, .vendor = "ACME", .order = 1002, .cents = 600, .method = "Cash"});
  keys({key::Enter, key::Up, '2', key::Enter, 0, '0', key::Enter, '5', key::Enter, kAccept, kReject});
  run(payables::PAYMENT);
  ASSERT_FALSE(snaps().empty());
  EXPECT_EQ(snaps()[0].at(payables::kFormRow + 1, 25, 30), "   Creates Duplicate Entry!   ") << snaps()[0].text;
  EXPECT_EQ(receipts(), (std::vector<int64_t>{2, 5}));
  ASSERT_EQ(g_posted.size(), 1u);
  EXPECT_EQ(g_posted[0].receipt, 5);
}

// The posting's access check comes before the write: refused, nothing is written.
TEST_F(Payments, ARefusedPostingWritesNoPayment) {
  addInvoice({.order = 1001, .invoiceNum = 501, .vendor = "ACME", .dueCents = 10000});
  Mem.Security = 1;   // every level above 0 refused
  Access.Posting = 1;
  script(cashPayment("ACME", "1001", "30") + K{key::Enter, 0, kReject, 'N', kReject});
  run(payables::PAYMENT);
  Access.Posting = 0;
  Mem.Security = 0;
  EXPECT_TRUE(stored().empty());
  EXPECT_TRUE(g_posted.empty());
}

// Del shows the payment and says, while it waits for the Enter, that deleting
// takes nothing back from the invoice or the balance; Enter deletes the payment
// alone, nothing is posted.
TEST_F(Payments, ADeleteSaysTheInvoiceKeepsThePaymentAndPostsNothing) {
  addInvoice({.order = 1001, .invoiceNum = 501, .vendor = "ACME", .dueCents = 7000, .paidCents = 3000});
  addPayment({.receipt = 1, .vendor = "ACME", .order = 1001, .cents = 3000, .method = "Cash"});
  keys({key::Del, 0, key::Enter, 0, kReject});
  run(payables::PAYMENT);
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_NE(snaps()[0].text.find(payables::kDeleteKeepsInvoice), std::string::npos) << snaps()[0].text;
  EXPECT_EQ(snaps()[1].text.find(payables::kDeleteKeepsInvoice), std::string::npos) << snaps()[1].text;
  EXPECT_TRUE(stored().empty());
  EXPECT_TRUE(g_posted.empty());
}

// The help id of every field in ACCEPT order (a check payment, the receipt number
// reached with Up), and a topic for each in the shipped help file.
TEST_F(Payments, EveryScreenAndFieldNamesAHelpTopicOnFile) {
  addInvoice({.order = 1001, .invoiceNum = 501, .vendor = "ACME", .dueCents = 10000});
  addPayment({.receipt = 100, .vendor = "BEST", .order = 1});
  std::vector<std::string> ids;
  rt::setHelpHook([&ids](const std::string& id) { ids.push_back(id); });
  script(K{key::F(1), key::Ins, key::Up, key::F(1), key::Enter, key::F(1)} + text("ACME") + K{key::Enter, key::F(1)} +
         text("1001") + K{key::Enter, key::F(1), key::Enter, key::F(1)} + text("1") +
         K{key::Enter, key::F(1), 'C', key::Enter, key::F(1), key::Enter, key::F(1), key::Enter, key::F(1),
           key::Enter, kReject, 'N', kReject});
  run(payables::PAYMENT);
  const std::vector<std::string> expected = {"VENPAY", "PAY1", "CUS1", "PAY5", "PAY8", "PAY6",
                                             "PAY4", "PAY7", "PAY2", "PAY3"};
  EXPECT_EQ(ids, expected);
  rt::HelpFile help;
  ASSERT_TRUE(help.load(std::string(ZEPH_SOURCE_DIR) + "/help/HELP.HLP"));
  EXPECT_TRUE(help.duplicates().empty());
  std::vector<std::string> all = expected;
  for (const char* id : {"CUSPAYUP", "CUSREPOR"}) all.push_back(id);
  for (const std::string& id : all) {
    const rt::HelpTopic* t = help.find(id);
    ASSERT_NE(t, nullptr) << id;
    for (const std::string& line : t->lines) EXPECT_LE(line.size(), 76u) << id << ": " << line;
  }
}

}  // namespace
