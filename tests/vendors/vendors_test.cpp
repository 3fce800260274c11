// The vendor table, the vendor chooser and the vendor form as the user sees
// them: their screens at the positions of their layouts, their keys, their help
// ids and the vendor rules on top of the engines.
#include "vendors/vendors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/open_files.h"
#include "data/records.h"
#include "runtime/accept.h"
#include "runtime/dates.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/help.h"
#include "runtime/keys.h"
#include "runtime/picture.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "services/status_notice.h"
#include "support/screen_data.h"

namespace {

namespace key = rt::key;
constexpr int kReject = 279, kAccept = 280;

// Table window (3, 10): a window position as a screen position.
int TR(int row) { return vendors::kTableRow + row - 1; }
int TC(int col) { return vendors::kTableCol + col - 1; }

std::string trimmed(std::string s) {
  s = rt::clip(s);
  return s.substr(std::min(s.size(), s.find_first_not_of(' ')));
}

class Vendors : public ScreenDataTest {
 protected:
  // One code of each kind on file, the codes fullVendor's vendors have.
  void SetUp() override {
    ScreenDataTest::SetUp();
    addShip("UP");
    addTerms("30");
    addTax("NY");
  }
  void TearDown() override {
    for (const char* p : {"SHIP", "TERMS", "TAXTBLE", "PRODCARRY", "BALUPDATE", "VENDOR_UPD"})
      zeph::overrideProcedure(p, nullptr);
    rt::setHelpHook({});
    ScreenDataTest::TearDown();
  }
  void run(void (*proc)()) { runProcedure(proc); }
  // A vendor with every required field filled and codes on file, so a change can run through.
  int64_t fullVendor(std::string code, double due = 0) {
    return addVendor({.code = std::move(code), .name = "Full Vendor", .address = "1 Main St",
                      .city = "Springfield", .state = "Il", .ship = "UP", .terms = "30", .tax = "NY",
                      .zip = 627010000, .phone1 = 2175551234, .due = due});
  }
  static std::string code(const Snapshot& s, int line) { return rt::clip(s.at(TR(6 + line), TC(6), 8)); }
  static int bar(const Snapshot& s) {
    for (int line = 1; line <= 10; ++line)
      if (s.cell(TR(6 + line), TC(5)).attr == 0x70) return line;
    return 0;
  }
  static std::string formMessage(const Snapshot& s) { return trimmed(s.at(1, 24, 30)); }
};

TEST_F(Vendors, TheVendorTableShowsItsLayoutListDetailsAndMarks) {
  addVendor({.code = "ACME", .name = "Acme Tools", .address = "12 Main St", .city = "Springfield",
             .state = "Il", .zip = 627010042, .phone1 = 2175551234});
  std::vector<std::string> more;
  for (int i = 0; i < 11; ++i) more.push_back("V" + std::to_string(100 + i));
  addVendors(more);
  keys({0, kReject});
  run(VENDOR);
  const Snapshot& s = snap(0);
  EXPECT_EQ(s.at(TR(1), TC(16), 30), "[  Vendor Maintenance Table  ]") << s.text;
  EXPECT_EQ(s.at(TR(3), TC(4), 6), "Vendor");
  EXPECT_EQ(s.at(TR(3), TC(11), 8), "Locator:");
  EXPECT_EQ(s.at(TR(5), TC(4), 12), "Vendor  Code");
  EXPECT_EQ(code(s, 1), "ACME");
  EXPECT_EQ(code(s, 10), "V108");
  EXPECT_EQ(bar(s), 1);
  EXPECT_EQ(rt::clip(s.at(TR(7), TC(21), 35)), "Acme Tools");
  EXPECT_EQ(rt::clip(s.at(TR(8), TC(21), 30)), "12 Main St");
  EXPECT_EQ(rt::clip(s.at(TR(9), TC(21), 20)), "Springfield");
  EXPECT_EQ(s.at(TR(9), TC(42), 2), "Il");
  EXPECT_EQ(s.at(TR(9), TC(45), 10), "62701-0042");
  EXPECT_EQ(s.at(TR(13), TC(27), 6), "Phone:");
  EXPECT_EQ(s.at(TR(13), TC(34), 14), "(217) 555-1234");
  EXPECT_EQ(s.at(TR(14), TC(27), 6), "Fax  :");
  EXPECT_EQ(s.at(TR(7), TC(3), 1), "│");     // nothing above the first vendor
  EXPECT_EQ(s.at(TR(7), TC(16), 1), "│");
  EXPECT_EQ(s.at(TR(15), TC(3), 1), "↓");    // more below
  EXPECT_EQ(s.at(TR(15), TC(16), 1), "↓");
  for (const char* legend : {"INS - To Add", "F1 - Help", "^M  - Multiple Adds", "F5 - Products Carried",
                             "DEL - To Delete", "F8 - Update Balance"})
    EXPECT_NE(s.text.find(legend), std::string::npos) << legend;
  EXPECT_EQ(s.cursorRow, TR(3));   // the locator's cursor
  EXPECT_EQ(s.cursorCol, TC(20));
}

// After a form closes, by F10 or by Esc (with "Save Changes?" answered No after
// an edit), the cursor is on the table's locator at once (not where the form's
// field was until the next key).
TEST_F(Vendors, AfterTheFormClosesTheCursorIsOnTheLocator) {
  fullVendor("ACME");
  keys({0, key::Enter, 0, kReject, 0, key::Enter, 0, kAccept, 0, key::Enter, key::Enter, key::Enter, key::Enter,
        'x', kReject, 'N', 0, kReject});
  run(VENDOR);
  ASSERT_EQ(snaps().size(), 6u);
  for (size_t i : {0u, 2u, 4u, 5u}) {
    EXPECT_EQ(snap(i).cursorRow, TR(3)) << i;   // the locator's cursor
    EXPECT_EQ(snap(i).cursorCol, TC(20)) << i;
  }
  EXPECT_NE(snap(1).cursorRow, TR(3));          // in the form: on its field
}

TEST_F(Vendors, EnterOpensTheFormForAChangeAndDelForADelete) {
  fullVendor("ACME");
  fullVendor("BEST");
  keys({key::Down, key::Enter, 0, kReject, key::Del, 0, kReject, kReject});
  run(VENDOR);
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_EQ(formMessage(snap(0)), "Record will be Changed") << snap(0).text;
  EXPECT_EQ(snap(0).at(2, 17, 4), "BEST");
  EXPECT_EQ(formMessage(snap(1)), "Press Enter to Delete") << snap(1).text;
  EXPECT_EQ(storedCodes().size(), 2u);
}

// The chooser does not answer Del or Ctrl-M: no refusal, the screen as it was;
// Enter then still chooses the highlighted vendor.
TEST_F(Vendors, TheChooserIgnoresDelAndCtrlM) {
  fullVendor("ACME");
  fullVendor("BEST");
  Mem.Action = 4;
  keys({key::Down, 0, key::Del, 0, key::Ctrl('M'), 0, key::Enter});
  run(VENDOR2);
  ASSERT_EQ(snaps().size(), 3u);
  EXPECT_EQ(snap(1).text, snap(0).text);
  EXPECT_EQ(snap(2).text, snap(0).text);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(VEN.CODE.clip(), "BEST");
  EXPECT_EQ(storedCodes().size(), 2u);
}

TEST_F(Vendors, AfterTheBalanceUpdateTheSamePageIsReadAgain) {
  fullVendor("ACME");
  fullVendor("BEST");
  zeph::overrideProcedure("BALUPDATE", [] {
    VEN.NAME = "Updated By F8";   // the highlighted vendor is in the buffer
    VENDORS.put();
  });
  keys({key::Down, key::F(8), 0, kReject});
  run(VENDOR);
  EXPECT_EQ(bar(snap(0)), 2);
  EXPECT_EQ(rt::clip(snap(0).at(TR(7), TC(21), 35)), "Updated By F8");
  EXPECT_EQ(storedVendor("BEST")->NAME.clip(), "Updated By F8");
}

TEST_F(Vendors, HotKeysWithoutTheirProceduresSaySoOnTheStatusLine) {
  fullVendor("ACME");
  keys({key::F(5), 0, 'x', key::F(8), 0, 'x', kReject});
  run(VENDOR);
  ASSERT_EQ(snaps().size(), 2u);
  if (zeph::findProcedure("PRODCARRY") == nullptr) {
    EXPECT_NE(snap(0).row(25).find("Products Carried is not available yet"), std::string::npos) << snap(0).text;
  }
  if (zeph::findProcedure("BALUPDATE") == nullptr) {
    EXPECT_NE(snap(1).row(25).find("Update Balance is not available yet"), std::string::npos) << snap(1).text;
  }
}

// The date is set before anything else: seen when the caller has VENDORS open
// (opening clears the buffer) and the table is refused at once (the list and
// the form, which clear or set it, are never reached). Without an add request
// the buffer is left alone.
TEST_F(Vendors, VendorEnteredWithAnAddRequestSetsTheDateFirst) {
  for (const int16_t action : {1, 0}) {
    SCOPED_TRACE(action);
    TearDown();
    SetUp();
    int32_t opened = 0;
    OPEN_(VENDORS, Mem.VendorsOpen, opened, VEN, "VENDORS");
    ASSERT_EQ(opened, 1);
    VEN.clear();
    Mem.Action = action;
    Mem.Security = 1;   // no access records to read: every level above 0 is refused
    Access.TableEntry = 1;
    keys({'x', 'x', 'x'});
    run(VENDOR);
    EXPECT_EQ(VEN.DATE.get(), action == 1 ? rt::today() : 0);
    EXPECT_EQ(Mem.Action, action);
    CLOSE_(VENDORS, Mem.VendorsOpen, opened);
  }
}

// ---- the vendor form

TEST_F(Vendors, ANewVendorIsTypedWithCapitalsAutoExitAndTodaysDate) {
  keys({0});
  typeText("  acme");
  keys({key::Enter, key::Enter});   // the code, then the status choice (Active)
  typeText("mcdonald farms");
  keys({key::Enter});
  typeText("12 main st");
  keys({key::Enter});
  typeText("abcdefghijklmnopqrst");   // 20 characters: on to the state by itself
  typeText("ny");
  keys({0, key::Enter});
  typeText("62701");
  keys({key::Enter});
  typeText("2175551234");
  keys({kAccept, 0});   // the run stops on the blank shipping code: no code is on file blank
  typeText("up");
  keys({key::Enter});
  typeText("30");
  keys({key::Enter});
  typeText("ny");
  keys({kAccept, 0, kReject});
  run(VENDOR);   // an empty file opens the form at once; after the add the table lists the vendor
  ASSERT_EQ(snaps().size(), 4u);
  EXPECT_NE(snap(2).row(25).find("Shipping code (blank) is not on file"), std::string::npos) << snap(2).text;
  EXPECT_EQ(snap(2).cursorRow, 17);
  EXPECT_EQ(snap(2).cursorCol, 29);
  EXPECT_EQ(code(snap(3), 1), "ACME");
  EXPECT_EQ(formMessage(snap(0)), "Record will be Added") << snap(0).text;
  EXPECT_EQ(snap(0).at(2, 61, 10), rt::formatPicture(static_cast<double>(rt::today()), "@d10"));
  EXPECT_EQ(snap(0).at(4, 60, 11), "Acme Supply");   // CONTROL's heading, centred in 22 from column 55
  EXPECT_EQ(snap(1).at(8, 47, 2), "NY");              // capitals while typed
  auto v = storedVendor("ACME");
  ASSERT_TRUE(v) << headless().text();
  EXPECT_EQ(v->NAME.clip(), "McDonald Farms");
  EXPECT_EQ(v->ADDRESS.clip(), "12 Main St");
  EXPECT_EQ(v->CITY.clip(), "Abcdefghijklmnopqrst");
  EXPECT_EQ(v->STATE.clip(), "Ny");                   // capitalised when left
  EXPECT_EQ(v->TYPEMUS.clip(), "Active");
  EXPECT_EQ(v->ZIP.get(), 627010000);
  EXPECT_EQ(v->PHONE1.get(), 2175551234);
  EXPECT_EQ(v->DATE.get(), rt::today());
  EXPECT_EQ(v->SHIPMETHOD.clip() + v->NETCODE.clip() + v->TAXCODE.clip(), "UP30NY");
}

TEST_F(Vendors, TheFirstPhoneIsRequired) {
  fullVendor("ACME");
  VENDORS.open(rt::OpenMode::Shared);
  Mem.VendorsOpen = 1;
  VEN.CODE = "ACME";
  VENDORS.get(VendorsRecord::VEND_KEY);
  VEN.PHONE1 = 0;
  Mem.Action = 2;
  for (int i = 0; i < 8; ++i) keys({key::Enter});   // code .. zip, then Enter on the empty phone
  keys({0, key::Enter, 0, key::Up, kAccept, 0, kReject, 'N'});
  run(VENDOR_UPD);
  ASSERT_EQ(snaps().size(), 3u);
  EXPECT_EQ(snap(0).cursorRow, 11);
  EXPECT_EQ(snap(1).cursorRow, 11);
  EXPECT_EQ(snap(2).cursorRow, 11);   // AcceptKey's run stops on it
  EXPECT_EQ(Mem.Action, 2);
  EXPECT_EQ(storedVendor("ACME")->PHONE1.get(), 2175551234);
}

// A zip of one digit: Tab does not leave it (the screen would show "6" while the
// old zip is saved), the status line says why, F10 stops on it with the reason,
// and what is finally saved is what the screen shows.
TEST_F(Vendors, AZipThatIsNoZipIsRefusedWithTheReasonAndNeverSavedUnseen) {
  rt::setHelpFile(std::string(ZEPH_SOURCE_DIR) + "/help/HELP.HLP");
  screens::installFieldNotices();
  fullVendor("ACME");
  VENDORS.open(rt::OpenMode::Shared);
  Mem.VendorsOpen = 1;
  VEN.CODE = "ACME";
  VENDORS.get(VendorsRecord::VEND_KEY);
  Mem.Action = 2;
  for (int i = 0; i < 6; ++i) keys({key::Enter});   // code, status, name, address, city, state
  keys({key::CtrlEnd, '6', key::Tab, 0, kAccept, 0, key::Esc, '6', '2', '7', '0', '2', kAccept});
  run(VENDOR_UPD);
  rt::setNoticeHook({});
  rt::setHelpFile("");
  ASSERT_EQ(snaps().size(), 2u);
  for (const Snapshot& s : snaps()) {
    EXPECT_EQ(trimmed(s.row(25)), "Zip Code takes 5 or 9 digits") << s.text;
    EXPECT_EQ(s.at(8, 55, 10), "6    -    ");
    EXPECT_EQ(s.cursorRow, 8);   // still on the zip
  }
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(storedVendor("ACME")->ZIP.get(), 627020000);
}

// The help id of every field, in ACCEPT order (the date is reached with Up).
TEST_F(Vendors, EveryFieldOfTheFormNamesItsHelpTopic) {
  fullVendor("ACME");
  VENDORS.open(rt::OpenMode::Shared);
  Mem.VendorsOpen = 1;
  VEN.CODE = "ACME";
  VENDORS.get(VendorsRecord::VEND_KEY);
  Mem.Action = 2;
  std::vector<std::string> ids;
  rt::setHelpHook([&ids](const std::string& id) { ids.push_back(id); });
  keys({key::F(1), key::Enter, key::Up, key::F(1), key::Enter});   // code, date
  for (int i = 0; i < 21; ++i) keys({key::F(1), key::Enter});      // status .. location
  keys({kReject, 'N'});
  run(VENDOR_UPD);
  EXPECT_EQ(ids, (std::vector<std::string>{"VEN1", "VEN17", "VEN12", "VEN2", "VEN3", "VEN4", "VEN5", "VEN6",
                                           "VEN8", "VEN8", "VEN8", "VEN9", "VEN7", "VEN7", "SHIP1", "NET1",
                                           "TAX1", "VEN15", "VEN16", "VEN13", "VEN14", "VEN11", "VEN10"}));
}

// Deleting: refused while the vendor has a balance.
struct DeleteCase {
  double due;
  bool deleted;
};

TEST_F(Vendors, AVendorWithABalanceCannotBeDeleted) {
  for (const DeleteCase c : {DeleteCase{12.5, false}, DeleteCase{0, true}, DeleteCase{-3, true}}) {
    SCOPED_TRACE(c.due);
    TearDown();
    SetUp();
    fullVendor("ACME", c.due);
    keys({key::Del, 0, key::Enter, kReject});
    run(VENDOR);
    EXPECT_EQ(storedVendor("ACME") == nullptr, c.deleted);
    if (!c.deleted) {
      const Snapshot& s = snap(0);
      EXPECT_NE(s.row(25).find("VENDOR HAS BALANCE...HIT ANY KEY TO CONTINUE..."), std::string::npos) << s.text;
      const rt::Cell cell = s.cell(25, 40);
      EXPECT_EQ(cell.attr, rt::attr(14, 1, true));   // blinking yellow on blue
      EXPECT_EQ(rt::clip(s.at(6, 23, 35)), "Full Vendor");   // the record is shown
    }
  }
}

// Code fields call their code tables as lookups.
int g_lookupAction = 0;
std::vector<std::string> g_lookups;
void shipLookup() { g_lookups.push_back("SHIP " + SHI.CODE.clip()); g_lookupAction = Mem.Action; }
void termsLookup() {
  g_lookups.push_back("TERMS " + NET.CODE.clip());
  NET.CODE = "N3";
  Mem.Action = 0;
}
void taxLookup() { g_lookups.push_back("TAXTBLE " + TAX.TAXCODE.clip()); }

TEST_F(Vendors, UnknownAndBlankCodesOpenTheirCodeTables) {
  zeph::overrideProcedure("SHIP", shipLookup);
  zeph::overrideProcedure("TERMS", termsLookup);
  zeph::overrideProcedure("TAXTBLE", taxLookup);
  g_lookups.clear();
  addVendor({.code = "ACME", .name = "Full Vendor", .address = "1 Main St", .city = "Springfield",
             .phone1 = 2175551234});   // stored without codes (imported, say)
  VENDORS.open(rt::OpenMode::Shared);
  Mem.VendorsOpen = 1;
  VEN.CODE = "ACME";
  VENDORS.get(VendorsRecord::VEND_KEY);
  Mem.Action = 2;
  for (int i = 0; i < 13; ++i) keys({key::Enter});   // code .. contact 2
  typeText("qq");
  keys({key::Enter});            // SHIP: not chosen, the cursor stays
  keys({key::Home, key::CtrlEnd, key::Enter});   // emptied: SHIP again, not chosen
  typeText("up");
  keys({key::Enter});            // on file
  typeText("zz");
  keys({key::Enter});            // TERMS: N3 chosen
  typeText("tx");
  keys({key::Enter, 0});         // TAXTBLE: not chosen
  keys({kReject, 'N'});
  run(VENDOR_UPD);
  EXPECT_EQ(g_lookups, (std::vector<std::string>{"SHIP qq", "SHIP ", "TERMS zz", "TAXTBLE TX"}));
  EXPECT_EQ(g_lookupAction, 4);
  EXPECT_EQ(snap(0).at(17, 45, 2), "N3");
  EXPECT_EQ(snap(0).cursorRow, 17);
  EXPECT_EQ(snap(0).cursorCol, 63);
}

// Terms and shipping codes are stored as typed, small letters too: the vendor
// form keeps such a code as it is on file, and finds a code in capitals from
// small letters, so a chosen code never sends the next run back to the lookup.
TEST_F(Vendors, TermsAndShippingCodesKeepTheirCaseAsOnFile) {
  zeph::overrideProcedure("SHIP", shipLookup);
  zeph::overrideProcedure("TERMS", termsLookup);
  zeph::overrideProcedure("TAXTBLE", taxLookup);
  g_lookups.clear();
  addTerms("n3");   // beside the fixture's UP, 30 and NY
  addVendor({.code = "ACME", .name = "Full Vendor", .address = "1 Main St", .city = "Springfield",
             .ship = "UP", .terms = "n3", .tax = "NY", .phone1 = 2175551234});
  VENDORS.open(rt::OpenMode::Shared);
  Mem.VendorsOpen = 1;
  VEN.CODE = "ACME";
  VENDORS.get(VendorsRecord::VEND_KEY);
  Mem.Action = 2;
  for (int i = 0; i < 13; ++i) keys({key::Enter});   // code .. contact 2
  keys({key::Home, key::CtrlEnd});
  typeText("up");
  keys({key::Enter, 0, kAccept});   // found in capitals; F10 runs over "n3" as it is on file
  run(VENDOR_UPD);
  EXPECT_TRUE(g_lookups.empty()) << g_lookups.front();
  EXPECT_EQ(snap(0).at(17, 29, 2), "UP");
  auto v = storedVendor("ACME");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->SHIPMETHOD.clip() + v->NETCODE.clip() + v->TAXCODE.clip(), "UPn3NY");
}

TEST_F(Vendors, TheFormShowsItsLayout) {
  fullVendor("ACME", 1234.5);
  VENDORS.open(rt::OpenMode::Shared);
  Mem.VendorsOpen = 1;
  VEN.CODE = "ACME";
  VENDORS.get(VendorsRecord::VEND_KEY);
  Mem.Action = 4;
  keys({0, key::Enter});
  run(VENDOR_UPD);
  const Snapshot& s = snap(0);
  EXPECT_EQ(formMessage(s), "Press <Enter> to Continue") << s.text;
  EXPECT_EQ(s.cell(1, 30).attr, rt::attr(15, 4, true));   // blinking bright white on red
  EXPECT_EQ(s.at(1, 23, 1), "[");
  EXPECT_EQ(s.at(1, 54, 1), "]");
  const struct { int row, col; const char* text; } labels[] = {
      {2, 4, "Vendor Code:"}, {2, 55, "Date:"}, {4, 3, "Vendor Status:"}, {4, 32, "Active"},
      {4, 39, "Non-Active"}, {6, 14, "Name   :"}, {8, 43, "St:"}, {8, 50, "Zip:"}, {11, 58, "Fax:"},
      {17, 17, "Shipping  :"}, {18, 38, "Balances Due:"}, {22, 44, "Location :"},
      {24, 20, "F1 - Help"}, {24, 50, "F10 - Save Changes"}, {2, 17, "ACME"},
      {8, 55, "62701-0000"}, {11, 7, "(217) 555-1234"}, {18, 52, "  $1,234.50"},
  };
  for (const auto& l : labels) EXPECT_EQ(s.at(l.row, l.col, static_cast<int>(std::string(l.text).size())), l.text);
  EXPECT_EQ(Mem.Action, 0);
}

}  // namespace

namespace {

// Every help id the vendor screens name has its topic in the shipped help file.
TEST(VendorHelp, TheShippedHelpFileHasATopicForEveryVendorScreenAndField) {
  rt::HelpFile help;
  ASSERT_TRUE(help.load(std::string(ZEPH_SOURCE_DIR) + "/help/HELP.HLP"));
  EXPECT_TRUE(help.duplicates().empty());
  std::vector<std::string> ids = {"VENDTBL", "VENUP", "SHIP1", "NET1", "TAX1", "INVCARRY"};
  for (int i = 1; i <= 17; ++i) ids.push_back("VEN" + std::to_string(i));
  for (const std::string& id : ids) {
    const rt::HelpTopic* t = help.find(id);
    ASSERT_NE(t, nullptr) << id;
    EXPECT_FALSE(t->lines.empty()) << id;
    for (const std::string& line : t->lines) EXPECT_LE(line.size(), 76u) << id << ": " << line;
  }
}

}  // namespace

namespace {

// The build decides how the vendor table opens VENDORS: exclusively in the
// single-user build (another station cannot open the file meanwhile), shared
// in the multi-user build (make multi).
class VendorSharing : public ScreenDataTest {};

TEST_F(VendorSharing, AnotherStationCanOpenTheVendorFileOnlyInTheMultiUserBuild) {
  addVendor("ACME");
  ASSERT_EQ(sSingleMulti, std::string(kSingleMultiInitial));
  int otherOpen = -1;
  atNextIdle([&otherOpen] {
    VendorsRecord buf;
    rt::RecordFile other(data::vendorsDef(), buf);
    other.open(rt::OpenMode::Shared);
    otherOpen = rt::errorCode();
    rt::clearError();
    other.close();
  });
  keys({0, 279});
  runProcedure(VENDOR);
  EXPECT_EQ(otherOpen, kSingleMultiInitial == "M" ? 0 : int{rt::AccessDenied});
}

}  // namespace
