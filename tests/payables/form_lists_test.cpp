// What the payment form relies on when it calls its lists: CHECKS and HISTORY
// give the form's payment being edited back whole (buffer and current record),
// with Mem.Action as it was, and change nothing whatever key is pressed; an
// empty list says so; F1 in each list shows its own topic of the shipped help.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/open_files.h"
#include "payables/payment_lists.h"
#include "payment_lists_fixture.h"
#include "runtime/accept.h"
#include "runtime/help.h"
#include "runtime/keys.h"
#include "services/globals.h"

namespace {

namespace key = rt::key;
constexpr int kReject = 279;

struct ListCase {
  const char* name;
  void (*proc)();
  const char* shows;   // a text of the vendor's payments that the list shows
};
const ListCase kViewLists[] = {{"CHECKS", payables::CHECKS, "A3"}, {"HISTORY", payables::HISTORY, "$3.00"}};

class FormLists : public PaymentListsTest {
 protected:
  void addSome() {
    addVendor({.code = "V1", .name = "First Vendor"});
    addVendors({"V2", "V3"});
    addPayments({{.receipt = 1, .vendor = "V1", .invoiceNum = 10, .order = 1, .cents = 100, .check = "A1"},
                 {.receipt = 2, .vendor = "V2", .invoiceNum = 20, .order = 2, .cents = 200, .check = "A2"},
                 {.receipt = 3, .vendor = "V1", .invoiceNum = 30, .order = 3, .cents = 300, .check = "A3"}});
  }
};

// With the form's files open or not: the payment being edited (another
// payment of the vendor, changed on the screen) and the vendor come back as
// they were, current records included; Enter, Ins, Del, Ctrl-C and Ctrl-M
// change nothing on the screen or on file.
TEST_F(FormLists, ViewListsGiveTheFormsRecordsBackAndChangeNothing) {
  for (const ListCase& list : kViewLists) {
    for (bool callerHasFiles : {true, false}) {
      SCOPED_TRACE(std::string(list.name) + (callerHasFiles ? " files open" : " files closed"));
      TearDown();
      SetUp();
      addSome();
      int32_t vendorsHere = 0, paymentsHere = 0;
      int64_t paymentAt = 0, vendorAt = 0;
      VEN.clear();
      VEN.CODE = "V1";
      IN2.clear();
      if (callerHasFiles) {
        OPEN_(VENDORS, Mem.VendorsOpen, vendorsHere, VEN, "VENDORS");
        OPEN_(PAYMENTP, Mem.PaymentPOpen, paymentsHere, IN2, "PAYMENTP");
        VEN.CODE = "V1";
        VENDORS.get(VendorsRecord::VEND_KEY);
        IN2.RECIEPTNUM = 3;
        PAYMENTP.get(PaymentpRecord::RECIEPT);
        ASSERT_EQ(rt::errorCode(), 0);
        vendorAt = VENDORS.pointer();
        paymentAt = PAYMENTP.pointer();
      }
      IN2.CUS_CODE = "V1";
      IN2.AMTDUE.setScaled(4242);
      IN2.CHKNUM = "EDITED";
      const std::vector<uint8_t> payment = IN2.bytes(), vendor = VEN.bytes();
      keys({0, key::Enter, 0, key::Ins, 0, key::Del, 0, key::Ctrl('C'), 0, key::Ctrl('M'), 0, kReject});
      Mem.Action = 2;
      runProcedure(list.proc);
      ASSERT_EQ(snaps().size(), 6u);
      for (size_t i = 1; i < snaps().size(); ++i) EXPECT_EQ(snap(i).text, snap(0).text) << i;
      EXPECT_NE(snap(0).text.find(list.shows), std::string::npos) << snap(0).text;   // the list was shown
      EXPECT_EQ(beeps(), 0);
      EXPECT_EQ(Mem.Action, 2);
      EXPECT_TRUE(IN2.sameAs(payment));
      EXPECT_TRUE(VEN.sameAs(vendor));
      EXPECT_EQ(Mem.PaymentPOpen != 0, callerHasFiles);
      if (callerHasFiles) {
        EXPECT_EQ(PAYMENTP.pointer(), paymentAt);
        EXPECT_EQ(VENDORS.pointer(), vendorAt);
        EXPECT_EQ(PAYMENTP.records(), 3);
        CLOSE_(PAYMENTP, Mem.PaymentPOpen, paymentsHere);
        CLOSE_(VENDORS, Mem.VendorsOpen, vendorsHere);
      }
      EXPECT_FALSE(keysLeft());
    }
  }
}

// A vendor without payments, or no vendor at all, shows the empty-list
// message until a key, then the list leaves.
TEST_F(FormLists, ViewListsOfAVendorWithoutPaymentsSaySo) {
  for (const ListCase& list : kViewLists) {
    for (const char* vendor : {"V3", ""}) {
      SCOPED_TRACE(std::string(list.name) + " '" + vendor + "'");
      TearDown();
      SetUp();
      addSome();
      VEN.clear();
      VEN.CODE = vendor;
      IN2.clear();
      IN2.CUS_CODE = vendor;
      keys({0, 'x'});
      Mem.Action = 1;
      runProcedure(list.proc);
      ASSERT_EQ(snaps().size(), 1u);
      EXPECT_NE(snap(0).row(25).find("There are no records available"), std::string::npos) << snap(0).text;
      EXPECT_EQ(Mem.Action, 1);
      EXPECT_FALSE(keysLeft());
    }
  }
}

// F1 in each list names its topic, and the shipped help file has it.
TEST_F(FormLists, EachListHasItsHelpTopic) {
  struct Case {
    const char* name;
    void (*proc)();
    std::string topic;
  };
  const Case cases[] = {{"MAN", payables::MAN, "VENOPEN"},
                        {"CHECKS", payables::CHECKS, "CHKTBL"},
                        {"HISTORY", payables::HISTORY, "CUSHISPY"}};
  rt::HelpFile shipped;
  ASSERT_TRUE(shipped.load(std::string(ZEPH_SOURCE_DIR) + "/help/HELP.HLP"));
  EXPECT_TRUE(shipped.duplicates().empty());
  addSome();
  addInvoices({{.order = 1, .invoiceNum = 10, .vendor = "V1", .dueCents = 100}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> shown;
    rt::setHelpHook([&shown](const std::string& id) { shown.push_back(id); });
    VEN.clear();
    VEN.CODE = "V1";
    IN2.clear();
    IN2.CUS_CODE = "V1";
    OR2.clear();
    keys({key::F(1), kReject});
    Mem.Action = 4;
    runProcedure(c.proc);
    rt::setHelpHook({});
    EXPECT_EQ(shown, std::vector<std::string>{c.topic});
    const rt::HelpTopic* t = shipped.find(c.topic);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->lines.empty());
    for (const std::string& line : t->lines) EXPECT_LE(line.size(), 76u) << line;
  }
}

}  // namespace
