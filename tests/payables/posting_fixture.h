// Fixture for the posting tests: the screen-data fixture's files plus ORDERAP and
// PAYMENTP, shared between stations, with helpers that write and read them as
// another station of the test's own would, and the posting call as the payment
// form makes it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "data/records.h"
#include "payables/posting.h"
#include "runtime/errors.h"
#include "services/globals.h"
#include "support/screen_data.h"

namespace posttest {

struct Invoice {
  int64_t due = 0, paid = 0;   // cents
  bool operator==(const Invoice&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Invoice& i) {
  return o << "{due " << i.due << ", paid " << i.paid << "}";
}

class PostingTest : public ScreenDataTest {
 public:
  void script(std::initializer_list<int> codes) { keys(codes); }

 protected:
  static constexpr int16_t kCaller = 2;   // the form's Mem.Action when it saves a change

  void SetUp() override {
    ScreenDataTest::SetUp();
    sSingleMulti = "M";
    for (const rt::FileDef* def : {&data::orderapDef(), &data::paymentpDef()}) {
      rt::Record rec(*def);
      rt::RecordFile f(*def, rec);
      f.create();
      ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
      f.close();
    }
    payables::setPostingHoldWait(5);
  }
  void TearDown() override {
    payables::setPostingHoldWait(payables::kPostingHoldWaitSeconds);
    ScreenDataTest::TearDown();
  }

  static void addInvoice(int64_t order, const std::string& vendor, int64_t due, int64_t paid = 0) {
    OtherStation<OrderapRecord> s(data::orderapDef());
    s.buf.clear();
    s.buf.ORDER = order;
    s.buf.INVOICENUM = 9000 + order;
    s.buf.CUS_CODE = vendor;
    s.buf.AMTDUE.setScaled(due);
    s.buf.AMTPAID.setScaled(paid);
    s.buf.TOTAL.setScaled(due + paid);
    s.file.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  }
  static Invoice invoice(int64_t order) {
    OtherStation<OrderapRecord> s(data::orderapDef());
    s.buf.ORDER = order;
    s.file.get(OrderapRecord::ORDER_KEY);
    if (rt::errorCode() != 0) return {-1, -1};
    return {s.buf.AMTDUE.scaled(), s.buf.AMTPAID.scaled()};
  }
  // A payment stored as the table and an earlier posting left it.
  static std::vector<uint8_t> storePayment(int64_t receipt, const std::string& vendor = "", int64_t order = 0,
                                     int64_t amount = 0) {
    OtherStation<PaymentpRecord> s(data::paymentpDef());
    s.buf.clear();
    s.buf.RECIEPTNUM = receipt;
    s.buf.CUS_CODE = vendor;
    s.buf.ORDER = order;
    s.buf.INVOICENUM = order ? 9000 + order : 0;
    s.buf.AMTDUE.setScaled(amount);
    s.buf.METHOD = "Cash";
    s.file.add();
    EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
    return s.buf.bytes();
  }
  static std::unique_ptr<PaymentpRecord> storedPayment(int64_t receipt) {
    OtherStation<PaymentpRecord> s(data::paymentpDef());
    s.buf.RECIEPTNUM = receipt;
    s.file.get(PaymentpRecord::RECIEPT);
    if (rt::errorCode() != 0) return nullptr;
    auto p = std::make_unique<PaymentpRecord>();
    p->assign(s.buf.bytes());
    return p;
  }
  static int64_t payments() {
    OtherStation<PaymentpRecord> s(data::paymentpDef());
    return s.file.records();
  }
  int64_t due(const std::string& vendor) {
    auto v = storedVendor(vendor);
    return v ? v->DUE.scaled() : -1;
  }

  // The payment form's save: `before` as it read the payment, the payment now.
  void post(const std::vector<uint8_t>& before, const std::string& vendor, int64_t order, int64_t amount) {
    Post.Before.assign(before);
    IN2.assign(before);
    IN2.CUS_CODE = vendor;
    IN2.ORDER = order;
    IN2.INVOICENUM = 9000 + order;
    IN2.AMTDUE.setScaled(amount);
    Mem.Action = kCaller;
    Mem.AmountDue = 12345;   // what the form showed: posting must not take it
    runProcedure(SALESPOST);
  }
};

}  // namespace posttest
