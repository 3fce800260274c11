// The program-wide buffers: each view reaches its own bytes, key constants match
// the definitions, and the buffers carry every file's layout.
#include <gtest/gtest.h>

#include "data/records.h"

namespace {

// EXPECT rather than ASSERT lets the loop go on after a failure, so one run names each
// inconsistent definition.
TEST(RecordBuffers, EveryLayoutIsConsistent) {
  for (const rt::FileDef* d : data::allFileDefs())
    EXPECT_EQ(d->layoutProblem(), "") << d->name;
}

TEST(RecordBuffers, BuffersAndFilesUseTheirDefinitions) {
  // The table pairs addresses, so both the buffers and the definitions must be long-lived objects.
  const std::pair<const rt::Record*, const rt::FileDef*> buffers[] = {
      {&VEN, &data::vendorsDef()},  {&OR2, &data::orderapDef()}, {&IN2, &data::paymentpDef()},
      {&PRO, &data::productsDef()}, {&TAX, &data::taxcodeDef()}, {&NET, &data::netcodeDef()},
      {&SHI, &data::shipDef()},     {&INF, &data::infoDef()},    {&ADS, &data::adsDef()},
      {&CON, &data::controlDef()},  {&PC_, &data::prnCtlDef()},  {&TF_, &data::tagFileDef()},
      {&U_, &data::userDef()},      {&A_, &data::accessDef()},   {&P_, &data::passDef()},
  };
  // Each buffer is made here, its views finding their fields: a view its
  // definition lacks stops the test.
  for (auto [buffer, def] : buffers) {
    // Compares addresses, not contents: a buffer built on an equal copy of its definition would
    // fail here.
    EXPECT_EQ(&buffer->def(), def) << def->name;
    EXPECT_EQ(buffer->size(), def->recordSize) << def->name;
  }
  EXPECT_EQ(&VENDORS.def(), &data::vendorsDef());
  EXPECT_EQ(&ADS_FILE.def(), &data::adsDef());
  EXPECT_EQ(&PASS_FILE.def(), &data::passDef());
  // The tag file is checked from the other side: it must read and write through TF_ itself, not
  // through a buffer of its own.
  EXPECT_EQ(&TagFile_.buffer(), &TF_);
}

TEST(RecordBuffers, KeyConstantsAreTheDefinitionsKeyIndexes) {
  // Each case carries its definition because key names repeat: INVOICE and CUST_INV belong to both
  // ORDERAP and PAYMENTP, NAMEKEY to two others.
  struct Case { const rt::FileDef& def; const char* key; int constant; };
  const Case cases[] = {
      {data::vendorsDef(), "VEND_KEY", VEN.VEND_KEY},
      {data::vendorsDef(), "VNAME_KEY", VEN.VNAME_KEY},
      {data::vendorsDef(), "VEN:VENADD", VEN.VENADD},
      {data::orderapDef(), "ORDER_KEY", OR2.ORDER_KEY},
      {data::orderapDef(), "CUST_KEY", OR2.CUST_KEY},
      {data::orderapDef(), "COMP", OR2.COMP},
      {data::orderapDef(), "INVOICE", OR2.INVOICE},
      {data::orderapDef(), "CUST_INV", OR2.CUST_INV},
      {data::paymentpDef(), "PAY_KEY", IN2.PAY_KEY},
      {data::paymentpDef(), "RECIEPT", IN2.RECIEPT},
      {data::paymentpDef(), "CHECK", IN2.CHECK},
      {data::paymentpDef(), "INVOICE", IN2.INVOICE},
      {data::paymentpDef(), "CUST_INV", IN2.CUST_INV},
      {data::productsDef(), "ITEM_KEY", PRO.ITEM_KEY},
      {data::productsDef(), "VENCARY", PRO.VENCARY},
      {data::productsDef(), "OWNERS", PRO.OWNERS},
      {data::taxcodeDef(), "TAXKEY", TAX.TAXKEY},
      {data::netcodeDef(), "TERMCODE", NET.TERMCODE},
      {data::shipDef(), "SHIPCODE", SHI.SHIPCODE},
      {data::infoDef(), "CODEKEY", INF.CODEKEY},
      {data::controlDef(), "HEADINGKEY", CON.HEADINGKEY},
      {data::prnCtlDef(), "NAMEKEY", PC_.NAMEKEY},
      {data::tagFileDef(), "PTRKEY", TF_.PTRKEY},
      {data::tagFileDef(), "VALKEY", TF_.VALKEY},
      {data::userDef(), "SEQNOKEY", U_.SEQNOKEY},
      {data::userDef(), "NAMEKEY", U_.NAMEKEY},
      {data::accessDef(), "U_D_KEY", A_.U_D_KEY},
      {data::accessDef(), "D_U_KEY", A_.D_U_KEY},
      {data::passDef(), "KEY", P_.KEY},
  };
  // The constants are plain numbers, so adding or reordering keys in a definition without changing
  // them makes a lookup use the wrong key; this comparison catches that.
  for (const Case& c : cases) EXPECT_EQ(c.def.keyIndex(c.key), c.constant) << c.key;
}

// Writing through one view changes exactly that field's bytes.
TEST(RecordBuffers, ViewsReachTheirOwnBytes) {
  // A local record keeps the program-wide VEN untouched.
  VendorsRecord v;
  v.clear();
  // Too large for 32 bits, so a view that narrowed the value would not give it back.
  v.EXTRA7 = 12345678901;
  v.DATE = 81234;
  v.DUE = -1234.56;
  v.CODE = "ACME";
  EXPECT_EQ(v.EXTRA7.def().offset, 425);
  EXPECT_EQ(v.EXTRA7.get(), 12345678901);
  EXPECT_EQ(v.DATE.get(), 81234);
  // The scaled value counts hundredths: -1234.56 is held as -123456, compared exactly without
  // floating-point rounding.
  EXPECT_EQ(v.DUE.scaled(), -123456);
  EXPECT_EQ(v.CODE.clip(), "ACME");
  // Fields that were not written must still hold what clear() left: spaces in text, zero in
  // numbers.
  EXPECT_EQ(v.NAME.get(), std::string(35, ' '));
  EXPECT_EQ(v.YTD.get(), 0);
  // CODE lies at offset 0, so its text must be the record's first bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.data()), 4), "ACME");

  PrnCtlRecord p;
  p.clear();
  // The literal is split because E and F are hex digits and would otherwise be read as part of the
  // \x escape.
  p.BOLDON = "\x1b" "E";
  p.BOLDOFF = "\x1b" "F";
  std::string bold = p.BOLD.get();   // the group overlays both codes
  // ASSERT stops here on a short group, since substr(30, 2) below throws when the text has fewer
  // than 30 characters.
  ASSERT_EQ(bold.size(), 60u);
  EXPECT_EQ(bold.substr(0, 2), "\x1b" "E");
  EXPECT_EQ(bold.substr(30, 2), "\x1b" "F");
  EXPECT_EQ(p.ITALICSON.get(), std::string(30, ' '));
}

}  // namespace
