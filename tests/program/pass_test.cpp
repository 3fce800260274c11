// The logon (PASS_ jobs 1 to 3) and the access check (CHKPASS_) over the logon
// files, on the headless screen with scripted keys.
#include "program/pass.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "logon_setup.h"
#include "program/logon_files.h"
#include "program/logon_window.h"
#include "runtime/accept.h"
#include "runtime/help.h"
#include "runtime/keys.h"
#include "runtime/storage_place.h"
#include "services/chkpass.h"
#include "services/globals.h"
#include "services/native.h"
#include "support/frame_fixture.h"
#include "support/program_end.h"
#include "support/test_storage.h"

namespace {

namespace key = rt::key;
using namespace logontest;

// Runs the logon against real files and scripted keys. A 0 in a script makes an idle interval, at
// which the screen is copied into shots_; this is how a test sees a window or message that is
// closed again by the time PASS_ returns.
class PassTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    zeph::installAccessRecords();
    rt::keyboard().setIdle([this] { shots_.push_back(screenText()); }, 1);
  }
  // These settings live outside the fixture and would reach the next test. The idle handler holds
  // this, so it has to go before the fixture does.
  void TearDown() override {
    rt::keyboard().setIdle({}, 0);
    setCommandTail("");
    setPassKeyDraw({});
    zeph::setAccessRecords({});
    rt::setHelpHook({});
    FrameTest::TearDown();
  }
  // A company with security on, Ann Smith (7, password SECRET) and Bob Jones (8, HUNTER2).
  void company() {
    // Both passwords are stored as hashes, the default of addUser. Neither user gets an access
    // record.
    Mem.Security = 1;
    createLogonFiles();
    addUser(7, "Ann", "Smith", "SECRET");
    addUser(8, "Bob", "Jones", "HUNTER2");
  }
  // PASS_(1) with the keys given; the exit code when the program ended.
  std::optional<int> logOn(std::initializer_list<int> script) {
    // The keys given here follow those already queued by script, so logOn({}) plays just the
    // queued ones. An empty result means PASS_ returned and result_ holds its value; when the
    // program ended, result_ keeps what it had before. Keys left over fail the test, so a script
    // must match exactly what the logon reads.
    keys(script);
    std::optional<int> end = runExpectingEnd([this] { result_ = PASS_(1); });
    EXPECT_FALSE(keysLeft()) << "keys left over";
    return end;
  }
  // The keys of a text.
  static std::vector<int> text(std::string_view t) { return {t.begin(), t.end()}; }
  void script(const std::vector<int>& ks) {
    // keys takes a braced list, so a vector is handed over one key at a time.
    for (int k : ks) keys({k});
  }
  // Looks through every screen kept so far. A test with several cases must clear shots_ before
  // each one, or a message from an earlier case would satisfy the check.
  bool shown(std::string_view what) const {
    for (const std::string& s : shots_)
      if (s.find(what) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> shots_;   // the screen at each idle interval (0 in a script)
  int32_t result_ = 0;
};

TEST_F(PassTest, WithSecurityOffNothingIsAskedAndNoFileIsOpened) {
  // The screen is compared at the end to prove that none of the three jobs and no access check
  // drew anything.
  const std::string before = screenText();
  EXPECT_EQ(PASS_(1), 1);
  EXPECT_EQ(Mem.User, 0);
  EXPECT_EQ(PASS_(2), 0);
  EXPECT_EQ(Mem.PassKey, 0);
  EXPECT_EQ(PASS_(3), 1);
  // The user is 0 and no access file exists, yet every level passes, because security is off.
  for (int32_t level : {0, 1, 5, 255})
    EXPECT_EQ(CHKPASS_(level, "You may not"), 1) << level;
  EXPECT_EQ(CHKPASS_(3), 1);
  EXPECT_EQ(screenText(), before);
  EXPECT_EQ(Mem.CreatePolicy, 1);  // restored after each job
  EXPECT_FALSE(testdefs::anyCompanyFile("."));
}

TEST_F(PassTest, AnInvalidJobIsAProgrammingError) {
  // The 0 copies the screen while the message is up, and the x then closes it.
  keys({0, 'x'});
  EXPECT_EQ(runExpectingEnd([] { PASS_(4); }), 1);
  EXPECT_TRUE(shown("Invalid \"Job\" parameter in call to Pass_()"));
}

TEST_F(PassTest, TheWindowItsFieldsColoursAndShadow) {
  company();
  // A filled background makes the shadow visible as changed colours, and shows at the end whether
  // the covered cells came back.
  rt::screen().fill(1, 1, 25, 80, 0xB0, rt::attr(2, 0));   // something under the window
  const std::string before = screenText();
  std::vector<uint8_t> attrs;
  int cursorRow = 0, cursorCol = 0;
  // Replaces the fixture's idle handler for this test. The flush comes first because the colours
  // are read from the headless screen, which has to have received the drawing. The script holds a
  // single 0, so the handler is expected to run once; a second run would append the colours again
  // and the comparison would fail.
  rt::keyboard().setIdle([&] {
    rt::screen().flush();
    for (auto [r, c] : {std::pair{8, 15}, {8, 38}, {10, 18}, {11, 18}, {10, 26}, {11, 27}, {11, 34},
                        {9, 70}, {15, 70}, {15, 16}, {15, 15}, {8, 70}, {10, 27}})
      attrs.push_back(headless().attr(r, c));
    cursorRow = rt::screen().cursorRow();
    cursorCol = rt::screen().cursorCol();
    shots_.push_back(screenText());
  }, 1);
  EXPECT_EQ(logOn({0, RejectKey}), 0);
  ASSERT_EQ(shots_.size(), 1u);
  std::vector<std::string> rows;
  // Cuts the screen text into lines. The last one may lack a line end, in which case substr takes
  // the rest. The rows count from 0 here, so rows[7] is screen row 8, the top of the frame.
  for (size_t at = 0; at < shots_[0].size();) {
    const size_t nl = shots_[0].find('\n', at);
    rows.push_back(shots_[0].substr(at, nl - at));
    at = nl == std::string::npos ? shots_[0].size() : nl + 1;
  }
  const std::string top = "╔══════════════════════ Logon ════════════════════════╗";
  EXPECT_NE(rows[7].find(top), std::string::npos) << rows[7];
  EXPECT_NE(rows[9].find("║  Name    │"), std::string::npos) << rows[9];
  EXPECT_NE(rows[10].find("║  Password│"), std::string::npos) << rows[10];
  // One entry for each position read in the idle handler, in the same order; a position added
  // there needs its colour at the same place here.
  const std::vector<uint8_t> want = {
      rt::attr(15, 1),  // the frame
      rt::attr(0, 3),   // the title
      rt::attr(11, 1), rt::attr(11, 1),   // the labels
      rt::attr(15, 1),  // the line beside them
      rt::attr(0, 7), rt::attr(0, 7),     // the password area, its first and last column
      rt::attr(8, 0), rt::attr(8, 0), rt::attr(8, 0),   // the shadow: right and below
      rt::attr(2, 0), rt::attr(2, 0),   // the corners the shadow leaves out stay as they were
      rt::attr(15, 1),  // the name field
  };
  EXPECT_EQ(attrs, want);
  // The cursor waits in the first column of the name field.
  EXPECT_EQ(cursorRow, 10);
  EXPECT_EQ(cursorCol, 27);
  EXPECT_EQ(screenText(), before) << "closing the window gives back what was under it and its shadow";
}

TEST_F(PassTest, AUserLogsOnWithTheirPasswordInAnyCaseAndItIsNeverShown) {
  company();
  const std::string before = screenText();
  script(text("Ann Smith"));
  script({key::Enter});
  script(text("se"));
  // Copies the screen with two of the six characters typed: two dots and six blanks fill the eight
  // columns of the password area.
  script({0});
  script(text("cret"));
  script({key::Enter});
  EXPECT_EQ(logOn({}), std::nullopt);
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(Mem.User, 7);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_NE(shots_[0].find("Password│..      "), std::string::npos) << shots_[0];
  // Both spellings are looked for, as typed and in capitals. The name Ann Smith contains neither,
  // so the name field cannot cause a match.
  EXPECT_EQ(shots_[0].find("SE"), std::string::npos);
  EXPECT_EQ(shots_[0].find("se"), std::string::npos);
  EXPECT_EQ(screenText(), before);
  EXPECT_EQ(Mem.CreatePolicy, 1);
}

// One count for names and passwords together, never set back by going back to
// the name: the third failure ends the program with exit code 1.
TEST_F(PassTest, TheThirdFailureOfAnyKindEndsTheProgramWithExitCode1) {
  struct Case {
    const char* what;
    std::vector<int> keys;
  };
  auto join = [](std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const std::vector<int> enter = {key::Enter};
  // Each script makes exactly three failures, then copies the screen and closes the message. In
  // the second case hunter2 is Bob's password and so is wrong for Ann. In the third, Up and Esc
  // each go back to the name, where Enter accepts the name still standing there; secre is the
  // right password short of one letter.
  const std::vector<Case> cases = {
      {"three wrong passwords", join({text("Ann Smith"), enter, text("x"), enter, text("y"), enter, text("z"), enter, {0, 'k'}})},
      {"a wrong name, then two wrong passwords",
       join({text("Ann Smyth"), enter, {key::Home}, text("Ann Smith"), enter, text("x"), enter, text("hunter2"), enter, {0, 'k'}})},
      {"back to the name between the failures",
       join({text("Ann Smith"), enter, text("x"), enter, {key::Up}, enter, text("y"), enter, {key::Esc}, enter, text("secre"), enter, {0, 'k'}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to come before company(), which switches security on in the fresh globals.
    resetGlobals();
    company();
    shots_.clear();
    // The count of beeps runs on from case to case, so only the difference is compared.
    const int beepsBefore = beeps();
    script(c.keys);
    EXPECT_EQ(logOn({}), 1);
    EXPECT_EQ(Mem.User, 0);
    EXPECT_TRUE(shown("Access denied!"));
    EXPECT_EQ(beeps() - beepsBefore, 4) << "three failures and the message";
    // The next case adds users 7 and 8 again and needs empty files for that.
    testdefs::removeCompanyFiles(".");
  }
}

TEST_F(PassTest, NamesThatCannotLogOnAreRefusedWithoutAskingAPassword) {
  struct Case {
    const char* what;
    std::string typed;
  };
  const Case cases[] = {
      {"not in USER_", "Ann Smithers"},
      {"a last name longer than its field, cut it would be another's", "Ann Abcdefghijklmnopqrstuvwxyz"},
      {"a first name longer than its field, cut it would be another's", "Abcdefghijklmnop Long"},
      {"user number 0 (nobody)", "Zero Nobody"},
      {"a user number below 0", "Minus Two"},
      {"a user without a password", "Nopass User"},
      {"the master logon before its password is set", "quelmir"},
      {"no name", ""},
  };
  company();
  // Ann's typed last name has 26 letters and the stored one 25, so cutting the typed name to the
  // field would find this user. The next user does the same for the first name, with 16 letters
  // typed and 15 stored.
  addUser(9, "Ann", "Abcdefghijklmnopqrstuvwxy", "X");    // 25 characters
  addUser(10, "Abcdefghijklmno", "Long", "X");              // 15 characters
  // This user and the next have a password, so only their numbers can be the reason for the
  // refusal.
  addUser(0, "Zero", "Nobody", "X");
  addUser(-2, "Minus", "Two", "X");
  addUser(11, "Nopass", "User", "", Password::None);
  for (const Case& c : cases) {   // a refused name changes no file
    SCOPED_TRACE(c.what);
    resetGlobals();
    Mem.Security = 1;
    // With one try the first failure ends the program. Enter on the name must therefore lead
    // straight to the message; if a password were asked for, the 0 would copy the password prompt
    // instead and the k would be typed into it.
    Mem.LogonTries = 1;
    shots_.clear();
    script(text(c.typed));
    script({key::Enter, 0, 'k'});
    EXPECT_EQ(logOn({}), 1);
    EXPECT_TRUE(shown("Access denied!"));
    EXPECT_EQ(Mem.User, 0);
  }
}

TEST_F(PassTest, TheMasterLogonNeedsThePasswordTheAdministratorSet) {
  company();
  setMasterPassword("Master9");
  // The mixed capitals show that the case of this name does not matter.
  script(text("qUELmIR"));
  script({key::Enter});
  script(text("master9"));
  script({key::Enter});
  EXPECT_EQ(logOn({}), std::nullopt);
  EXPECT_EQ(Mem.User, -1);
  // No access record was granted to anyone, so level 200 passes on the user number -1 alone.
  EXPECT_EQ(CHKPASS_(200), 1);
}

TEST_F(PassTest, APasswordInTheClearCountsOnlyWhileThereIsNoHashAndIsThenReplaced) {
  struct Case {
    const char* what;
    const char* clear;
    const char* hash;     // nullptr: none
    const char* typed;
    bool logsOn;
    bool wrongFirst = false;   // a wrong try before (two tries allowed)
  };
  // The clear password is stored as given, here in small letters, and still matches OLDPW. The two
  // length cases guard against comparing only the first 8 characters: ABCDEFGHIJ must not pass for
  // ABCDEFGH, nor LONGPASS for LONGPASSWORD12.
  const Case cases[] = {
      {"clear, no hash", "oldpw", nullptr, "OLDPW", true},
      {"clear, no hash, after a wrong try", "oldpw", nullptr, "OLDPW", true, true},
      {"clear, compared whole: longer typed", "ABCDEFGH", nullptr, "ABCDEFGHIJ", false},
      {"clear beside a hash: the clear one is refused", "OLDPW", "NEWPW", "OLDPW", false},
      {"clear beside a hash: the hash counts", "OLDPW", "NEWPW", "NEWPW", true},
      {"hash, compared whole: its first 8 characters", nullptr, "LONGPASSWORD12", "LONGPASS", false},
      {"hash, compared whole", nullptr, "LONGPASSWORD12", "LONGPASSWORD12", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetGlobals();
    Mem.Security = 1;
    createLogonFiles();
    addUser(5, "Cy", "Clear", c.clear ? c.clear : "", c.clear ? Password::Clear : Password::None);
    // Added after the user, so a record can hold a clear password and a hash at the same time.
    if (c.hash) setHash(5, c.hash);
    // The wrong try uses up one of two, so the right password comes on the last try allowed;
    // otherwise a single failure ends the program.
    Mem.LogonTries = c.wrongFirst ? 2 : 1;
    script(text("Cy Clear"));
    script({key::Enter});
    if (c.wrongFirst) script({'X', key::Enter});
    script(text(c.typed));
    script({key::Enter});
    // Only a refusal shows a message that waits for a key. After a logon the k would be left over
    // and fail logOn's check.
    if (!c.logsOn) script({'k'});
    EXPECT_EQ(logOn({}), c.logsOn ? std::nullopt : std::optional<int>(1));
    EXPECT_EQ(Mem.User, c.logsOn ? 5 : 0);
    const StoredUser after = storedUser(5);
    // The clear password is exchanged for a hash only when it was the one that logged the user on.
    // In all other cases the field stays as it was, even when the hash beside it was accepted:
    // OLDPW is still there after a logon with NEWPW.
    if (c.logsOn && !c.hash) {
      EXPECT_EQ(after.password, "") << "the clear password is gone";
      EXPECT_TRUE(rt::passwordMatches(c.typed, after.hash)) << after.hash;
    } else {
      EXPECT_EQ(after.password, c.clear ? c.clear : "");
    }
    testdefs::removeCompanyFiles(".");
  }
}

TEST_F(PassTest, PasswordKeysBackspaceBlanksTheLimitAndHelp) {
  company();
  addUser(3, "Ed", "Keys", "AB");
  addUser(4, "Long", "Word", std::string(32, 'Q'));
  // Uses the real help file, so the text looked for below is that of the help topic itself.
  rt::setHelpFile(std::string(ZEPH_SOURCE_DIR) + "/help/HELP.HLP");
  // Backspace on nothing, a blank that cannot be typed, a character taken back,
  // F1 (help, closed by a key), then the 33rd character of a long one is dropped.
  script(text("Ed Keys"));
  // What remains is ab, which matches AB. Had the blank been taken, the password would be "a b"
  // and the logon would fail. The 0 copies the screen while the help is open, and Esc closes the
  // help and not the password field.
  script({key::Enter, key::Backspace, 'a', ' ', 'x', key::Backspace, key::F(1), 0, key::Esc, 'b', key::Enter});
  EXPECT_EQ(logOn({}), std::nullopt);
  EXPECT_EQ(Mem.User, 3);
  EXPECT_TRUE(shown("Each character shows as a dot")) << "the help topic of the password";
  resetGlobals();
  // The files stay from the first logon; only the globals were reset, so security has to be
  // switched on again.
  Mem.Security = 1;
  script(text("Long Word"));
  script({key::Enter});
  // The stored password is 32 times Q. The logon succeeds only if the 33rd q is ignored, not added
  // and not counted as an error.
  script(text(std::string(33, 'q')));
  script({key::Enter});
  EXPECT_EQ(logOn({}), std::nullopt);
  EXPECT_EQ(Mem.User, 4);
}

TEST_F(PassTest, LeavingTheWindowEndsTheProgramWithExitCode0) {
  struct Case {
    const char* what;
    std::vector<int> keys;
  };
  // Leaving is not a failure: the exit code is 0, not 1, and no message follows, so no script ends
  // with a key to close one.
  const std::vector<Case> cases = {
      {"RejectKey on the name", {'A', RejectKey}},
      {"Esc on the untouched name: back to the leaving point", {key::Esc}},
      {"RejectKey while the password is typed", {'A', 'n', 'n', ' ', 'S', 'm', 'i', 't', 'h', key::Enter, 'x', RejectKey}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetGlobals();
    company();
    script(c.keys);
    EXPECT_EQ(logOn({}), 0);
    EXPECT_EQ(Mem.User, 0);
    testdefs::removeCompanyFiles(".");
  }
}

TEST_F(PassTest, AMissingUserOrAccessFileRefusesTheLogonAndIsNotCreated) {
  Mem.Security = 1;
  // Both files are missing here, but the message names User_, which shows that it is looked for
  // first.
  keys({0, 'k'});
  EXPECT_EQ(runExpectingEnd([] { PASS_(1); }), 1);
  EXPECT_TRUE(shown("User_ File not found!  Exiting to DOS..."));
  EXPECT_FALSE(rt::fileStored(data::userDef()));
  // Creates an empty USER_, so that the second run gets as far as the missing ACCESS_.
  withFile(data::userDef(), [](rt::RecordFile&, rt::Record&) {});
  keys({0, 'k'});
  EXPECT_EQ(runExpectingEnd([] { PASS_(1); }), 1);
  EXPECT_TRUE(shown("Access_ File not found!  Exiting to DOS..."));
  EXPECT_FALSE(rt::fileStored(data::accessDef()));
  EXPECT_EQ(Mem.User, 0);
}

TEST_F(PassTest, APassOnKeyIsDrawnOneAtATimeAndLogsOnOnce) {
  company();
  // Stands in for a logon: a drawn key is stored with the number in Mem.User.
  Mem.User = 7;
  const int32_t first = PASS_(2);
  // The range guarantees eight digits without leading zeros, so #P and the number together have
  // the form that the logon accepts.
  EXPECT_GE(first, 10000000);
  EXPECT_LE(first, 99999999);
  EXPECT_EQ(Mem.PassKey, first);
  const int32_t second = PASS_(2);
  // Drawing a second key deletes this run's first, so a run has at most one key stored.
  EXPECT_EQ(passKeys(), (std::vector<std::pair<int64_t, int64_t>>{{second, 7}})) << "the first one is gone";
  if (!testdefs::filesOnServer()) {   // the keys' file is its owner's alone (on the server its rights are the server's)
    struct stat st {};
    ASSERT_EQ(::stat("MENU/PASS_.DAT", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }

  // The next run, started with the key: logged on without a window, the key used up.
  Mem.User = 0;
  Mem.PassKey = 0;
  // The key goes to the next run as text. The empty script of the next line proves that no window
  // asked for anything.
  setCommandTail("#P" + std::to_string(second));
  EXPECT_EQ(logOn({}), std::nullopt);
  EXPECT_EQ(Mem.User, 7);
  EXPECT_TRUE(passKeys().empty());
  // Once more with the same key: the window asks.
  Mem.User = 0;
  // The command line still carries the used key. RejectKey is read only if the window opens, and
  // leaving it gives exit code 0.
  EXPECT_EQ(logOn({RejectKey}), 0);
  EXPECT_EQ(Mem.User, 0);

  // Job 3 takes this run's key away.
  Mem.User = 8;
  // Drawn for another user, to have a key that job 3 can take away. Job 3 also sets Mem.PassKey
  // back to 0.
  const int32_t third = PASS_(2);
  EXPECT_EQ(passKeys().size(), 1u);
  EXPECT_EQ(PASS_(3), 1);
  EXPECT_EQ(Mem.PassKey, 0);
  EXPECT_TRUE(passKeys().empty()) << third;
}

TEST_F(PassTest, AKeyThatAnotherRunHoldsIsDrawnAgainAndTheDrawsAreBounded) {
  company();
  addPassKey(11111111, 8);
  Mem.User = 7;
  // The first two draws meet the key stored for user 8 and are thrown away; the third is free and
  // is stored for user 7.
  std::vector<int64_t> draws = {11111111, 11111111, 22222222};
  // The last value is never removed from the list, so the source does not run dry and goes on
  // giving the same key. The list is held by reference, which lets the test refill it below.
  setPassKeyDraw([&](int64_t& k) {
    k = draws.front();
    if (draws.size() > 1) draws.erase(draws.begin());
    return true;
  });
  EXPECT_EQ(PASS_(2), 22222222);
  EXPECT_EQ(passKeys(), (std::vector<std::pair<int64_t, int64_t>>{{11111111, 8}, {22222222, 7}}));
  // Takes 22222222 away, so that only the other run's key is left for the next part.
  EXPECT_EQ(PASS_(3), 1);
  // Every draw clashes now. PASS_ must give up and return 0, with no key in Mem.PassKey and the
  // other run's record untouched, instead of drawing forever.
  draws = {11111111};   // nothing but clashes
  EXPECT_EQ(PASS_(2), 0);
  EXPECT_EQ(Mem.PassKey, 0);
  EXPECT_EQ(passKeys(), (std::vector<std::pair<int64_t, int64_t>>{{11111111, 8}}));
}

TEST_F(PassTest, AKeyThatLogsNobodyOnLeadsToTheWindow) {
  struct Case {
    const char* what;
    std::string tail;
    bool keyUsedUp;   // a stored key is deleted even when it logs nobody on
  };
  const Case cases[] = {
      {"7 digits", "#P1234567", false},
      {"9 digits", "#P123456789", false},
      {"below the keys' range", "#P00000042", false},
      {"letters", "#P1234567x", false},
      {"not stored", "#P99999999", false},
      {"stored for a user no longer in USER_", "#P33333333", true},
      {"stored for user 0", "#P44444444", true},
      {"stored for the master logon, which has no password", "#P55555555", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetGlobals();
    company();
    // User 99 is not among those that company() adds.
    addPassKey(33333333, 99);
    addPassKey(44444444, 0);
    addPassKey(55555555, -1);
    // Key 42 is stored and belongs to a real user, so #P00000042 fails because of its range and
    // not because it is missing.
    addPassKey(42, 7);
    setCommandTail(c.tail);
    EXPECT_EQ(logOn({RejectKey}), 0) << "the window was shown";
    EXPECT_EQ(Mem.User, 0);
    // Four keys are stored before the logon. One that is found is deleted before its user is
    // accepted or refused, which leaves three.
    EXPECT_EQ(passKeys().size(), c.keyUsedUp ? 3u : 4u);
    testdefs::removeCompanyFiles(".");
  }
}

TEST_F(PassTest, WithoutTheLogonWindowOnlyAValidKeyLogsOn) {
  company();
  // Without the window there is nowhere to type a name, so the key on the command line decides
  // alone.
  Mem.LogonScreen = 0;
  addPassKey(12345678, 8);
  setCommandTail("#P12345678");
  EXPECT_EQ(logOn({}), std::nullopt);
  EXPECT_EQ(Mem.User, 8);
  // A key already used up, one that was never stored, and none at all: each ends with the message
  // and exit code 1.
  for (const char* tail : {"#P12345678", "#P87654321", ""}) {
    Mem.User = 0;
    setCommandTail(tail);
    shots_.clear();
    EXPECT_EQ(logOn({0, 'k'}), 1) << tail;
    EXPECT_TRUE(shown("Access denied!")) << tail;
    EXPECT_EQ(Mem.User, 0);
  }
  // With pass-on keys switched off a key is not even looked at.
  Mem.LogonScreen = 1;
  Mem.PassKeyLogon = 0;
  // The same number can be stored again because the first logon deleted it. It must still be there
  // at the end.
  addPassKey(12345678, 8);
  setCommandTail("#P12345678");
  EXPECT_EQ(logOn({RejectKey}), 0);
  EXPECT_EQ(passKeys().size(), 1u);
}

// The access check reads only the user's own records, lowest level first.
TEST_F(PassTest, AccessIsTheUsersOwnLowestLevelOrItsExactRecord) {
  company();
  grant(2, 7);
  grant(2, 3);
  grant(4, 9);   // user 3 has none: positioning on 3 reaches this one
  struct Case {
    int32_t user;
    uint8_t exact;
    int32_t level;
    int32_t granted;
  };
  // Without the exact setting, user 2 passes up to level 3, the lowest of the records 3 and 7;
  // level 4 is refused although 7 is higher. With it, the level needs a record of its own: 7 and 3
  // pass, 5 does not. User 3 has no record and passes level 0 only. The master logon passes level
  // 99 in both modes.
  const Case cases[] = {
      {2, 0, 3, 1}, {2, 0, 1, 1}, {2, 0, 4, 0},   // the lowest level (3) counts
      {3, 0, 1, 0}, {3, 0, 0, 1}, {4, 0, 9, 1}, {4, 0, 10, 0},
      {2, 1, 7, 1}, {2, 1, 3, 1}, {2, 1, 5, 0}, {3, 1, 9, 0}, {2, 1, 40000, 0},
      {-1, 0, 99, 1}, {-1, 1, 99, 1},              // the master logon
  };
  // Keeps the refusals silent; a message would wait for a key, and none is scripted.
  Mem.AccessMessage = 0;
  for (const Case& c : cases) {
    Mem.User = c.user;
    Mem.AccessExact = c.exact;
    EXPECT_EQ(CHKPASS_(c.level), c.granted) << c.user << " exact " << int(c.exact) << " level " << c.level;
  }
}

TEST_F(PassTest, ARefusalSaysTheGivenMessageOrAccessDeniedOrNothing) {
  company();
  // Bob has no access record yet, so level 1 is refused in each case and only the telling differs.
  Mem.User = 8;
  struct Case {
    std::optional<std::string_view> message;
    uint8_t tell;
    const char* shows;   // nullptr: nothing shown, no key taken
  };
  const Case cases[] = {
      {std::nullopt, 1, "Access denied!"},
      {"You may not print", 1, "You may not print"},
      {"   ", 1, nullptr},
      {std::nullopt, 0, nullptr},
  };
  for (const Case& c : cases) {
    shots_.clear();
    Mem.AccessMessage = c.tell;
    // Keys are scripted only where a message is due. A message of blanks counts as none, so it
    // must not wait for a key.
    if (c.shows) keys({0, 'k'});
    EXPECT_EQ(CHKPASS_(1, c.message), 0);
    EXPECT_FALSE(keysLeft());
    if (c.shows) {
      EXPECT_TRUE(shown(c.shows)) << c.shows;
    }
  }
  // Without a reader of the access records every check that needs one refuses.
  zeph::setAccessRecords({});
  // The record is granted while no reader is set, so the first refusal below comes from the
  // missing reader and not from a missing record. The same call passes once the reader is back.
  grant(8, 1);
  Mem.AccessMessage = 0;
  EXPECT_EQ(CHKPASS_(1), 0);
  zeph::installAccessRecords();
  EXPECT_EQ(CHKPASS_(1), 1);
}

}  // namespace
