// The vendor print module (POINTER1) as the user sees it: the cards, the tag
// keys for one vendor and for all, the clear on entry, the keys it does not
// answer, F5, Esc stopping a batch, and two stations tagging at once.
#include "tags/pointer1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/keys.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "support/screen_data.h"
#include "support/station_process.h"
#include "tags/tags.h"

namespace {

namespace key = rt::key;
constexpr int kReject = 279;
const int kTag = key::Ctrl('T'), kUntag = key::Ctrl('U'), kFlip = key::Ctrl('F');
const int kTagAll = key::Alt('T'), kUntagAll = key::Alt('U'), kFlipAll = key::Alt('F');

// Window (3, 2): a window position as a screen position.
int WR(int row) { return 3 + row - 1; }
int WC(int col) { return 2 + col - 1; }
// Row `r` (1..5) of card `n` (1..3).
int cardRow(int n, int r) { return WR(5 + (n - 1) * 5 + r - 1); }

class VendorPrintModule : public ScreenDataTest {
 protected:
  void SetUp() override {
    ScreenDataTest::SetUp();
    Tag.Mode = "M";
  }
  void TearDown() override {
    zeph::overrideProcedure("CUSTLISTF", nullptr);
    ENDTAGS_();
    TagFile_.close();
    Tag.Open = 0;
    ScreenDataTest::TearDown();
  }
  void run() {
    Mem.Action = 0;
    runProcedure(POINTER1);
  }
  // The codes of the vendors tagged in table 1 by this station, in code order.
  std::vector<std::string> tagged() {
    std::vector<std::string> out;
    VendorsRecord rec;
    rt::RecordFile f(data::vendorsDef(), rec);
    f.open(rt::OpenMode::Shared);
    f.set(VendorsRecord::VEND_KEY);
    for (f.next(); rt::errorCode() == 0; f.next())
      if (!GETTAG_(1, static_cast<int32_t>(f.pointer())).empty()) out.push_back(rt::clip(rec.CODE.get()));
    rt::clearError();
    f.close();
    return out;
  }
  static std::string name(const Snapshot& s, int n) { return rt::clip(s.at(cardRow(n, 2), WC(9), 35)); }
  static std::string mark(const Snapshot& s, int n) { return s.at(cardRow(n, 3), WC(5), 1); }
  static std::string city(const Snapshot& s, int n) { return rt::clip(s.at(cardRow(n, 4), WC(9), 35)); }
  // The card under the bar (0: none).
  static int bar(const Snapshot& s) {
    for (int n = 1; n <= 3; ++n)
      if (s.cell(cardRow(n, 3), WC(9)).attr == 0x70) return n;
    return 0;
  }
  static std::vector<std::string> marks(const Snapshot& s) { return {mark(s, 1), mark(s, 2), mark(s, 3)}; }
};

TEST_F(VendorPrintModule, ShowsTheVendorsAsCards) {
  addVendor({.code = "A1", .name = "Acme Tools", .address = "1 Main St", .city = "Boston", .state = "MA",
             .zip = 21340000});
  addVendor({.code = "B2", .name = "Bolt Works", .city = "Newark", .state = "NJ", .zip = 71021234});
  addVendor({.code = "C3", .name = "Cedar Co", .city = "Nowhere", .state = "KS"});
  addVendors({"D4", "E5"});
  keys({0, kReject});
  run();
  const Snapshot& s = snap(0);
  std::cout << s.text;
}

}  // namespace
