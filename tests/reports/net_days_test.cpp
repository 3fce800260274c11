// The net-days dialogs DAYS and DAYS2 on the headless screen with scripted
// keys: the code typed or picked, the days shown and handed to the statement,
// leaving without a choice, Esc, and that nothing asks "Save Changes?".
#include <gtest/gtest.h>

#include "reports/statements.h"
#include "runtime/accept.h"
#include "runtime/help.h"
#include "runtime/keys.h"
#include "services/procedures.h"
#include "statement_fixture.h"

namespace {

using namespace statement_test;
namespace key = rt::key;
constexpr int kReject = 279;

// What the stand-in lookup does: pick a code (Mem.Action 0) or leave without one.
std::string g_pick;
int g_lookups = 0;

void pickTerms() {
  ++g_lookups;
  if (g_pick.empty()) return;
  NET.clear();
  NET.CODE = g_pick;
  NETCODE.get(NetcodeRecord::TERMCODE);
  Mem.Action = 0;
}

void pickVendor() {
  ++g_lookups;
  if (g_pick.empty()) return;
  VEN.clear();
  VEN.CODE = g_pick;
  VENDORS.get(VendorsRecord::VEND_KEY);
  Mem.Action = 0;
}

class NetDays : public StatementTest {
 protected:
  void SetUp() override {
    StatementTest::SetUp();
    g_pick.clear();
    g_lookups = 0;
    zeph::overrideProcedure("TERMS", pickTerms);
    zeph::overrideProcedure("VENDOR2", pickVendor);
    addTermsDays("30", "Net 30 days", 30);
    addTermsDays("60", "Net 60 days", 60);
    addVendor({.code = "ACME", .name = "Acme Tools", .terms = "30"});
    addVendor({.code = "BOLT", .name = "Bolt & Nut Co", .terms = "ZZ"});   // terms not on file
    addInvoices({{.order = 1, .invoiceNum = 1, .vendor = "ACME", .age = 0, .dueCents = 100},
                 {.order = 2, .invoiceNum = 2, .vendor = "ACME", .age = 30, .dueCents = 200},
                 {.order = 3, .invoiceNum = 3, .vendor = "ACME", .age = 60, .dueCents = 300},
                 {.order = 4, .invoiceNum = 4, .vendor = "BOLT", .age = 0, .dueCents = 400},
                 {.order = 5, .invoiceNum = 5, .vendor = "BOLT", .age = 45, .dueCents = 500}});
  }
  void TearDown() override {
    zeph::overrideProcedure("TERMS", nullptr);
    zeph::overrideProcedure("VENDOR2", nullptr);
    StatementTest::TearDown();
  }
  void addTermsDays(std::string code, std::string terms, int days) {
    NetcodeRecord rec;
    rt::RecordFile f(data::netcodeDef(), rec);
    f.open(rt::OpenMode::Shared);
    rec.clear();
    rec.CODE = code;
    rec.TERMS = terms;
    rec.DAYS = days;
    f.add();
    EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
    f.close();
  }
  void run(void (*dialog)()) {
    Mem.Action = 0;
    runProcedure(dialog);
  }
  // The invoice numbers of the lines the statement printed.
  std::vector<int64_t> printed() {
    std::vector<int64_t> out;
    bool inTable = false;
    for (const std::string& l : linesOf(output())) {
      if (l.find("--------") != std::string::npos) {
        inTable = true;
        continue;
      }
      if (inTable && rt::clip(l).empty()) inTable = false;
      if (inTable) out.push_back(std::stoll(l.substr(0, 11)));
    }
    return out;
  }
  static bool asksToSave(const std::vector<Snapshot>& snaps) {
    for (const Snapshot& s : snaps)
      if (s.text.find("Save Changes?") != std::string::npos) return true;
    return false;
  }
};

// DAYS: "XX" proposed, a code typed, its terms and days shown, Enter on the
// pause runs STATENET with those days; the dialog writes nothing.
TEST_F(NetDays, DaysRunsTheAgedStatementsOfTheTermsTyped) {
  keys({0});
  typeText("30");
  keys({key::Enter, 0, key::Enter});
  run(reports::DAYS);
  ASSERT_EQ(snaps().size(), 2u);
  // The window at row 12, column 16: its row 6 is screen row 17.
  EXPECT_EQ(snap(0).at(17, 23, 2), "XX") << snap(0).text;
  EXPECT_EQ(rt::clip(snap(1).at(17, 32, 20)), "Net 30 days") << snap(1).text;
  EXPECT_EQ(snap(1).at(17, 57, 3), " 30");
  EXPECT_NE(snap(1).row(19).find("Press Enter to Continue"), std::string::npos);
  EXPECT_EQ(g_dest.dialogs, 1);
  EXPECT_EQ(printed(), (std::vector<int64_t>{2, 3, 5}));
  EXPECT_EQ(Mem.NetDays, 30);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(g_lookups, 0);
  EXPECT_FALSE(asksToSave(snaps()));
}

// A code not on file opens the terms list: a code picked there is taken; leaving
// it without a choice keeps the cursor on the code, and Esc then leaves without
// printing or asking anything.
TEST_F(NetDays, AnUnknownTermsCodeOpensTheListAndLeavingItKeepsTheCursor) {
  struct Case {
    const char* pick;
    std::vector<int> after;
    int dialogs;
    std::vector<int64_t> printed;
  };
  const Case cases[] = {
      {"60", {key::Enter}, 1, {3}},
      {"", {0, key::Esc}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick);
    TearDown();
    SetUp();
    g_pick = c.pick;
    keys({key::Enter});   // on "XX"
    for (int k : c.after) keys({k});
    run(reports::DAYS);
    EXPECT_EQ(g_lookups, 1);
    EXPECT_EQ(g_dest.dialogs, c.dialogs);
    if (c.dialogs) {
      EXPECT_EQ(printed(), c.printed);
    } else {
      ASSERT_EQ(snaps().size(), 1u);
      EXPECT_EQ(snap(0).cursorRow, 17) << snap(0).text;   // still on the code
      EXPECT_EQ(snap(0).cursorCol, 23);
    }
    EXPECT_FALSE(keysLeft());
    EXPECT_FALSE(asksToSave(snaps()));
  }
}

// DAYS2: the vendor's own terms give the days; terms not on file give 0, so
// every invoice of the vendor with an amount due is printed, and only its own.
TEST_F(NetDays, Days2RunsOneVendorsStatementByItsOwnTerms) {
  struct Case {
    const char* vendor;
    const char* terms;
    const char* shownDays;
    std::vector<int64_t> printed;
  };
  const Case cases[] = {
      {"acme", "Net 30 days", " 30", {2, 3}},
      {"BOLT", "", "  0", {4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vendor);
    TearDown();
    SetUp();
    typeText(c.vendor);
    keys({key::Enter, 0, key::Enter});
    run(reports::DAYS2);
    ASSERT_EQ(snaps().size(), 1u);
    // The window at row 9, column 9: its row 6 is screen row 14.
    EXPECT_EQ(rt::clip(snap(0).at(14, 14, 8)), rt::upper(c.vendor)) << snap(0).text;
    EXPECT_EQ(rt::clip(snap(0).at(14, 40, 20)), c.terms);
    EXPECT_EQ(snap(0).at(14, 65, 3), c.shownDays);
    EXPECT_EQ(printed(), c.printed);
    EXPECT_EQ(Mem.Action, 0);
    EXPECT_EQ(g_lookups, 0);
  }
}

// An unknown vendor opens the vendor list; one picked there is the statement's.
TEST_F(NetDays, Days2TakesTheVendorPickedFromTheList) {
  g_pick = "BOLT";
  typeText("NOBODY");
  keys({key::Enter, key::Enter});
  run(reports::DAYS2);
  EXPECT_EQ(g_lookups, 1);
  EXPECT_EQ(rt::clip(Mem.StatementVendor), "BOLT");
  EXPECT_EQ(printed(), (std::vector<int64_t>{4, 5}));
}

// Every screen and field of both dialogs names a help topic on file.
TEST_F(NetDays, EveryScreenAndFieldNamesAHelpTopicOnFile) {
  std::vector<std::string> ids;
  rt::setHelpHook([&ids](const std::string& id) { ids.push_back(id); });
  keys({key::F(1)});
  typeText("30");
  keys({key::Enter, key::F(1), kReject});
  run(reports::DAYS);
  typeText("ACME");
  keys({key::F(1), key::Enter, key::F(1), kReject});
  run(reports::DAYS2);
  rt::setHelpHook({});
  const std::vector<std::string> expected = {"NETDAYS1", "NETDAYS", "NETDAYS21", "NETDAYS2"};
  EXPECT_EQ(ids, expected);
  rt::HelpFile help;
  ASSERT_TRUE(help.load(std::string(ZEPH_SOURCE_DIR) + "/help/HELP.HLP"));
  EXPECT_TRUE(help.duplicates().empty());
  for (const std::string& id : expected) {
    const rt::HelpTopic* t = help.find(id);
    ASSERT_NE(t, nullptr) << id;
    for (const std::string& line : t->lines) EXPECT_LE(line.size(), 76u) << id << ": " << line;
  }
  EXPECT_EQ(g_dest.dialogs, 0);
}

}  // namespace
