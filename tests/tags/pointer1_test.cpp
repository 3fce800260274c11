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
#include "runtime/accept.h"
#include "runtime/help.h"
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

// The window, the cards in code order with the name, address and city line
// (the ZIP with its leading zero, an extension of 0000 dropped, no ZIP blank),
// the bar on the first card and no tag marks.
TEST_F(VendorPrintModule, ShowsTheVendorsAsCards) {
  addVendor({.code = "A1", .name = "Acme Tools", .address = "1 Main St", .city = "Boston", .state = "MA",
             .zip = 21340000});
  addVendor({.code = "B2", .name = "Bolt Works", .city = "Newark", .state = "NJ", .zip = 71021234});
  addVendor({.code = "C3", .name = "Cedar Co", .city = "Nowhere", .state = "KS"});
  addVendors({"D4", "E5"});
  keys({0, key::PgDn, 0, kReject});
  run();
  const Snapshot& s = snap(0);
  EXPECT_EQ(s.at(WR(1), WC(20), 24), "[  Vendor Print Module ]") << s.text;
  EXPECT_EQ(s.at(WR(2), WC(3), 15), "Vendor Locator:");
  EXPECT_EQ(s.at(WR(3), WC(47), 21), rt::center("Acme Supply", 21));
  EXPECT_EQ(s.at(WR(4), WC(3), 5), "│Tag│");
  EXPECT_EQ(s.at(cardRow(1, 1), WC(3), 5), "├───┼");
  EXPECT_EQ(s.at(cardRow(1, 1), WC(45), 1), "┤");
  EXPECT_EQ(s.at(WR(18), WC(49), 17), "F5 - Print Report");
  EXPECT_EQ(name(s, 1), "Acme Tools");
  EXPECT_EQ(rt::clip(s.at(cardRow(1, 3), WC(9), 30)), "1 Main St");
  EXPECT_EQ(city(s, 1), "Boston,MA 02134");
  EXPECT_EQ(city(s, 2), "Newark,NJ 07102-1234");
  EXPECT_EQ(city(s, 3), "Nowhere,KS");
  EXPECT_EQ(bar(s), 1);
  EXPECT_EQ(marks(s), (std::vector<std::string>{" ", " ", " "}));
  EXPECT_EQ(s.at(WR(21), WC(2), 1), "↓");   // more below
  // PgDn: the last page.
  const Snapshot& p2 = snap(1);
  EXPECT_EQ(name(p2, 1), "Cedar Co") << p2.text;
  EXPECT_EQ(name(p2, 3), "Vendor E5");
  EXPECT_EQ(p2.at(WR(6), WC(2), 1), "↑");   // more above
}

// Ctrl-T, Ctrl-U and Ctrl-F act on the highlighted card and move the bar on; a
// vendor tagged again keeps its mark and takes a new number; the bar stays on
// the last card of the list.
TEST_F(VendorPrintModule, TagUntagAndFlipOneVendor) {
  addVendors({"A", "B", "C", "D", "E"});
  keys({kTag, kTag, key::Up, key::Up, 0,   // A 1, B 2; the bar back on A
        kTag, 0,                           // A again: still tagged, number 3; bar on B
        key::Down, kFlip, key::Up, 0,      // C on (4), the page scrolled to B C D; back on C
        kFlip, 0,                          // C off (its number given back), bar on D
        key::Up, kTag, key::Up, kUntag, 0, // C tagged (4) and untagged again
        key::CtrlPgDn, kTag, 0, kReject}); // E tagged (5) on the last card
  run();
  const std::vector<std::string> none{" ", " ", " "};
  EXPECT_EQ(marks(snap(0)), (std::vector<std::string>{"√", "√", " "})) << snap(0).text;
  EXPECT_EQ(bar(snap(0)), 1);
  EXPECT_EQ(marks(snap(1)), (std::vector<std::string>{"√", "√", " "}));
  EXPECT_EQ(bar(snap(1)), 2);
  EXPECT_EQ(name(snap(2), 1), "Vendor B") << snap(2).text;
  EXPECT_EQ(marks(snap(2)), (std::vector<std::string>{"√", "√", " "}));
  EXPECT_EQ(bar(snap(2)), 2);
  EXPECT_EQ(marks(snap(3)), (std::vector<std::string>{"√", " ", " "}));
  EXPECT_EQ(bar(snap(3)), 3);
  EXPECT_EQ(marks(snap(4)), (std::vector<std::string>{"√", " ", " "}));
  EXPECT_EQ(bar(snap(4)), 3);
  EXPECT_EQ(name(snap(5), 3), "Vendor E");
  EXPECT_EQ(marks(snap(5)), (std::vector<std::string>{" ", " ", "√"}));
  EXPECT_EQ(bar(snap(5)), 3);
  EXPECT_EQ(tagged(), (std::vector<std::string>{"A", "B", "E"}));
  // In the order the numbers say: B (2), A (renewed to 3), E (5).
  std::vector<std::string> order;
  for (std::string p = TAG_(8, 1); !p.empty(); p = TAG_(9, 1)) order.push_back(p);
  EXPECT_EQ(order, (std::vector<std::string>{"2", "1", "5"}));
}

// Earlier tags are cleared on entry; Alt-T tags every vendor, Alt-U untags
// them all, Alt-F after tagging two of five leaves the other three tagged.
TEST_F(VendorPrintModule, EntryClearsAndTheAllKeysTagEveryVendor) {
  addVendors({"A", "B", "C", "D", "E"});
  SETTAG_(1, 2, "1");   // from an earlier visit
  keys({0, kTagAll, 0, key::CtrlPgDn, 0, kUntagAll, 0,
        key::CtrlPgUp, kTag, kTag, kFlipAll, 0, kReject});
  run();
  EXPECT_EQ(marks(snap(0)), (std::vector<std::string>{" ", " ", " "})) << snap(0).text;
  EXPECT_EQ(marks(snap(1)), (std::vector<std::string>{"√", "√", "√"}));
  EXPECT_EQ(bar(snap(1)), 1);   // the same page, the bar where it was
  EXPECT_EQ(tags::lastBatchReport().stopped, false);
  EXPECT_EQ(marks(snap(2)), (std::vector<std::string>{"√", "√", "√"}));   // C D E
  EXPECT_EQ(marks(snap(3)), (std::vector<std::string>{" ", " ", " "}));
  EXPECT_EQ(marks(snap(4)), (std::vector<std::string>{" ", " ", "√"}));   // A B off, C on
  EXPECT_EQ(tagged(), (std::vector<std::string>{"C", "D", "E"}));
  EXPECT_EQ(tags::lastBatchReport().handled, 5);
  // In the numbers' order: C, D, E took 3, 4 and 5 (after A and B's 1 and 2).
  std::vector<std::string> order;
  for (std::string p = TAG_(8, 1); !p.empty(); p = TAG_(9, 1)) order.push_back(p);
  EXPECT_EQ(order, (std::vector<std::string>{"3", "4", "5"}));
}

// Esc during tag all or flip all stops it; what was done is kept and shown.
TEST_F(VendorPrintModule, EscStopsABatchKeepingWhatWasDone) {
  std::vector<std::string> codes;
  for (int i = 1; i <= 300; ++i) {
    char c[8];
    std::snprintf(c, sizeof c, "V%03d", i);
    codes.push_back(c);
  }
  addVendors(codes);
  keys({kTagAll, kReject, 0, kReject});
  run();
  const std::vector<std::string> done = tagged();
  ASSERT_GT(done.size(), 0u);
  ASSERT_LT(done.size(), 300u);
  EXPECT_TRUE(tags::lastBatchReport().stopped);
  EXPECT_EQ(static_cast<int64_t>(done.size()), tags::lastBatchReport().handled);
  // The first vendors in code order, shown tagged on the cards.
  EXPECT_EQ(done, std::vector<std::string>(codes.begin(), codes.begin() + static_cast<long>(done.size())));
  EXPECT_EQ(marks(snap(0)), (std::vector<std::string>{"√", "√", "√"})) << snap(0).text;
  EXPECT_EQ(row(25).find("Tagging"), std::string::npos);   // the status line is taken away
}

// Ins, Del, Ctrl-C, Ctrl-M and Enter change nothing and are not refused; with
// no vendors the module says so and leaves.
TEST_F(VendorPrintModule, AddChangeDeleteAndCopyDoNothing) {
  addVendors({"A", "B"});
  keys({0, key::Ins, key::Del, key::Ctrl('C'), key::Ctrl('M'), key::Enter, 0, kReject});
  run();
  EXPECT_EQ(snap(1).text, snap(0).text);
  EXPECT_EQ(beeps(), 0);
  EXPECT_EQ(storedCodes(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(VendorPrintModule, NoVendorsSaysSoAndLeaves) {
  keys({0, key::Enter});
  run();
  EXPECT_NE(snap(0).row(25).find("There are no records available"), std::string::npos) << snap(0).text;
  EXPECT_FALSE(keysLeft());
}

// The tag keys act only on a vendor still on file: when another station deleted
// every vendor under the cards, each tag key tags nothing (no "Missing POINTER"
// message, no batch), and the empty list then says so and leaves.
TEST_F(VendorPrintModule, TagKeysDoNothingWhenTheVendorsVanished) {
  sSingleMulti = "M";
  for (int k : {kTag, kUntag, kFlip, kTagAll, kUntagAll, kFlipAll}) {
    addVendors({"A", "B"});
    atNextIdle([] {
      OtherStation<VendorsRecord> other(data::vendorsDef());
      other.file.set(VendorsRecord::VEND_KEY);
      for (other.file.next(); rt::errorCode() == 0; other.file.next()) other.file.remove();
      rt::clearError();
    });
    const size_t before = snaps().size();
    keys({0, k, 0, key::Enter});
    run();
    EXPECT_EQ(TAG_(8, 1), "") << k;
    ASSERT_EQ(snaps().size(), before + 2) << k;
    EXPECT_NE(snaps().back().row(25).find("There are no records available"), std::string::npos)
        << k << snaps().back().text;
    EXPECT_FALSE(keysLeft()) << k;
  }
}

// F5 calls CUSTLISTF with the highlighted vendor and Mem.Action 0, then shows the
// same page; while this build has none, it says so on the status line.
TEST_F(VendorPrintModule, F5OpensThePrintDialogOrSaysItIsNotThereYet) {
  addVendors({"A", "B", "C", "D", "E"});
  keys({key::Down, key::Down, key::Down, key::F(5), 0, kReject});
  run();
  EXPECT_NE(snap(0).row(25).find("Printing is not available yet"), std::string::npos) << snap(0).text;

  static std::string seenCode;
  static int seenAction = -1;
  zeph::overrideProcedure("CUSTLISTF", [] {
    seenCode = rt::clip(VEN.CODE.get());
    seenAction = Mem.Action;
  });
  keys({key::Down, key::Down, key::Down, 0, key::F(5), 0, kReject});
  run();
  EXPECT_EQ(seenCode, "D");
  EXPECT_EQ(seenAction, 0);
  EXPECT_EQ(name(snap(2), 1), name(snap(1), 1));   // the same top card
  EXPECT_EQ(bar(snap(2)), bar(snap(1)));
}

// Two stations with nobody logged on tag in the module at once: each has its own
// tags, and the other's clear on entry and tag all leave this one's alone.
TEST_F(VendorPrintModule, TwoStationsTagAtOnceWithSecurityOff) {
  sSingleMulti = "M";
  addVendors({"A", "B", "C", "D", "E"});
  testsupport::Station other([this](testsupport::Channel& ch) {
    if (ch.hear() != 'g') return 2;
    atNextIdle([&ch] {
      ch.say('t');   // it has tagged every vendor
      ch.hear();
    });
    keys({kTagAll, 0, kReject});
    Mem.Action = 0;
    POINTER1();
    const size_t mine = tagged().size();
    ENDTAGS_();
    ch.say(mine == 5 ? 'k' : 'w');
    return 0;
  });
  char word = 0;
  atNextIdle([&] {
    other.say('g');   // it enters (clearing its own tags) and tags all
    word = other.hear();
  });
  keys({kTag, kTag, 0, 0, kReject});
  run();
  EXPECT_EQ(word, 't');
  EXPECT_EQ(marks(snap(1)), (std::vector<std::string>{"√", "√", " "})) << snap(1).text;
  EXPECT_EQ(tagged(), (std::vector<std::string>{"A", "B"}));
  TagFile_.open(rt::OpenMode::Shared);
  EXPECT_EQ(TagFile_.records(), 7);   // its five and our two
  TagFile_.close();
  other.say('g');
  EXPECT_EQ(other.hear(), 'k');
  EXPECT_EQ(other.join(), 0);
  EXPECT_EQ(tagged(), (std::vector<std::string>{"A", "B"}));
}

// F1 shows the module's own topic, which the help file has once.
TEST_F(VendorPrintModule, F1ShowsTheModulesHelpTopic) {
  addVendors({"A"});
  std::vector<std::string> ids;
  rt::setHelpHook([&ids](const std::string& id) { ids.push_back(id); });
  keys({key::F(1), kReject, kReject});
  run();
  rt::setHelpHook({});
  EXPECT_EQ(ids, std::vector<std::string>{"VENDPRT"});
  rt::HelpFile help;
  ASSERT_TRUE(help.load(std::string(ZEPH_SOURCE_DIR) + "/help/HELP.HLP"));
  EXPECT_TRUE(help.duplicates().empty());
  const rt::HelpTopic* topic = help.find("VENDPRT");
  ASSERT_NE(topic, nullptr);
  EXPECT_FALSE(topic->lines.empty());
  for (const std::string& line : topic->lines) EXPECT_LE(line.size(), 76u) << line;
}

}  // namespace
