// Every file definition against the layouts the package shares: sizes, field
// counts, places and attributes, gap-free offsets, keys and date fields.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "data/records_defs.h"

namespace {

using rt::FieldType;

// Expected literal values for one file definition. fieldCount takes in GROUP entries as well as
// stored fields, because both sit in the definition's field list; recordSize covers the stored
// bytes alone, as a group only overlays the fields after it.
struct FileFacts {
  const char* name;
  const char* prefix;
  const char* path;
  rt::FileBase base;
  const char* ownerId;
  bool creatable, reuse;
  int recordSize, fieldCount;
};

constexpr auto Root = rt::FileBase::DriveRoot;
constexpr auto Cwd = rt::FileBase::CurrentDir;

// Rows are looked up by name, so their order is free. INFO and CONTROL are the two that may not be
// created, CONTROL alone has reuse off, and TAGFILE_ alone sits in the current directory with an
// empty owner id.
const FileFacts kFiles[] = {
    {"VENDORS", "VEN", "MENU/DATA/VENDORS.DAT", Root, "tuzo", true, true, 431, 39},
    {"ORDERAP", "OR2", "MENU/DATA/ORDERAP.DAT", Root, "tuzo", true, true, 252, 30},
    {"PAYMENTP", "IN2", "MENU/DATA/PAYMENTP.DAT", Root, "tuzo", true, true, 66, 11},
    {"PRODUCTS", "PRO", "MENU/DATA/PRODUCTS.DAT", Root, "tuzo", true, true, 190, 20},
    {"TAXCODE", "TAX", "MENU/DATA/TAXCODE.DAT", Root, "tuzo", true, true, 30, 3},
    {"NETCODE", "NET", "MENU/DATA/NETCODE.DAT", Root, "tuzo", true, true, 73, 9},
    {"SHIP", "SHI", "MENU/DATA/SHIP.DAT", Root, "tuzo", true, true, 22, 2},
    {"INFO", "INF", "MENU/INFO.DAT", Root, "Pelvark", false, true, 210, 12},
    {"ADS", "ADS", "MENU/ADS.DAT", Root, "tuzo", true, true, 150, 5},
    {"CONTROL", "CON", "MENU/CONTROL.DAT", Root, "gelbo", false, false, 22, 1},
    {"PRNCTL_", "PC_", "MENU/PRNCTL_.DAT", Root, "tuzo", true, true, 606, 27},
    {"TAGFILE_", "TF_", "TagFile_.DAT", Cwd, "", true, true, 15, 4},
    {"USER_", "U_", "MENU/USER_.DAT", Root, "KRYLTEX", true, true, 50, 4},
    {"ACCESS_", "A_", "MENU/ACCESS_.DAT", Root, "KRYLTEX", true, true, 4, 2},
    {"PASS_", "P_", "MENU/PASS_.DAT", Root, "KRYLTEX", true, true, 6, 2},
};

TEST(Layouts, EveryFileHasItsPlaceSizeAndAttributes) {
  // The loop below starts from the table, so without this count a definition that has no row would
  // go unnoticed.
  ASSERT_EQ(data::allFileDefs().size(), std::size(kFiles));
  for (const FileFacts& f : kFiles) {
    SCOPED_TRACE(f.name);
    const rt::FileDef* d = data::findFileDef(f.name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->prefix, f.prefix);
    EXPECT_EQ(d->path, f.path);
    EXPECT_EQ(d->base, f.base);
    EXPECT_EQ(d->ownerId, f.ownerId);
    EXPECT_EQ(d->creatable, f.creatable);
    EXPECT_EQ(d->reuse, f.reuse);
    EXPECT_EQ(d->recordSize, f.recordSize);
    EXPECT_EQ(static_cast<int>(d->fields.size()), f.fieldCount);
  }
}

// Width in bytes that a field's type calls for, worked out apart from the declared size so that
// the offsets test can compare the two. STRING and GROUP give back f.size, so for them that
// comparison cannot fail and a wrong width shows up only in the offsets and the record size.
int sizeOfType(const rt::FieldDef& f) {
  switch (f.type) {
    case FieldType::Byte: return 1;
    case FieldType::Short: return 2;
    case FieldType::Long: return 4;
    case FieldType::Real: return 8;
    // Packed decimal takes half a byte per digit and half a byte for the sign, rounded up to whole
    // bytes. digits counts the places before the point: VENDORS DUE with 11 and 2 gives 15 / 2 =
    // 7, TAXCODE PERCENT with 1 and 4 gives 7 / 2 = 3.
    case FieldType::Decimal: return (f.digits + f.decimals + 2) / 2;
    default: return f.size;   // STRING and GROUP: as wide as declared
  }
}

// Stored fields follow one another without gaps and end at the record size; each
// GROUP is exactly covered by the fields that follow it.
TEST(Layouts, OffsetsAddUpWithoutGaps) {
  for (const rt::FileDef* d : data::allFileDefs()) {
    SCOPED_TRACE(d->name);
    int next = 0;
    // Stack of the groups whose members are still being read, innermost at the back. An inner
    // group reaching past its outer one fails too, because the outer one is then compared late, at
    // a larger offset.
    std::vector<std::pair<int, int>> openGroups;   // (end, name index)
    for (size_t i = 0; i < d->fields.size(); ++i) {
      const rt::FieldDef& f = d->fields[i];
      SCOPED_TRACE(f.name);
      EXPECT_EQ(f.offset, next);
      EXPECT_GT(f.size, 0);
      EXPECT_EQ(f.size, sizeOfType(f));
      if (f.type == FieldType::Group) {
        // A group takes no room of its own: next stays put, so its first member is expected at the
        // group's own offset.
        openGroups.push_back({f.offset + f.size, static_cast<int>(i)});
        continue;
      }
      next = f.offset + f.size;
      // A loop, since one field can end several nested groups at once. For a group at offset 20
      // with size 10, a field ending at 30 closes it cleanly, while one running from 28 to 32
      // fails the comparison of 32 with 30.
      while (!openGroups.empty() && next >= openGroups.back().first) {
        EXPECT_EQ(next, openGroups.back().first) << "group overrun";
        openGroups.pop_back();
      }
    }
    // A group still open here claims bytes beyond the last stored field.
    EXPECT_TRUE(openGroups.empty());
    EXPECT_EQ(next, d->recordSize);
  }
}

TEST(Layouts, FieldNamesAreUniqueWithinAFileAndFilesAreDistinct) {
  // insert().second is false for a value already in the set. Distinct prefixes also matter to the
  // date test below, which names fields of different files as prefix:NAME in one set.
  std::set<std::string> names, prefixes;
  for (const rt::FileDef* d : data::allFileDefs()) {
    EXPECT_TRUE(names.insert(d->name).second) << d->name;
    EXPECT_TRUE(prefixes.insert(d->prefix).second) << d->prefix;
    std::set<std::string> fields;
    for (const rt::FieldDef& f : d->fields) EXPECT_TRUE(fields.insert(f.name).second) << f.name;
  }
}

// Keys written as "NAME(FIELD,FIELD) U|D" plus "-" when blank records are left out.
std::string describeKeys(const rt::FileDef& d) {
  std::string s;
  for (const rt::KeyDef& k : d.keys) {
    if (!s.empty()) s += "; ";
    s += k.name + "(";
    // k.fields holds indexes into d.fields in component order; at() throws on an index outside the
    // list instead of reading past it.
    for (size_t i = 0; i < k.fields.size(); ++i)
      s += (i ? "," : "") + d.fields.at(k.fields[i]).name;
    s += k.unique ? ") U" : ") D";
    if (k.blanksLeftOut) s += "-";
  }
  return s;
}

// Whole descriptions are compared as text, so the order of keys and of components counts as well
// as their kind. CUST_INV(CUS_CODE,INVOICENUM) D- is a two-part key that admits duplicates and
// leaves blank records out; swapping its parts would fail.
TEST(Layouts, KeysHaveTheirComponentsAndKinds) {
  const std::map<std::string, std::string> expected = {
      {"VENDORS", "VEND_KEY(CODE) U; VNAME_KEY(NAME) D; VENADD(ADDRESS) D-"},
      {"ORDERAP", "ORDER_KEY(ORDER) U-; CUST_KEY(CUS_CODE) D-; COMP(COMPCODE) D-; "
                  "INVOICE(INVOICENUM) D-; CUST_INV(CUS_CODE,INVOICENUM) D-"},
      {"PAYMENTP", "PAY_KEY(ORDER,CUS_CODE,DATE) D; RECIEPT(RECIEPTNUM) U-; "
                   "CHECK(CUS_CODE,CHKNUM) D-; INVOICE(INVOICENUM) D-; "
                   "CUST_INV(CUS_CODE,INVOICENUM,RECIEPTNUM) D-"},
      {"PRODUCTS", "ITEM_KEY(ITEM) U-; VENCARY(DISTRIBUTOR) D-; OWNERS(OWNER) D-"},
      {"TAXCODE", "TAXKEY(TAXCODE) U-"},
      {"NETCODE", "TERMCODE(CODE) U-"},
      {"SHIP", "SHIPCODE(CODE) U-"},
      {"INFO", "CODEKEY(CODE) U-"},
      {"ADS", ""},
      {"CONTROL", "HEADINGKEY(HEADING) U-"},
      {"PRNCTL_", "NAMEKEY(NAME) U"},
      {"TAGFILE_", "PTRKEY(USR,TBL,PTR) U; VALKEY(USR,TBL,VAL) D"},
      {"USER_", "SEQNOKEY(SEQNO) U-; NAMEKEY(LNAME,FNAME) U-"},
      {"ACCESS_", "U_D_KEY(U_SEQNO,D_SEQNO) U-; D_U_KEY(D_SEQNO,U_SEQNO) U-"},
      {"PASS_", "KEY(KEYNO) U-"},
  };
  // at() throws for a file with no entry in the map, so a new definition needs one even when it
  // has no keys, as ADS does.
  for (const rt::FileDef* d : data::allFileDefs())
    EXPECT_EQ(describeKeys(*d), expected.at(d->name)) << d->name;
}

// The marked fields of all definitions are compared as one set, so a lost mark and an extra one
// both fail. PAYMENTP CHKDATE and PRODUCTS LASTDATEORD stay out of it: they are stored as text.
TEST(Layouts, DateFieldsAreDayNumbers) {
  std::set<std::string> days;
  for (const rt::FileDef* d : data::allFileDefs())
    for (const rt::FieldDef& f : d->fields)
      if (f.role == rt::FieldRole::DayNumber) days.insert(d->prefix + ":" + f.name);
  const std::set<std::string> expected = {"VEN:STARTDATE", "VEN:BIRTHDATE", "VEN:DATE",
                                          "OR2:DATE", "IN2:DATE"};
  EXPECT_EQ(days, expected);
}

TEST(Layouts, FieldTypesOfTheMoneyAndCodeFields) {
  struct Case { const char* file; const char* field; FieldType type; int size, digits, decimals; };
  const Case cases[] = {
      {"VENDORS", "DUE", FieldType::Decimal, 7, 11, 2},
      {"VENDORS", "DATE", FieldType::Real, 8, 0, 0},
      {"VENDORS", "YTD", FieldType::Long, 4, 0, 0},
      {"ORDERAP", "AMTPAID", FieldType::Decimal, 6, 9, 2},
      {"ORDERAP", "AMTDUE", FieldType::Decimal, 5, 7, 2},
      {"PAYMENTP", "CHKDATE", FieldType::String, 8, 0, 0},
      {"PRODUCTS", "LASTDATEORD", FieldType::String, 10, 0, 0},
      {"TAXCODE", "PERCENT", FieldType::Decimal, 3, 1, 4},
      {"INFO", "PHONE", FieldType::String, 12, 0, 0},
      {"INFO", "NUMBER2", FieldType::Short, 2, 0, 0},
      {"TAGFILE_", "TBL", FieldType::Short, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + "." + c.field);
    const rt::FileDef* d = data::findFileDef(c.file);
    ASSERT_NE(d, nullptr);
    const rt::FieldDef* f = nullptr;
    for (const rt::FieldDef& x : d->fields)
      if (x.name == c.field) f = &x;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, c.type);
    EXPECT_EQ(f->size, c.size);
    EXPECT_EQ(f->digits, c.digits);
    EXPECT_EQ(f->decimals, c.decimals);
  }
}

// Code number k (1..19) is the 30-byte field at 36 + 30 * (k - 1), in this order.
TEST(Layouts, PrinterCodesAreNumberedByOffset) {
  const char* codes[] = {"CPI_10",      "CPI_12",       "CPI_15",  "LPI_6",   "LPI_8",
                         "BOLDON",      "BOLDOFF",      "ITALICSON", "ITALICSOFF",
                         "UNDERLINEON", "UNDERLINEOFF", "CUSTOM1", "CUSTOM2", "CUSTOM3",
                         "CUSTOM4",     "CUSTOM5",      "CUSTOM6", "CUSTOM7", "CUSTOM8"};
  // Keeps the strings from offset 36 on, in definition order, passing over groups and the fields
  // ahead of the codes. The 19 codes fill the record to its end: 36 + 19 * 30 = 606, the record
  // size in the table above.
  std::vector<const rt::FieldDef*> stored;
  for (const rt::FieldDef& f : data::prnCtlDef().fields)
    if (f.type == FieldType::String && f.offset >= 36) stored.push_back(&f);
  ASSERT_EQ(stored.size(), std::size(codes));
  for (int k = 1; k <= 19; ++k) {
    EXPECT_EQ(stored[k - 1]->name, codes[k - 1]);
    EXPECT_EQ(stored[k - 1]->offset, 36 + 30 * (k - 1));
    EXPECT_EQ(stored[k - 1]->size, 30);
  }
}

TEST(Registry, FindsFilesByNameInAnyCase) {
  // Addresses are compared: the lookup must hand back the very object the accessor returns, not an
  // equal copy.
  EXPECT_EQ(data::findFileDef("vendors"), &data::vendorsDef());
  EXPECT_EQ(data::findFileDef("PrnCtl_"), &data::prnCtlDef());
  EXPECT_EQ(data::findFileDef("TagFile_"), &data::tagFileDef());
  EXPECT_EQ(data::findFileDef("Pass_"), &data::passDef());
  EXPECT_EQ(data::findFileDef("VENDOR"), nullptr);
  EXPECT_EQ(data::findFileDef(""), nullptr);
}

TEST(Registry, TagFileCanBePointedElsewhere) {
  data::setTagFilePath("tags/OTHER.DAT");
  EXPECT_EQ(data::tagFileDef().path, "tags/OTHER.DAT");
  // The path outlives this test, so it is put back; the place test expects TagFile_.DAT if it runs
  // later in the same process.
  data::setTagFilePath("TagFile_.DAT");
  EXPECT_EQ(data::tagFileDef().path, "TagFile_.DAT");
}

}  // namespace
