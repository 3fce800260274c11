// The products a vendor carries (PRODCARRY) as the user sees them: the window,
// the vendor's own products in key order with the highlighted one's details,
// a lookup that only shows, the empty list, and the reads kept to the vendor's
// own range of the key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/accept.h"
#include "runtime/keys.h"
#include "screens/table_probe.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "support/screen_data.h"
#include "vendors/vendors.h"

namespace {

namespace key = rt::key;
constexpr int kReject = 279;

// Window (3, 3): a window position as a screen position.
int WR(int row) { return 3 + row - 1; }
int WC(int col) { return 3 + col - 1; }

struct Product {
  std::string item{}, distributor{}, desc{};
  int64_t priceCents = 0;
  int64_t units = 0;
  std::string taxable{"Y"};
};

class ProductsCarried : public ScreenDataTest {
 protected:
  void SetUp() override {
    ScreenDataTest::SetUp();
    ProductsRecord rec;
    rt::RecordFile f(data::productsDef(), rec);
    f.create();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    f.close();
  }
  void TearDown() override {
    zeph::overrideProcedure("PRODCARRY", nullptr);
    ScreenDataTest::TearDown();
  }

  void addProducts(const std::vector<Product>& products) {
    ProductsRecord rec;
    rt::RecordFile f(data::productsDef(), rec);
    f.open(rt::OpenMode::Shared);
    f.begin();
    for (const Product& p : products) {
      rec.clear();
      rec.ITEM = p.item;
      rec.DISTRIBUTOR = p.distributor;
      rec.DESC = p.desc.empty() ? "Desc " + p.item : p.desc;
      rec.PRICE.setScaled(p.priceCents);
      rec.QNTAV = p.units;
      rec.TAXABLE = p.taxable;
      f.add();
      EXPECT_EQ(rt::errorCode(), 0) << p.item << ": " << rt::errorText();
    }
    f.commit();
    f.close();
  }
  // `n` products of one vendor, items PREFIX-001 ... in record order.
  void addMany(const std::string& vendor, const std::string& prefix, int n) {
    std::vector<Product> ps;
    for (int i = 1; i <= n; ++i) {
      char item[32];
      std::snprintf(item, sizeof item, "%s-%03d", prefix.c_str(), i);
      ps.push_back({.item = item, .distributor = vendor});
    }
    addProducts(ps);
  }

  // PRODCARRY for the vendor with that code, as F5 calls it.
  void carried(std::string_view code) {
    VEN.clear();
    VEN.CODE = code;
    Mem.Action = 0;
    runProcedure(PRODCARRY);
  }

  static std::vector<std::string> listed(const Snapshot& s) {
    std::vector<std::string> out;
    for (int line = 1; line <= 10; ++line) out.push_back(rt::clip(s.at(WR(6 + line), WC(4), 20)));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }
  static int bar(const Snapshot& s) {
    for (int line = 1; line <= 10; ++line)
      if (s.cell(WR(6 + line), WC(4)).attr == 0x70) return line;
    return 0;
  }
  static std::string desc(const Snapshot& s) { return rt::clip(s.at(WR(8), WC(41), 24)); }
  static std::string price(const Snapshot& s) { return s.at(WR(10), WC(40), 9); }
  static std::string taxable(const Snapshot& s) { return s.at(WR(10), WC(60), 1); }
  static std::string units(const Snapshot& s) { return s.at(WR(12), WC(43), 8); }
  static std::string marks(const Snapshot& s) {
    return s.at(WR(7), WC(2), 1) + s.at(WR(7), WC(25), 1) + s.at(WR(15), WC(2), 1) + s.at(WR(15), WC(25), 1);
  }
};

// The window, the vendor's products only (not those of a vendor whose code
// starts the same), in key order, and the highlighted product's details with
// a negative count's minus after its digits.
TEST_F(ProductsCarried, ListsTheVendorsOwnProductsWithTheHighlightedOnesDetails) {
  addVendors({"V0", "V1", "V10"});
  addProducts({
      {.item = "ZED-1", .distributor = "V1", .desc = "Claw Hammer 16 oz", .priceCents = 1250, .units = -12,
       .taxable = "N"},
      {.item = "OTHER-1", .distributor = "V10"},
      {.item = "AAA-1", .distributor = "V1", .desc = "Wood Screws", .priceCents = 123456, .units = 400},
      {.item = "OTHER-2", .distributor = "V0"},
      {.item = "MID-1", .distributor = "V1 X"},   // a longer distributor is another one
  });
  keys({0, key::Down, 0, kReject});
  carried("V1");
  ASSERT_EQ(snaps().size(), 2u);
  const Snapshot& s = snap(0);
  EXPECT_EQ(s.at(WR(1), WC(22), 27), "[ Vendor Products Carried ]");
  EXPECT_EQ(s.at(WR(1), WC(1), 1), "╔");
  EXPECT_EQ(s.at(WR(5), WC(4), 12), "Product Code");
  EXPECT_EQ(s.at(WR(8), WC(28), 12), "Description:");
  EXPECT_EQ(s.at(WR(10), WC(28), 11), "Main Price:");
  EXPECT_EQ(s.at(WR(10), WC(51), 8), "Taxable:");
  EXPECT_EQ(s.at(WR(12), WC(28), 14), "On-Hand Units:");
  EXPECT_EQ(s.at(WR(18), WC(4), 29), "Esc - When you finish viewing");
  // Duplicates of the key come in the order they were stored.
  EXPECT_EQ(listed(s), (std::vector<std::string>{"ZED-1", "AAA-1"}));
  EXPECT_EQ(bar(s), 1);
  EXPECT_EQ(desc(s), "Claw Hammer 16 oz");
  EXPECT_EQ(price(s), "   $12.50");
  EXPECT_EQ(taxable(s), "N");
  EXPECT_EQ(units(s), "     12-");
  EXPECT_EQ(marks(s), "││││");
  EXPECT_EQ(bar(snap(1)), 2);
  EXPECT_EQ(desc(snap(1)), "Wood Screws");
  EXPECT_EQ(price(snap(1)), "$1,234.56");
  EXPECT_EQ(units(snap(1)), "    400 ");
  EXPECT_EQ(taxable(snap(1)), "Y");
}

// Paging within a vendor that has neighbours with many products: the list
// keeps to the vendor, the marks say where more lie, and the reads stay near
// the vendor's products instead of running on through its neighbours'.
TEST_F(ProductsCarried, PagesWithinTheVendorAndReadsOnlyItsRange) {
  addVendors({"A", "M", "Z"});
  addMany("A", "A", 300);
  addMany("M", "M", 25);
  addMany("Z", "Z", 300);
  std::vector<int64_t> reads;   // records read by the time of each snapshot
  for (int i = 0; i < 9; ++i) atNextIdle([&] { reads.push_back(screens::tableReads()); });
  keys({0, key::PgDn, 0, key::PgDn, 0, key::PgDn, 0, key::CtrlPgUp, 0, key::CtrlPgDn, 0, key::Up, 0,
        key::CtrlPgUp, 0, key::PgUp, 0, kReject});
  carried("M");
  ASSERT_EQ(snaps().size(), 9u);
  EXPECT_EQ(listed(snap(0)).front(), "M-001");
  EXPECT_EQ(listed(snap(0)).back(), "M-010");
  EXPECT_EQ(marks(snap(0)), "││↓↓");
  EXPECT_EQ(listed(snap(1)).front(), "M-011");
  EXPECT_EQ(marks(snap(1)), "↑↑↓↓");
  EXPECT_EQ(listed(snap(2)).front(), "M-016");   // the last page is a full one
  EXPECT_EQ(listed(snap(2)).back(), "M-025");
  EXPECT_EQ(marks(snap(2)), "↑↑││");
  EXPECT_EQ(listed(snap(3)), listed(snap(2)));   // nothing past the vendor's last product
  EXPECT_EQ(listed(snap(4)).front(), "M-001");
  EXPECT_EQ(listed(snap(5)).back(), "M-025");
  EXPECT_EQ(bar(snap(5)), 10);
  EXPECT_EQ(bar(snap(6)), 9);
  EXPECT_EQ(listed(snap(8)), listed(snap(7)));   // nothing before the vendor's first product
  EXPECT_EQ(listed(snap(8)).front(), "M-001");
  // Opening, and each key after it, reads about a page: never the neighbours'
  // 300 products on either side.
  ASSERT_EQ(reads.size(), 9u);
  EXPECT_LT(reads[0], 30);
  for (size_t i = 1; i < reads.size(); ++i) EXPECT_LT(reads[i] - reads[i - 1], 30) << i;
}

// Always a lookup: Enter leaves with the product chosen, Esc without.
TEST_F(ProductsCarried, EnterChoosesTheHighlightedProductAndEscLeavesWithoutOne) {
  struct Case {
    int key;
    int16_t action;
    std::string item;
  };
  for (const Case& c : {Case{key::Enter, 0, "P-2"}, Case{key::Esc, 4, ""}, Case{kReject, 4, ""}}) {
    SCOPED_TRACE(c.key);
    TearDown();
    SetUp();
    addVendors({"V1", "V2"});
    addProducts({{.item = "P-1", .distributor = "V1"}, {.item = "P-2", .distributor = "V1"},
                 {.item = "Q-1", .distributor = "V2"}});
    if (c.key == key::Esc) {
      keys({key::Down, key::Esc, key::Esc});   // Esc steps back to the leaving point, then leaves
    } else {
      keys({key::Down, c.key});
    }
    carried("V1");
    EXPECT_EQ(Mem.Action, c.action);
    if (c.action == 0) {
      EXPECT_EQ(PRO.ITEM.clip(), c.item);
    }
    EXPECT_FALSE(keysLeft());
  }
}

// It only shows: the keys that would add, copy, delete or start multiple adds
// do nothing, and typed letters find nothing (there is no locator).
TEST_F(ProductsCarried, KeysThatWouldChangeProductsDoNothing) {
  addVendors({"V1"});
  addProducts({{.item = "P-1", .distributor = "V1"}, {.item = "P-2", .distributor = "V1"}});
  keys({key::Down, 0, key::Ins, 0, key::Del, 0, key::Ctrl('C'), 0, key::Ctrl('M'), 0, 'P', 0, kReject});
  carried("V1");
  ASSERT_EQ(snaps().size(), 6u);
  for (size_t i = 1; i < snaps().size(); ++i) EXPECT_EQ(snap(i).text, snap(0).text) << i;
  EXPECT_EQ(bar(snap(5)), 2);
  EXPECT_EQ(beeps(), 0);
  EXPECT_EQ(Mem.Action, 4);
}

// No products, or no vendor at all (a blank code, F5 on an empty vendor
// table): the window shows an empty list and says so until a key is pressed,
// then the procedure leaves. A blank code reads nothing; a vendor without
// products reads a few records beside its empty range (each read stops at the
// first record past it), never its neighbours' products one by one.
TEST_F(ProductsCarried, AnEmptyListSaysSoBeforeItLeaves) {
  struct Case {
    std::string code;
    int64_t mostReads;
  };
  for (const Case& c : {Case{"V2", 8}, Case{"", 0}}) {
    SCOPED_TRACE(c.code);
    TearDown();
    SetUp();
    addVendors({"V1", "V2", "V3"});
    addMany("V1", "A", 20);
    addMany("V3", "C", 20);
    int64_t reads = -1;
    atNextIdle([&] { reads = screens::tableReads(); });
    keys({0, 'x'});
    carried(c.code);
    ASSERT_EQ(snaps().size(), 1u);
    const Snapshot& s = snap(0);
    EXPECT_NE(s.row(25).find("There are no records available"), std::string::npos) << s.text;
    EXPECT_EQ(s.at(WR(1), WC(22), 27), "[ Vendor Products Carried ]");
    EXPECT_TRUE(listed(s).empty());
    EXPECT_LE(reads, c.mostReads);
    EXPECT_GE(reads, 0);
    EXPECT_EQ(Mem.Action, 4);
    EXPECT_FALSE(keysLeft());
    EXPECT_EQ(rt::clip(row(WR(1))).find("Vendor Products Carried"), std::string::npos);   // gone
  }
}

// F5 on the vendor tables lists the highlighted vendor's products (F1 there
// shows their topic); leaving them comes back to the table with the same
// vendor highlighted.
TEST_F(ProductsCarried, F5OnTheVendorTableListsTheHighlightedVendorsProducts) {
  zeph::overrideProcedure("PRODCARRY", PRODCARRY);
  std::vector<std::string> help;
  rt::setHelpHook([&help](const std::string& id) { help.push_back(id); });
  addVendors({"ACME", "BEST"});
  addProducts({{.item = "ACME-1", .distributor = "ACME"}, {.item = "BEST-1", .distributor = "BEST"},
               {.item = "BEST-2", .distributor = "BEST"}});
  keys({key::Down, key::F(5), 0, key::F(1), kReject, 0, kReject});
  Mem.Action = 0;
  runProcedure(VENDOR);
  rt::setHelpHook({});
  EXPECT_EQ(help, (std::vector<std::string>{"INVCARRY"}));
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_EQ(listed(snap(0)), (std::vector<std::string>{"BEST-1", "BEST-2"}));
  EXPECT_NE(snap(1).text.find("Vendor Maintenance Table"), std::string::npos);
  EXPECT_EQ(snap(1).text.find("Vendor Products Carried"), std::string::npos);
  EXPECT_EQ(rt::clip(snap(1).at(10, 15, 8)), "BEST");   // the vendor table's second line
  EXPECT_EQ(snap(1).cell(10, 15).attr, 0x70);             // still under the bar
}

}  // namespace
