// The form engine over the vendor file with the small test form of
// form_fixture.h: the common form behaviour.
#include "screens/form.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/keys.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "support/screen_data.h"
#include "form_fixture.h"

namespace {

using namespace form_test;

TEST_F(FormEngine, AnAddTakesTheDefaultsTheRulesAndWritesANewRecord) {
  addVendor("AL");
  add();
  keys({0});
  typeNewVendor("  acme");   // leading blanks go, capitals as typed
  run();
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(Mem.Message, "");
  EXPECT_NE(snap(0).text.find("Record will be Added"), std::string::npos) << snap(0).text;
  EXPECT_NE(snap(0).text.find("Acme Supply"), std::string::npos);   // CONTROL's heading
  auto v = storedVendor("ACME");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->NAME.clip(), "Acme Supply");   // capitalised
  EXPECT_EQ(v->STATE.clip(), "Ny");           // capitals while typed, then capitalised
  EXPECT_EQ(v->PHONE1.get(), 5551234567);
  EXPECT_EQ(v->DATE.get(), kDefaultDate);
  EXPECT_EQ(VEN.CODE.clip(), "ACME");   // the buffer holds the new record ...
  const int64_t current = VENDORS.pointer();
  VEN.clear();
  VENDORS.get(current);                 // ... and it is the file's current record
  EXPECT_EQ(VEN.CODE.clip(), "ACME");
  EXPECT_TRUE(SHIP.isOpen() == false);                  // the lookup file it opened is closed
}

TEST_F(FormEngine, RequiredFieldsKeepTheCursorAndStopARunWithoutSaving) {
  add();
  keys({key::Enter, 0});   // blank code: the cursor stays
  typeText("NEW");
  keys({key::Enter, key::Enter, 0});   // blank name: stays
  keys({key::Up, 0});                  // Up from a blank required field goes back without complaint
  keys({kAccept, 0});                  // the run stops on the blank name
  keys({kReject, 'N'});
  run();
  ASSERT_EQ(snaps().size(), 4u);
  EXPECT_EQ(snap(0).cursorRow, 3);
  EXPECT_EQ(snap(1).cursorRow, 5);
  EXPECT_EQ(snap(2).cursorRow, 3);     // back on the code (the date is passed over only forwards)
  EXPECT_EQ(snap(3).cursorRow, 5);
  EXPECT_EQ(Mem.Action, 1);
  EXPECT_TRUE(storedCodes().empty());
}

TEST_F(FormEngine, AbandoningAnUnchangedFormLeavesAtOnceAndAChangedOneAsks) {
  add();
  keys({kReject});
  run();
  EXPECT_EQ(Mem.Action, 1);
  EXPECT_FALSE(keysLeft());

  TearDown();
  SetUp();
  add();
  typeText("NEW");
  keys({kReject, 0, 'C'});          // Cancel: back on the field
  keys({0, key::Esc, 0, 'N'});   // keypad Esc in the unchanged field: back to field 1, asks again
  run();
  ASSERT_EQ(snaps().size(), 3u);
  EXPECT_NE(snap(2).text.find("Save Changes?"), std::string::npos) << snap(2).text;
  EXPECT_NE(snap(0).text.find("Save Changes?"), std::string::npos) << snap(0).text;
  EXPECT_EQ(snap(1).text.find("Save Changes?"), std::string::npos);
  EXPECT_EQ(snap(1).cursorRow, 3);
  EXPECT_EQ(Mem.Action, 1);
  EXPECT_TRUE(storedCodes().empty());
}

// The field-by-field Esc in an unchanged field goes to the field before it and
// stays there: the key field's rule, which sends the cursor past the date, does
// not run on the way back; on the first field it leaves the unchanged form.
TEST_F(FormEngine, EscInAnUnchangedFieldStepsBackWithoutTheRulesOfTheFieldBefore) {
  addVendor({.code = "AL", .name = "Alpha", .phone1 = 5551112222});
  request(2, "AL");
  keys({key::Enter, key::Up, 0, key::Esc, 0, key::Esc, 'x'});
  run();
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_EQ(std::make_pair(snap(0).cursorRow, snap(0).cursorCol), std::make_pair(3, 30)) << snap(0).text;   // the date
  EXPECT_EQ(std::make_pair(snap(1).cursorRow, snap(1).cursorCol), std::make_pair(3, 10));   // back on the code
  EXPECT_EQ(Mem.Action, 2);       // the unchanged form left from the leaving point
  EXPECT_TRUE(keysLeft());
}

TEST_F(FormEngine, YesToSaveChangesRunsTheFieldRulesAndSaves) {
  addVendor("AL");
  add();
  typeText("AL");   // another vendor's code, not yet checked
  keys({kReject, 'Y', 0});

  typeText("BE");   // overwrites the code
  keys({key::Enter});
  typeText("bob");
  keys({kReject, 'Y'});               // the run stops on the blank shipping code
  typeText("up");
  keys({kAccept});                    // and then on the blank phone
  typeText("5550001111");
  keys({kAccept});
  run();
  EXPECT_NE(snap(0).text.find("Creates Duplicate Entry!"), std::string::npos) << snap(0).text;
  EXPECT_EQ(snap(0).cursorRow, 3);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(storedCodes(), (std::vector<std::string>{"AL", "BE"}));
  EXPECT_EQ(storedVendor("BE")->NAME.clip(), "Bob");
}


TEST_F(FormEngine, AChangeRewritesTheRecordAndKeepsItsOwnCodeButNotAnothers) {
  addVendor({.code = "AL", .name = "Alpha", .phone1 = 5551112222});
  addVendor({.code = "BE", .name = "Beta", .phone1 = 5553334444});
  request(2, "AL");
  keys({0});
  typeText("BE");
  keys({key::Enter, 0});            // another vendor's code: refused
  typeText("AL");
  keys({key::Enter});               // its own code: accepted, on to the name
  typeText("alpha two");
  keys({kAccept});
  run();
  EXPECT_EQ(message(snap(0)), "Record will be Changed") << snap(0).text;
  EXPECT_EQ(message(snap(1)), "Creates Duplicate Entry!") << snap(1).text;
  EXPECT_EQ(snap(1).cursorRow, 3);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(storedVendor("AL")->NAME.clip(), "Alpha Two");
  EXPECT_EQ(storedCodes(), (std::vector<std::string>{"AL", "BE"}));
  EXPECT_EQ(VENDORS.held(), 0);   // the hold of the save is gone
}

TEST_F(FormEngine, NoToSaveChangesPutsTheStoredRecordBackInTheBuffer) {
  addVendor({.code = "AL", .name = "Alpha", .phone1 = 5551112222});
  request(2, "AL");
  keys({key::Enter});
  typeText("Changed");
  keys({kReject, 'N'});
  run();
  EXPECT_EQ(Mem.Action, 2);
  EXPECT_EQ(VEN.NAME.clip(), "Alpha");
  EXPECT_EQ(storedVendor("AL")->NAME.clip(), "Alpha");
}

// Another station, in this process: its own file object, files shared.
class FormStations : public FormEngine {
 protected:
  void SetUp() override {
    FormEngine::SetUp();
    sSingleMulti = "M";
    addVendor({.code = "AL", .name = "Alpha", .state = "NY", .phone1 = 5551112222});
  }
  static void otherStation(const std::function<void(OtherStation<VendorsRecord>&)>& act) {
    OtherStation<VendorsRecord> other(data::vendorsDef());
    other.buf.CODE = "AL";
    other.file.get(VendorsRecord::VEND_KEY);
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    act(other);
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  }
};

TEST_F(FormStations, AChangeOfARecordChangedElsewhereShowsTheOtherVersionAndASecondSaveWrites) {
  request(2, "AL");
  atNextIdle([] { otherStation([](auto& o) { o.buf.NAME = "Alpha Elsewhere"; o.file.put(); }); });
  keys({0, key::Enter, key::Enter});
  typeText("tx");
  keys({kAccept, 0, kAccept});
  run();
  ASSERT_EQ(snaps().size(), 2u);
  const Snapshot& conflict = snap(1);
  EXPECT_EQ(message(conflict), "Changed By Another Station!") << conflict.text;
  EXPECT_EQ(rt::clip(conflict.at(5, 10, 20)), "Alpha Elsewhere");   // the other station's values
  EXPECT_EQ(rt::clip(conflict.at(6, 10, 2)), "NY");
  EXPECT_EQ(conflict.cursorRow, 3);                                 // on the key field
  EXPECT_EQ(Mem.Action, 0);
  auto v = storedVendor("AL");
  EXPECT_EQ(v->NAME.clip(), "Alpha Elsewhere");   // the second save wrote what was shown,
  EXPECT_EQ(v->STATE.clip(), "Ny");               // its run capitalising as any run does
  EXPECT_GE(beeps(), 1);
}

TEST_F(FormStations, AChangeOfARecordDeletedElsewhereIsWrittenAsANewRecord) {
  request(2, "AL");
  atNextIdle([] { otherStation([](auto& o) { o.file.remove(); }); });
  keys({0, key::Enter});
  typeText("alpha again");
  keys({kAccept});
  run();
  EXPECT_EQ(Mem.Action, 0);
  auto v = storedVendor("AL");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->NAME.clip(), "Alpha Again");
  EXPECT_EQ(storedCodes().size(), 1u);
}

TEST_F(FormStations, ADeleteOfARecordDeletedElsewhereCountsAsDone) {
  request(3, "AL");
  atNextIdle([] { otherStation([](auto& o) { o.file.remove(); }); });
  keys({0, key::Enter});
  run();
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_TRUE(storedCodes().empty());
}

TEST_F(FormStations, ADuplicateFoundOnlyAtWritingShowsTheRunTimesTextOnTheKeyField) {
  add();
  typeText("NEW");
  keys({key::Enter, 0});   // the code passed its check; now another station takes it
  atNextIdle([] {
    OtherStation<VendorsRecord> other(data::vendorsDef());
    other.buf.clear();
    other.buf.CODE = "NEW";
    other.file.add();
  });
  typeText("new one");
  keys({key::Enter, key::Enter});
  typeText("up");
  keys({key::Enter});
  typeText("5550001111");
  keys({kAccept, 0});
  typeText("NEX");
  keys({kAccept});
  run();
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_EQ(message(snap(1)), "CREATES DUPLICATE KEY") << snap(1).text;
  EXPECT_EQ(snap(1).cursorRow, 3);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(storedCodes(), (std::vector<std::string>{"AL", "NEW", "NEX"}));
}

// A station in another process that holds AL for `holdMs` milliseconds once
// the test has read its "held" signal.
class HoldingStation {
 public:
  explicit HoldingStation(int holdMs) {
    int up[2];
    if (pipe(up) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(up[0]);
      VendorsRecord buf;
      rt::RecordFile file(data::vendorsDef(), buf);
      file.open(rt::OpenMode::Shared);
      buf.CODE = "AL";
      file.hold();
      file.get(VendorsRecord::VEND_KEY);
      const char c = rt::errorCode() == 0 ? 'h' : 'e';
      (void)!write(up[1], &c, 1);
      usleep(static_cast<useconds_t>(holdMs) * 1000);
      _exit(0);
    }
    close(up[1]);
    pollfd p{up[0], POLLIN, 0};
    char c = 0;
    if (poll(&p, 1, 5000) == 1 && read(up[0], &c, 1) == 1) held_ = c == 'h';
    close(up[0]);
  }
  ~HoldingStation() {
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

TEST_F(FormStations, SavingWaitsForARecordHeldByAnotherStation) {
  HoldingStation station(400);   // before this process opens anything
  ASSERT_TRUE(station.held());
  request(2, "AL");
  keys({key::Enter});
  typeText("waited");
  keys({kAccept});
  const auto t0 = std::chrono::steady_clock::now();
  run();
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(250));
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(storedVendor("AL")->NAME.clip(), "Waited");
  EXPECT_EQ(rt::holdWaitSeconds(), rt::kDefaultHoldWaitSeconds);   // the wait is set back
}

TEST_F(FormStations, ARecordStillHeldAfterTheWaitIsNotWrittenAndTheUserMayRetry) {
  screens::setHeldRecordWait(0.2);
  HoldingStation station(800);
  ASSERT_TRUE(station.held());
  request(2, "AL");
  keys({key::Enter});
  typeText("retried");
  keys({kAccept, 0});
  atNextIdle([] { usleep(900 * 1000); });   // the other station lets go meanwhile
  keys({0, kAccept});
  run();
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_EQ(message(snap(0)), "RECORD IS ALREADY HELD") << snap(0).text;
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(storedVendor("AL")->NAME.clip(), "Retried");
}

// Delete and view: the record is shown and only Enter or AcceptKey on the
// confirm field carries the request out.
TEST_F(FormEngine, ADeleteIsCarriedOutOnlyByEnterOrAcceptKeyOnTheConfirmField) {
  addVendor({.code = "AL", .name = "Alpha", .phone1 = 5551112222});
  request(3, "AL");
  keys({0, key::Up, key::ShiftTab, 'x', key::Down, 0, key::Esc});   // none of these deletes
  run();
  EXPECT_EQ(message(snap(0)), "Press Enter to Delete") << snap(0).text;
  EXPECT_EQ(rt::clip(snap(0).at(5, 10, 20)), "Alpha");
  EXPECT_EQ(beeps(), 4);
  EXPECT_EQ(Mem.Action, 3);
  EXPECT_EQ(storedCodes(), (std::vector<std::string>{"AL"}));

  for (int confirm : {int{key::Enter}, kAccept}) {
    TearDown();
    SetUp();
    addVendor({.code = "AL", .name = "Alpha", .phone1 = 5551112222});
    request(3, "AL");
    keys({confirm});
    run();
    EXPECT_EQ(Mem.Action, 0);
    EXPECT_TRUE(storedCodes().empty());
  }
}

TEST_F(FormEngine, ConfirmDeleteAsksAndOnlyYesDeletes) {
  Form.ConfirmDelete = 1;
  addVendor({.code = "AL", .name = "Alpha", .phone1 = 5551112222});
  request(3, "AL");
  keys({key::Enter, 0, 'N'});
  run();
  EXPECT_NE(snap(0).text.find("Are you sure you want to delete this record?"), std::string::npos) << snap(0).text;
  EXPECT_EQ(Mem.Action, 3);
  EXPECT_EQ(storedCodes().size(), 1u);
  EXPECT_EQ(VENDORS.held(), 0);

  TearDown();
  SetUp();
  Form.ConfirmDelete = 1;
  addVendor({.code = "AL", .name = "Alpha", .phone1 = 5551112222});
  request(3, "AL");
  keys({key::Enter, 'Y'});
  run();
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_TRUE(storedCodes().empty());
}

TEST_F(FormEngine, AViewShowsTheRecordAndEnterReturnsDoneWithoutWriting) {
  addVendor({.code = "AL", .name = "Alpha", .phone1 = 5551112222});
  request(4, "AL");
  keys({0, key::Enter});
  run();
  EXPECT_EQ(message(snap(0)), "Press <Enter> to Continue") << snap(0).text;
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(storedVendor("AL")->NAME.clip(), "Alpha");
}

TEST_F(FormEngine, RequestFiveCompletesAPlacedRecordByRewritingIt) {
  callerOpens();
  VEN.clear();
  VEN.CODE = "PLACED";
  VENDORS.add();   // the caller's placeholder, now current
  const int64_t placed = VENDORS.pointer();
  Mem.Action = 5;
  keys({0, key::Enter});
  typeText("placed vendor");
  keys({key::Enter, key::Enter});
  typeText("up");
  keys({key::Enter});
  typeText("5550001111");
  keys({kAccept});
  run();
  EXPECT_NE(snap(0).text.find("Record will be Added"), std::string::npos) << snap(0).text;
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(VENDORS.pointer(), placed);
  EXPECT_EQ(storedCodes(), (std::vector<std::string>{"PLACED"}));
  EXPECT_EQ(storedVendor("PLACED")->NAME.clip(), "Placed Vendor");
}

// Values stored by another program that the pictures cannot show (shown as
// stars): the user did not type them, so AcceptKey runs through without
// stopping and they stay stored as they were.
TEST_F(FormEngine, AcceptKeyPassesStoredValuesThePicturesCannotShow) {
  const VendorValues cases[] = {
      {.code = "AL", .name = "Alpha", .phone1 = 5551112222, .due = 9999999999.99},   // a balance too wide
      {.code = "AL", .name = "Alpha", .phone1 = 99999999999},                        // eleven digits
  };
  for (const VendorValues& v : cases) {
    SCOPED_TRACE(v.phone1);
    TearDown();
    SetUp();
    addVendor(v);
    request(2, "AL");
    keys({kAccept});
    run();
    EXPECT_EQ(Mem.Action, 0);     // saved at once, no field waited
    EXPECT_FALSE(keysLeft());
    EXPECT_TRUE(snaps().empty());
    auto stored = storedVendor("AL");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->PHONE1.get(), v.phone1);
    EXPECT_EQ(stored->DUE.get(), v.due);
  }
}

// Tab leaves a field without its checks, but saving never stores what the
// fields forbid: a field's normalising options apply however it was left, and
// before the write the required fields (the key among them) are checked again;
// the save stops on the first that fails, with the cursor there and why.
TEST_F(FormEngine, SavingChecksEveryFieldAgainHoweverTheCursorLeftIt) {
  add();
  keys({key::Tab, key::Tab, key::Tab});   // the code, the name and the state left blank
  typeText("up");
  keys({key::Enter, key::Tab, key::Tab, 0});   // the phone left 0, the balance, the save field
  typeText("  ltab");                        // leading blanks, left by Tab
  keys({key::Tab});
  typeText("acme supply");
  keys({key::Up, 0});                        // left by Up (to the date): capitalised all the same
  keys({key::Tab, key::Tab, key::Tab, key::Tab, key::Tab, key::Tab, 0});
  typeText("5551234567");
  keys({key::Tab, key::Tab});
  run();
  ASSERT_EQ(snaps().size(), 3u);
  EXPECT_EQ(snap(0).cursorRow, 3) << snap(0).text;   // a blank code is never written
  EXPECT_NE(snap(0).row(25).find("is required"), std::string::npos) << snap(0).row(25);
  EXPECT_EQ(rt::clip(snap(1).at(3, 10, 8)), "LTAB") << snap(1).text;
  EXPECT_EQ(rt::clip(snap(1).at(5, 10, 20)), "Acme Supply");
  EXPECT_EQ(snap(2).cursorRow, 8) << snap(2).text;   // the phone 0
  EXPECT_NE(snap(2).row(25).find("is required"), std::string::npos) << snap(2).row(25);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(storedCodes(), (std::vector<std::string>{"LTAB"}));
  ASSERT_TRUE(storedVendor("LTAB"));
  EXPECT_EQ(storedVendor("LTAB")->NAME.clip(), "Acme Supply");
  EXPECT_EQ(storedVendor("LTAB")->PHONE1.get(), 5551234567);
}

// Code fields: a code on file is taken as stored; an unknown code, and a blank
// one (no code is on file blank), opens the code table as a lookup, or says so
// while there is none.
TEST_F(FormEngine, ACodeNotOnFileKeepsTheCursorWithANoticeUntilCorrected) {
  add();
  typeText("NEW");
  keys({key::Enter});
  typeText("new");
  keys({key::Enter, key::Enter});
  keys({key::Enter, 0});   // blank
  typeText("zz");
  keys({key::Enter, 0});
  typeText("up");
  keys({key::Enter, 0});
  keys({kReject, 'N'});
  run();
  ASSERT_EQ(snaps().size(), 3u);
  EXPECT_NE(snap(0).row(25).find("Shipping code (blank) is not on file"), std::string::npos) << snap(0).text;
  EXPECT_EQ(snap(0).cursorRow, 7);
  EXPECT_NE(snap(1).row(25).find("Shipping code ZZ is not on file"), std::string::npos) << snap(1).text;
  EXPECT_EQ(snap(1).cursorRow, 7);
  EXPECT_EQ(rt::clip(snap(2).row(25)), "");
  EXPECT_EQ(snap(2).cursorRow, 8);   // on to the phone
}

int g_lookups = 0;
int16_t g_lookupAction = 0;
std::string g_lookupCode;
void choosingShipTable() {
  ++g_lookups;
  g_lookupAction = Mem.Action;
  g_lookupCode = SHI.CODE.clip();
  SHI.CODE = "FX";
  Mem.Action = 0;
}
void abandonedShipTable() { ++g_lookups; }

TEST_F(FormEngine, AnUnknownCodeOpensTheCodeTableAsALookup) {
  zeph::overrideProcedure("TESTSHIP", choosingShipTable);
  g_lookups = 0;
  add();
  typeText("NEW");
  keys({key::Enter});
  typeText("new");
  keys({key::Enter, key::Enter});
  typeText("q");
  keys({key::Enter, 0, kReject, 'N'});
  run();
  EXPECT_EQ(g_lookups, 1);
  EXPECT_EQ(g_lookupAction, 4);
  EXPECT_EQ(g_lookupCode, "Q");
  EXPECT_EQ(snap(0).at(7, 10, 2), "FX");
  EXPECT_EQ(snap(0).cursorRow, 8);
  EXPECT_EQ(Mem.Action, 1);   // restored after the lookup

  TearDown();
  SetUp();
  zeph::overrideProcedure("TESTSHIP", abandonedShipTable);
  g_lookups = 0;
  add();
  typeText("NEW");
  keys({key::Enter});
  typeText("new");
  keys({key::Enter, key::Enter});
  typeText("q");
  keys({key::Enter, 0, kReject, 'N'});
  run();
  EXPECT_EQ(g_lookups, 1);
  EXPECT_EQ(snap(0).cursorRow, 7);   // left for correction

  // A blank code opens the table too, at its start.
  TearDown();
  SetUp();
  zeph::overrideProcedure("TESTSHIP", choosingShipTable);
  g_lookups = 0;
  g_lookupCode = "?";
  add();
  typeText("NEW");
  keys({key::Enter});
  typeText("new");
  keys({key::Enter, key::Enter, key::Enter, 0, kReject, 'N'});
  run();
  EXPECT_EQ(g_lookups, 1);
  EXPECT_EQ(g_lookupCode, "");
  EXPECT_EQ(snap(0).at(7, 10, 2), "FX");
  EXPECT_EQ(snap(0).cursorRow, 8);
}

TEST_F(FormEngine, WrapToFirstGoesBackInsteadOfSavingUntilAcceptKey) {
  Form.WrapToFirst = 1;
  add();
  typeNewVendor("NEW");
  keys({0, kAccept});
  run();
  EXPECT_EQ(snap(0).cursorRow, 3);   // back at the first field, nothing saved yet
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(storedCodes(), (std::vector<std::string>{"NEW"}));
}

TEST_F(FormEngine, AFailedAccessCheckLeavesWithTheRequestNotDone) {
  Mem.Security = 1;
  Access.Form = 1;
  add();
  keys({'x', 'x'});
  run();
  EXPECT_EQ(Mem.Action, 1);
  EXPECT_TRUE(storedCodes().empty());
}

}  // namespace
