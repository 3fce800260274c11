// The rules of the data files on their real definitions, through the record-file
// manager: unique and duplicate keys, blank records left out, attributes.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/storage_place.h"

namespace {

class FileRules : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zeph-data-rules-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    rt::setDriveRoot(root_);
  }
  void TearDown() override {
    rt::setDriveRoot("");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string root_;
};

TEST_F(FileRules, VendorCodesAreUniqueButNamesMayRepeat) {
  VendorsRecord v;
  rt::RecordFile vendors(data::vendorsDef(), v);
  vendors.create();
  ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  v.clear();
  v.CODE = "ACME";
  v.NAME = "Acme Supply";
  vendors.add();
  ASSERT_EQ(rt::errorCode(), 0);
  v.NAME = "Another Name";
  vendors.add();
  EXPECT_EQ(rt::errorCode(), rt::DuplicateKey);
  EXPECT_EQ(rt::errorText(), "CREATES DUPLICATE KEY");
  v.CODE = "ACME2";
  v.NAME = "Acme Supply";
  vendors.add();
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(vendors.records(), 2);
}

TEST_F(FileRules, InvoiceWithoutCompanyIsLeftOutOfCompOnly) {
  OrderapRecord o;
  rt::RecordFile orders(data::orderapDef(), o);
  orders.create();
  o.clear();
  o.ORDER = 1001;
  o.INVOICENUM = 55;
  o.CUS_CODE = "ACME";   // OR2:COMPCODE blank
  orders.add();
  ASSERT_EQ(rt::errorCode(), 0);
  int64_t recno = orders.pointer();

  auto countInKey = [&](int key) {
    orders.set(key);
    int n = 0;
    for (orders.next(); rt::errorCode() == 0; orders.next()) ++n;
    return n;
  };
  EXPECT_EQ(countInKey(o.COMP), 0);
  EXPECT_EQ(countInKey(o.ORDER_KEY), 1);
  EXPECT_EQ(countInKey(o.CUST_KEY), 1);
  EXPECT_EQ(countInKey(o.INVOICE), 1);
  o.clear();
  o.ORDER = 1001;
  orders.get(o.ORDER_KEY);
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(orders.pointer(), recno);
  o.clear();
  orders.get(o.COMP);   // a blank company finds nothing
  EXPECT_EQ(rt::errorCode(), rt::RecordNotFound);
}

TEST_F(FileRules, PaymentWithBlankPayKeyFieldsIsStillInPayKey) {
  PaymentpRecord p;
  rt::RecordFile payments(data::paymentpDef(), p);
  payments.create();
  p.clear();
  p.RECIEPTNUM = 7;   // IN2:ORDER, CUS_CODE and DATE blank or zero
  payments.add();
  ASSERT_EQ(rt::errorCode(), 0);
  payments.set(p.PAY_KEY);
  payments.next();
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(p.RECIEPTNUM.get(), 7);
  payments.set(p.CHECK);   // CHECK leaves blank records out
  payments.next();
  EXPECT_EQ(rt::errorCode(), rt::RecordNotAvailable);
}

TEST_F(FileRules, InfoAndControlCannotBeCreatedByTheProgram) {
  for (const rt::FileDef* def : {&data::infoDef(), &data::controlDef()}) {
    rt::Record r(*def);
    rt::RecordFile f(*def, r);
    f.create();
    EXPECT_EQ(rt::errorCode(), rt::NoCreateAttribute) << def->name;
    EXPECT_FALSE(rt::fileStored(*def)) << def->name;
  }
}

// The tag file is the station's (current directory); the logon files are the
// company's, under its drive root, and their owner's alone.
TEST_F(FileRules, TheTagFileLivesInTheCurrentDirectoryTheLogonFilesInTheCompany) {
  EXPECT_EQ(rt::resolvePath(data::tagFileDef()).find(root_), std::string::npos);
  for (const rt::FileDef* def : {&data::userDef(), &data::accessDef(), &data::passDef()}) {
    EXPECT_EQ(rt::resolvePath(*def), root_ + "/MENU/" + def->name + ".DAT");
    EXPECT_TRUE(def->ownerOnly) << def->name;
  }
  EXPECT_EQ(rt::resolvePath(data::vendorsDef()).find(root_), 0u);
  EXPECT_FALSE(data::vendorsDef().ownerOnly);
}

TEST_F(FileRules, TagsAreUniquePerUserTableAndPointer) {
  TagFileRecord t;
  rt::RecordFile tags(data::tagFileDef(), t);
  data::setTagFilePath(root_ + "/tags.dat");
  tags.create();
  ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  t.clear();
  t.USR = 0;   // user 0 (nobody logged on) and a blank value are indexed too
  t.TBL = 1;
  t.PTR = 42;
  tags.add();
  EXPECT_EQ(rt::errorCode(), 0);
  tags.add();
  EXPECT_EQ(rt::errorCode(), rt::DuplicateKey);
  t.USR = 2;   // another user may tag the same record
  tags.add();
  EXPECT_EQ(rt::errorCode(), 0);
  tags.close();
  data::setTagFilePath("TagFile_.DAT");
}

}  // namespace
