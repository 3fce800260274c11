// Payment posting: what a new payment, a changed one and a moved one do to the
// invoices and the balances; what is refused and leaves everything as it was;
// and the holds between stations.

#include <chrono>

#include "data/open_files.h"
#include "posting_fixture.h"
#include "runtime/record_file.h"
#include "support/station_process.h"
#include "support/test_storage.h"

namespace {

using namespace posttest;
using payables::PostOutcome;
using Clock = std::chrono::steady_clock;

std::function<void()> g_afterwards;   // undoes what a case set up around the posting

// The worked example and its variations: what the invoices, the payment and the
// balances hold after one posting from a given stored payment.
TEST_F(PostingTest, ANewPaymentAChangeAndAMoveApplyOnlyTheDifference) {
  struct Case {
    const char* what;
    int64_t storedOrder, storedAmount;   // the stored payment (order 0: the new payment's placeholder)
    const char* vendor;                  // on the form
    int64_t order, amount;               // as saved
    Invoice one, two;                    // invoices 1 (ACME) and 2 (BEST) afterwards
    int64_t acme, best;                  // VEN.DUE afterwards
    std::vector<int64_t> rewritten;
  };
  // Before: invoice 1 of ACME due 250.00 (a stored payment's amount already
  // paid on it), invoice 2 of BEST due 100.00, invoice 3 of ACME due 50.00.
  const Case cases[] = {
      {"a new payment", 0, 0, "ACME", 1, 10000, {15000, 10000}, {10000, 0}, 20000, 100, {1}},
      {"a change from 30.00 to 40.00 applies 10.00", 1, 3000, "ACME", 1, 4000, {24000, 4000}, {10000, 0}, 29000,
       100, {1}},
      {"a change from 40.00 to 30.00 gives 10.00 back", 1, 4000, "ACME", 1, 3000, {26000, 3000}, {10000, 0},
       31000, 100, {1}},
      {"saved unchanged: nothing applied again", 1, 3000, "ACME", 1, 3000, {25000, 3000}, {10000, 0}, 30000,
       100, {}},
      {"moved to another vendor's invoice", 1, 3000, "BEST", 2, 2500, {28000, 0}, {7500, 2500}, 33000, 7500,
       {1, 2}},
      {"the invoice's vendor is not the form's", 0, 0, "ACME", 2, 4000, {25000, 0}, {6000, 4000}, 30000, 6000,
       {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    addVendor({.code = "ACME", .due = 1.0});   // stale balances: the posting stores the exact sums
    addVendor({.code = "BEST", .due = 1.0});
    addInvoice(1, "ACME", 25000, c.storedAmount);
    addInvoice(2, "BEST", 10000);
    addInvoice(3, "ACME", 5000);
    const std::vector<uint8_t> before = storePayment(7, c.storedOrder ? "ACME" : "", c.storedOrder, c.storedAmount);
    post(before, c.vendor, c.order, c.amount);
    EXPECT_EQ(Mem.Action, 0) << Mem.Message;
    EXPECT_EQ(Post.Result.outcome, PostOutcome::Posted) << Post.Result.text;
    EXPECT_EQ(Mem.AmountDue, 0);
    EXPECT_EQ(invoice(1), c.one);
    EXPECT_EQ(invoice(2), c.two);
    EXPECT_EQ(invoice(3), (Invoice{5000, 0}));
    EXPECT_EQ(due("ACME"), c.acme);
    EXPECT_EQ(due("BEST"), c.best);
    EXPECT_EQ(Post.Result.invoices, c.rewritten);
    auto stored = storedPayment(7);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ORDER.get(), c.order);
    EXPECT_EQ(stored->AMTDUE.scaled(), c.amount);
    EXPECT_EQ(stored->CUS_CODE.clip(), c.vendor);
    EXPECT_EQ(payments(), 1);
    // The buffers as written, for the form's display.
    EXPECT_EQ(IN2.AMTDUE.scaled(), c.amount);
    EXPECT_EQ(OR2.ORDER.get(), c.order);
    EXPECT_EQ(OR2.AMTDUE.scaled(), c.order == 1 ? c.one.due : c.two.due);
    EXPECT_EQ(Post.Result.amountDue, OR2.AMTDUE.scaled());
    EXPECT_EQ(VEN.CODE.clip(), c.vendor);
    EXPECT_EQ(Mem.VendorsOpen + Mem.OrderApOpen + Mem.PaymentPOpen, 0);   // closed again
  }
}

// Refusals write nothing at all: the payment, the invoices and the balances stay
// as they were, Mem.Action stays the caller's, and the form is told why.
TEST_F(PostingTest, ARefusedPostingWritesNothingAndSaysWhy) {
  struct Case {
    const char* what;
    int64_t order, amount;
    const char* message;
    PostOutcome outcome;
    std::function<void(PostingTest&)> meanwhile;
  };
  const Case cases[] = {
      {"an invoice not on file", 99, 3000, "Invoice 99 is not on file", PostOutcome::InvoiceMissing, {}},
      {"an amount due beyond its field", 1, -999999999, "Amount does not fit invoice 1", PostOutcome::TooLarge,
       {}},
      {"the payment changed by another station", 1, 3000, "Changed By Another Station!",
       PostOutcome::PaymentChanged,
       [](PostingTest&) {
         OtherStation<PaymentpRecord> s(data::paymentpDef());
         s.buf.RECIEPTNUM = 7;
         s.file.get(PaymentpRecord::RECIEPT);
         s.buf.CHKNUM = "elsewhere";
         s.file.put();
       }},
      {"a receipt number taken meanwhile", 1, 3000, "CREATES DUPLICATE KEY", PostOutcome::NotWritten,
       [](PostingTest&) {
         storePayment(8);
         IN2.RECIEPTNUM = 8;
       }},
      {"a balance the storage refuses to write", 1, 3000, "", PostOutcome::NotWritten,
       [](PostingTest&) {
         // Opened first, as the payment form has it: a fresh open would take the
         // foreign trigger for a key to rebuild.
         static int32_t here = 0;
         OPEN_(VENDORS, Mem.VendorsOpen, here, VEN, "VENDORS");
         testdefs::refuseRewrites(data::vendorsDef(), true);
         g_afterwards = [] {
           testdefs::refuseRewrites(data::vendorsDef(), false);
           CLOSE_(VENDORS, Mem.VendorsOpen, here);
         };
       }},
      {"the access check refuses", 1, 3000, "Access denied!", PostOutcome::AccessRefused,
       [](PostingTest& t) {
         Mem.Security = 1;
         Access.Posting = 1;
         t.script({'x'});   // the refusal is told and waits for a key
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    addVendor({.code = "ACME", .due = 1.0});
    addInvoice(1, "ACME", 25000);
    const std::vector<uint8_t> before = storePayment(7);
    Post.Before.assign(before);
    IN2.assign(before);
    IN2.CUS_CODE = "ACME";
    IN2.ORDER = c.order;
    IN2.AMTDUE.setScaled(c.amount);
    if (c.meanwhile) c.meanwhile(*this);
    Mem.Action = kCaller;
    runProcedure(SALESPOST);
    if (g_afterwards) g_afterwards();
    g_afterwards = nullptr;
    EXPECT_EQ(Mem.Action, kCaller);
    EXPECT_EQ(Post.Result.outcome, c.outcome) << Post.Result.text;
    EXPECT_EQ(Mem.Message.substr(0, std::string(c.message).size()), c.message) << Mem.Message;
    EXPECT_LE(Mem.Message.size(), 30u);
    EXPECT_EQ(IN2.ORDER.get(), c.order);   // the form's payment as it came
    EXPECT_EQ(invoice(1), (Invoice{25000, 0}));
    EXPECT_EQ(due("ACME"), 100);
    auto stored = storedPayment(7);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ORDER.get(), 0) << "the payment was written";
    EXPECT_EQ(stored->AMTDUE.scaled(), 0);
    EXPECT_EQ(ORDERAP.isOpen() || PAYMENTP.isOpen(), false);
  }
}

// A payment deleted by another station while the form had it is written again,
// and what the deleted copy applied stays counted (a delete leaves the invoice).
TEST_F(PostingTest, APaymentDeletedMeanwhileIsWrittenAgainAgainstItsOldAmount) {
  addVendor({.code = "ACME"});
  addInvoice(1, "ACME", 7000, 3000);
  const std::vector<uint8_t> before = storePayment(7, "ACME", 1, 3000);
  {
    OtherStation<PaymentpRecord> s(data::paymentpDef());
    s.buf.RECIEPTNUM = 7;
    s.file.get(PaymentpRecord::RECIEPT);
    s.file.remove();
    ASSERT_EQ(rt::errorCode(), 0);
  }
  post(before, "ACME", 1, 4000);
  EXPECT_EQ(Mem.Action, 0) << Mem.Message;
  EXPECT_EQ(invoice(1), (Invoice{6000, 4000}));
  EXPECT_EQ(due("ACME"), 6000);
  ASSERT_TRUE(storedPayment(7));
  EXPECT_EQ(storedPayment(7)->AMTDUE.scaled(), 4000);
}

// A payment moved away from an invoice that is gone from ORDERAP (the ordering
// programs own the file): the new invoice is charged and the loss is told.
TEST_F(PostingTest, AMoveFromAnInvoiceNoLongerOnFileChargesTheNewOneAndSaysSo) {
  addVendor({.code = "ACME"});
  addInvoice(1, "ACME", 10000);
  post(storePayment(7, "ACME", 5, 3000), "ACME", 1, 2000);
  EXPECT_EQ(Mem.Action, 0) << Mem.Message;
  EXPECT_EQ(invoice(1), (Invoice{8000, 2000}));
  EXPECT_EQ(due("ACME"), 8000);
  EXPECT_EQ(Post.Result.notes, (std::vector<std::string>{"Invoice 5 is not on file: its amount could not be given back"}));
}

// Another station holds the invoice and posts its own payment of 10.00 on it
// meanwhile: this posting waits for the hold, then applies its 30.00 to the
// invoice as that station left it, so neither payment is lost; the holds are
// given back afterwards. Still held after the wait: nothing is written.
TEST_F(PostingTest, AHeldInvoiceIsWaitedForAndAnotherStationsPostingIsKept) {
  for (const bool outlasts : {false, true}) {
    SCOPED_TRACE(outlasts ? "held past the wait" : "released within the wait");
    TearDown();
    SetUp();
    addVendor({.code = "ACME"});
    addInvoice(1, "ACME", 10000);
    addInvoice(2, "ACME", 500);
    const std::vector<uint8_t> before = storePayment(7);
    testsupport::Station other([outlasts](testsupport::Channel& ch) {
      OtherStation<OrderapRecord> s(data::orderapDef());
      s.buf.ORDER = 1;
      s.file.hold();
      s.file.get(OrderapRecord::ORDER_KEY);
      if (rt::errorCode() != 0) return 1;
      ch.say('h');
      usleep(outlasts ? 900000 : 300000);
      s.buf.AMTPAID.setScaled(s.buf.AMTPAID.scaled() + 1000);
      s.buf.AMTDUE.setScaled(s.buf.AMTDUE.scaled() - 1000);
      s.file.put();
      return rt::errorCode() == 0 ? 0 : 2;
    });
    ASSERT_EQ(other.hear(), 'h');
    if (outlasts) payables::setPostingHoldWait(0.3);
    const auto t0 = Clock::now();
    post(before, "ACME", 1, 3000);
    const auto waited = Clock::now() - t0;
    EXPECT_EQ(other.join(), 0);
    if (outlasts) {
      EXPECT_EQ(Mem.Action, kCaller);
      EXPECT_EQ(Post.Result.outcome, PostOutcome::Held);
      EXPECT_EQ(Mem.Message.rfind("Invoice 1: RECORD IS ALREADY", 0), 0u) << Mem.Message;
      EXPECT_EQ(invoice(1), (Invoice{9000, 1000}));
      EXPECT_EQ(storedPayment(7)->AMTDUE.scaled(), 0);
      continue;
    }
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_EQ(Mem.Action, 0) << Mem.Message;
    EXPECT_EQ(invoice(1), (Invoice{6000, 4000}));
    EXPECT_EQ(due("ACME"), 6500);
    // Nothing is left held: another station holds all three at once.
    OtherStation<OrderapRecord> o(data::orderapDef());
    OtherStation<VendorsRecord> v(data::vendorsDef());
    OtherStation<PaymentpRecord> p(data::paymentpDef());
    o.buf.ORDER = 1;
    o.file.hold(0);
    o.file.get(OrderapRecord::ORDER_KEY);
    EXPECT_EQ(rt::errorCode(), 0);
    v.buf.CODE = "ACME";
    v.file.hold(0);
    v.file.get(VendorsRecord::VEND_KEY);
    EXPECT_EQ(rt::errorCode(), 0);
    p.buf.RECIEPTNUM = 7;
    p.file.hold(0);
    p.file.get(PaymentpRecord::RECIEPT);
    EXPECT_EQ(rt::errorCode(), 0);
  }
}

// The vendor's balance counts an invoice another station paid after this
// posting read it but before this posting held the vendor: the sum is taken
// under the vendor's hold, which every posting takes before its commit.
TEST_F(PostingTest, TheBalanceIsSummedUnderTheVendorsHold) {
  addVendor({.code = "ACME"});
  addInvoice(1, "ACME", 10000);
  addInvoice(2, "ACME", 5000);
  const std::vector<uint8_t> before = storePayment(7);
  testsupport::Station other([](testsupport::Channel& ch) {
    OtherStation<VendorsRecord> v(data::vendorsDef());
    v.buf.CODE = "ACME";
    v.file.hold();
    v.file.get(VendorsRecord::VEND_KEY);
    if (rt::errorCode() != 0) return 1;
    ch.say('h');
    usleep(300000);
    // Meanwhile this station posts 20.00 on invoice 2 and stores the balance.
    OtherStation<OrderapRecord> o(data::orderapDef());
    o.buf.ORDER = 2;
    o.file.hold();
    o.file.get(OrderapRecord::ORDER_KEY);
    o.buf.AMTDUE.setScaled(3000);
    o.buf.AMTPAID.setScaled(2000);
    o.file.put();
    v.buf.DUE.setScaled(13000);
    v.file.put();
    return rt::errorCode() == 0 ? 0 : 2;
  });
  ASSERT_EQ(other.hear(), 'h');
  post(before, "ACME", 1, 1000);
  EXPECT_EQ(other.join(), 0);
  EXPECT_EQ(Mem.Action, 0) << Mem.Message;
  EXPECT_EQ(invoice(1), (Invoice{9000, 1000}));
  EXPECT_EQ(due("ACME"), 12000);
}

}  // namespace
