/*
 * Exercises OPEN_, CLOSE_ and G_OPENFILES on the program-wide record files, single-user and
 * multi-user, with scripted keys and a captured screen. Each open involves two marks: a
 * program-wide flag such as Mem.VendorsOpen, and a local one telling the caller whether this call
 * opened the file and so whether its CLOSE_ will close it. Tests first put a file in some state
 * (missing, stale keys, held elsewhere, already open), then call OPEN_ and check marks, buffer,
 * messages and error log. Where the program may end, the call goes through runExpectingEnd, which
 * yields the exit code, or nullopt if it carried on.
 */
#include "data/open_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "data/records.h"
#include "runtime/accept.h"
#include "runtime/errors.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "runtime/storage_place.h"
#include "services/chkerr.h"
#include "services/globals.h"
#include "support/frame_fixture.h"
#include "support/program_end.h"
#include "support/test_storage.h"

namespace {

using namespace rt::key;

// Every program-wide file, closed between tests.
rt::RecordFile* const kAllFiles[] = {&VENDORS, &ORDERAP, &PAYMENTP, &PRODUCTS, &TAXCODE,
                                     &NETCODE, &SHIP,    &INFO,     &ADS_FILE, &CONTROL,
                                     &PrnCtl_, &TagFile_, &USER_,   &ACCESS_,  &PASS_FILE};

// Points the drive root at the fixture's own directory, so the company files of a test are created
// there. The record files, their buffers and the flags are globals shared by the tests, which is
// why the files are closed after each one.
class OpenFilesTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    rt::resetInputState();
    rt::setDriveRoot(dir());
    sSingleMulti = "S";  // the tests of the multi-user path set "M" themselves
  }
  void TearDown() override {
    // Closed before the base class tears down, while the directory is still the fixture's; a file
    // left open would also be met as already open by the next test.
    for (rt::RecordFile* f : kAllFiles) f->close();
    FrameTest::TearDown();
  }
  // A VENDORS file with the given codes, written through `def` and closed.
  static void makeVendors(const rt::FileDef& def, std::initializer_list<const char*> codes) {
    // Uses a buffer of its own, so the global VEN keeps its contents. A failing ASSERT returns
    // from this helper only; the calling test runs on.
    VendorsRecord buffer;
    rt::RecordFile file(def, buffer);
    file.create();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    for (const char* code : codes) {
      buffer.clear();
      buffer.CODE = code;
      buffer.NAME = std::string("Vendor ") + code;
      file.add();
      ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
    file.close();
  }
  // The vendor layout with one key less: a file written with it has keys that
  // differ from the program's, so opening it asks for a rebuild (46).
  static rt::FileDef staleVendorsDef() {
    rt::FileDef def = data::vendorsDef();
    // Drops VENADD, the last of the three vendor keys. The record layout stays the same, so the
    // data is readable and only the keys disagree.
    def.keys.pop_back();
    return def;
  }
  // Watches the screen while the procedure waits for a key (first idle interval).
  std::string* watchScreen() {
    // Only the first capture is kept, since a captured screen is never empty: it holds at least 25
    // line ends. The returned pointer leads to a fixture member that is filled later, so it must
    // be read after the watched call.
    rt::keyboard().setIdle([this] { if (watched_.empty()) watched_ = screenNow(); }, 1);
    return &watched_;
  }
  static std::string screenNow() {
    std::string all;
    for (int r = 1; r <= 25; ++r) all += rt::screen().rowText(r) + "\n";
    return all;
  }
  std::string watched_;
};

TEST_F(OpenFilesTest, NestedOpenAndCloseKeepTheFileOpenAndPositioned) {
  makeVendors(data::vendorsDef(), {"A", "B", "C"});
  // The two locals play the marks of an outer and an inner procedure that use the same file.
  int32_t outer = 0, inner = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, outer, VEN, "VENDORS");
  ASSERT_EQ(outer, 1);
  EXPECT_EQ(Mem.VendorsOpen, 1);
  EXPECT_EQ(VEN.CODE.clip(), "");  // cleared after a fresh open
  VEN.CODE = "B";
  VENDORS.get(VEN.VEND_KEY);
  ASSERT_EQ(rt::errorCode(), 0);

  OPEN_(VENDORS, Mem.VendorsOpen, inner, VEN, "VENDORS");  // the inner procedure
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(VEN.CODE.clip(), "B");  // the buffer is the caller's as it was
  // inner is 0, so this close must leave the file and the program-wide flag alone.
  CLOSE_(VENDORS, Mem.VendorsOpen, inner);
  EXPECT_TRUE(VENDORS.isOpen());
  EXPECT_EQ(Mem.VendorsOpen, 1);

  // Reaching C shows that the position on B in VEND_KEY survived the nested open and close.
  VENDORS.next();
  EXPECT_EQ(VEN.CODE.clip(), "C");
  CLOSE_(VENDORS, Mem.VendorsOpen, outer);
  EXPECT_FALSE(VENDORS.isOpen());
  EXPECT_EQ(Mem.VendorsOpen, 0);
  EXPECT_EQ(outer, 0);
  EXPECT_EQ(rt::errorCode(), 0);
}

TEST_F(OpenFilesTest, MissingVendorsAskedYesIsCreatedEmpty) {
  std::string* seen = watchScreen();
  keys({0, Enter});
  int32_t here = 0;
  // Left in the buffer on purpose: finding it empty afterwards shows that the create path clears
  // it too.
  VEN.CODE = "junk";
  EXPECT_EQ(runExpectingEnd([&] { OPEN_(VENDORS, Mem.VendorsOpen, here, VEN, "VENDORS"); }),
            std::nullopt);
  EXPECT_NE(seen->find("VENDORS File not found!  Do you want to create it?"), std::string::npos)
      << *seen;
  EXPECT_EQ(here, 1);
  EXPECT_EQ(Mem.VendorsOpen, 1);
  EXPECT_TRUE(VENDORS.isOpen());
  EXPECT_EQ(VENDORS.records(), 0);
  EXPECT_EQ(VEN.CODE.clip(), "");
  EXPECT_TRUE(rt::fileStored(data::vendorsDef()));
}

TEST_F(OpenFilesTest, MissingVendorsAnsweredNoEndsTheProgram) {
  // The question starts on Yes, as Enter alone accepts it in the test above; Right moves to No
  // first.
  keys({Right, Enter});
  int32_t here = 0;
  EXPECT_EQ(runExpectingEnd([&] { OPEN_(VENDORS, Mem.VendorsOpen, here, VEN, "VENDORS"); }), 1);
  EXPECT_NE(row(25).find("Exiting to DOS"), std::string::npos);
  EXPECT_FALSE(rt::fileStored(data::vendorsDef()));
  EXPECT_EQ(Mem.VendorsOpen, 0);
}

TEST_F(OpenFilesTest, CreatePolicyZeroAndSilentCreateAskNothing) {
  struct Case {
    uint8_t policy, silently;
  };
  // Policy 0 creates without a question on its own; with policy 1 it is the silent argument that
  // suppresses the question.
  for (Case c : {Case{0, 0}, Case{1, 1}}) {
    Mem.CreatePolicy = c.policy;
    int32_t here = 0;
    OPEN_(TAXCODE, Mem.TaxOpen, here, TAX, "TAXCODE", c.silently);
    EXPECT_EQ(here, 1);
    EXPECT_TRUE(TAXCODE.isOpen());
    CLOSE_(TAXCODE, Mem.TaxOpen, here);
    // Removes the file just created, so that the second case meets a missing file again.
    testdefs::removeCompanyFiles(dir());
  }
  EXPECT_FALSE(keysLeft());  // no key was asked for
}

TEST_F(OpenFilesTest, CreatePolicyTwoEndsEvenForASilentCreate) {
  Mem.CreatePolicy = 2;
  std::string* seen = watchScreen();
  keys({0, 'x'});
  int32_t here = 0;
  // The last argument asks for a silent create, yet policy 2 outranks it and the program ends with
  // code 1.
  EXPECT_EQ(runExpectingEnd([&] { OPEN_(SHIP, Mem.ShipOpen, here, SHI, "SHIP", 1); }), 1);
  EXPECT_NE(seen->find("SHIP File not found!  Exiting to DOS..."), std::string::npos) << *seen;
  EXPECT_FALSE(keysLeft());
}

TEST_F(OpenFilesTest, SingleUserKeysRebuiltWithTheNameOnTheStatusLine) {
  // Added in the order B, A, so that reading A first through VNAME_KEY below proves the key's
  // order and not the order of entry.
  makeVendors(staleVendorsDef(), {"B", "A"});
  int32_t here = 0;
  VEN.CODE = "junk";
  OPEN_(VENDORS, Mem.VendorsOpen, here, VEN, "VENDORS");
  EXPECT_EQ(rt::errorCode(), 0);
  // The message was sent to the terminal while the keys were rebuilt.
  EXPECT_NE(headless().rowText(25).find("Rebuilding Key Files for VENDORS      "), std::string::npos)
      << headless().rowText(25);
  EXPECT_EQ(row(25), std::string(80, ' '));  // the status line is closed again
  EXPECT_EQ(here, 1);
  EXPECT_EQ(Mem.VendorsOpen, 1);
  EXPECT_EQ(VEN.CODE.clip(), "");
  // The rebuilt key works: the vendors come back by name.
  VENDORS.set(VEN.VNAME_KEY);
  VENDORS.next();
  EXPECT_EQ(VEN.CODE.clip(), "A");
  CLOSE_(VENDORS, Mem.VendorsOpen, here);
  // Opened directly, past OPEN_, to show that the rebuilt keys were stored in the file itself.
  VENDORS.open(rt::OpenMode::Shared);
  EXPECT_EQ(rt::errorCode(), 0);  // no rebuild asked for any more
}

TEST_F(OpenFilesTest, MultiUserRebuildNeedsExclusiveAccess) {
  makeVendors(staleVendorsDef(), {"A"});
  // Another station: a process of its own with the file open shared.
  int ready[2], release[2];
  // ready carries the child's word that it holds the file; release tells the child to let go.
  // Without the first, the parent could call OPEN_ before the file is held.
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child opens with the same short key list the file was written with, so its own open does
    // not ask for a rebuild.
    const rt::FileDef def = staleVendorsDef();
    VendorsRecord buffer;
    rt::RecordFile file(def, buffer);
    file.open(rt::OpenMode::Shared);
    const char ok = rt::errorCode() == 0 ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    char c;
    (void)!read(release[0], &c, 1);
    // _exit ends the child at once, without running the parent's test teardown or exit handlers a
    // second time.
    _exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried its open; an 'n' stops the test at the next line, as the case
  // would prove nothing.
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');

  sSingleMulti = "M";
  std::string* seen = watchScreen();
  keys({0, 'x'});
  int32_t here = 0;
  EXPECT_EQ(runExpectingEnd([&] { OPEN_(VENDORS, Mem.VendorsOpen, here, VEN, "VENDORS"); }), 1);
  EXPECT_NE(seen->find("Exclusive Access Required To Rebuild Keys For VENDORS"), std::string::npos)
      << *seen;
  EXPECT_EQ(Mem.VendorsOpen, 0);

  (void)!write(release[1], "x", 1);
  int status = 0;
  waitpid(child, &status, 0);
}

TEST_F(OpenFilesTest, MultiUserRebuildAloneAndSharedOpenAfterIt) {
  // The same stale file as above but with no other station, so the exclusive access needed for the
  // rebuild is granted.
  makeVendors(staleVendorsDef(), {"A"});
  sSingleMulti = "M";
  int32_t here = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, here, VEN, "VENDORS");
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_NE(headless().rowText(25).find("Rebuilding Key Files for VENDORS"), std::string::npos);
  EXPECT_EQ(here, 1);
  EXPECT_EQ(VENDORS.records(), 1);
  // Open shared: another station may open it too.
  VendorsRecord other;
  rt::RecordFile second(data::vendorsDef(), other);
  second.open(rt::OpenMode::Shared);
  EXPECT_EQ(rt::errorCode(), 0);
}

TEST_F(OpenFilesTest, MultiUserMissingFileIsCreatedAndOpenedShared) {
  sSingleMulti = "M";
  int32_t here = 0;
  OPEN_(NETCODE, Mem.NetOpen, here, NET, "NETCODE", 1);
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(here, 1);
  NetcodeRecord other;
  rt::RecordFile second(data::netcodeDef(), other);
  // A shared open succeeds only if OPEN_ did not keep the new file exclusive after creating it.
  second.open(rt::OpenMode::Shared);
  EXPECT_EQ(rt::errorCode(), 0);
}

TEST_F(OpenFilesTest, MissingControlCannotBeCreated) {
  keys({Enter, 0, 'x'});  // "Y" to the question, then a key on the error window
  int32_t here = 0;
  EXPECT_EQ(runExpectingEnd([&] { OPEN_(CONTROL, Mem.ControlOpen, here, CON, "CONTROL"); }), 1);
  EXPECT_EQ(textAt(18, 26, 19), "NO CREATE ATTRIBUTE");
  const auto log = readErrorLog();
  // Guards the indexing below: the log must exist and hold exactly one entry. The location is
  // padded with blanks to 15 characters.
  ASSERT_TRUE(log && log->size() == 1);
  EXPECT_EQ((*log)[0].code, 54);
  EXPECT_EQ((*log)[0].location, "OPEN_/125      ");
}

TEST_F(OpenFilesTest, SingleUserFileFoundOpenIsTakenOver) {
  makeVendors(data::vendorsDef(), {"A"});
  // Opens the file without setting Mem.VendorsOpen. In single-user mode OPEN_ then takes
  // ownership, setting both marks, so the matching CLOSE_ really closes it; the multi-user case
  // further down leaves the local mark at 0.
  VENDORS.open(rt::OpenMode::Exclusive);
  int32_t here = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, here, VEN, "VENDORS");
  EXPECT_EQ(here, 1);
  EXPECT_EQ(Mem.VendorsOpen, 1);
  CLOSE_(VENDORS, Mem.VendorsOpen, here);
  EXPECT_FALSE(VENDORS.isOpen());
}

TEST_F(OpenFilesTest, AnotherStationHoldingTheFileEndsThroughTheCheck) {
  makeVendors(data::vendorsDef(), {"A"});
  VendorsRecord other;
  rt::RecordFile station(data::vendorsDef(), other);
  // A second RecordFile on the same path stands for the other station. The open fails here with
  // the file present, so the logged location differs from the one for a failed create.
  station.open(rt::OpenMode::Exclusive);
  ASSERT_EQ(rt::errorCode(), 0);
  keys({0, 'x'});  // a key once the error window is up
  int32_t here = 0;
  EXPECT_EQ(runExpectingEnd([&] { OPEN_(VENDORS, Mem.VendorsOpen, here, VEN, "VENDORS"); }), 1);
  const auto log = readErrorLog();
  ASSERT_TRUE(log && log->size() == 1);
  EXPECT_EQ((*log)[0].location, "OPEN_/135      ");
}

TEST_F(OpenFilesTest, MultiUserFileOpenedImplicitlyIsTakenOverOnItsRecord) {
  makeVendors(data::vendorsDef(), {"A", "B", "C"});
  sSingleMulti = "M";
  VENDORS.open(rt::OpenMode::Shared);  // open behind the flag's back
  VEN.CODE = "B";
  VENDORS.get(VEN.VEND_KEY);
  ASSERT_EQ(rt::errorCode(), 0);
  const int64_t onB = VENDORS.pointer();
  // An unsaved change in the buffer, which the recovery overwrites when it reads the record again.
  VEN.CODE = "changed";
  std::string* seen = watchScreen();
  keys({0, 'x'});
  // Starts at 7 so that the 0 expected below must have been set by OPEN_ and not merely left over.
  int32_t here = 7;
  OPEN_(VENDORS, Mem.VendorsOpen, here, VEN, "VENDORS");
  EXPECT_NE(seen->find("VENDORS      File Opened Implicitly.  Attempting To Recover..."),
            std::string::npos)
      << *seen;
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(here, 0);  // not opened by this call: its caller will not close it
  EXPECT_EQ(Mem.VendorsOpen, 1);
  EXPECT_EQ(VENDORS.pointer(), onB);
  EXPECT_EQ(VEN.CODE.clip(), "B");  // the record read again
  VENDORS.next();
  EXPECT_EQ(VEN.CODE.clip(), "C");
}

TEST_F(OpenFilesTest, CloseWithoutOpenedHereDoesNothing) {
  makeVendors(data::vendorsDef(), {"A"});
  int32_t here = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, here, VEN, "VENDORS");
  // A mark of 0 stands for a procedure that did not open the file, so its close has no effect
  // although the file is open.
  int32_t notMine = 0;
  CLOSE_(VENDORS, Mem.VendorsOpen, notMine);
  EXPECT_TRUE(VENDORS.isOpen());
  CLOSE_(VENDORS, Mem.VendorsOpen, here);
  CLOSE_(VENDORS, Mem.VendorsOpen, here);  // a second close of the same flag: nothing
  EXPECT_FALSE(VENDORS.isOpen());
}

TEST_F(OpenFilesTest, StartUpPassChecksCreatesAndClosesEveryFile) {
  // The two files the program may not create exist already.
  for (const rt::FileDef* def : {&data::infoDef(), &data::controlDef()}) {
    // A copy with creatable switched on, since the real definitions of INFO and CONTROL refuse
    // create(). The shared definitions stay unchanged.
    rt::FileDef creatable = *def;
    creatable.creatable = true;
    rt::Record buffer(creatable);
    rt::RecordFile file(creatable, buffer);
    file.create();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    file.close();
  }
  // A file some procedure has open already stays open.
  Mem.CreatePolicy = 0;
  // Policy 0 lets VENDORS be created without a question; policy 1 is set afterwards for the pass
  // itself.
  int32_t vendorsHere = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, vendorsHere, VEN, "VENDORS");
  Mem.CreatePolicy = 1;

  Mem.OpenAllAtStart = 1;
  G_OPENFILES();
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_NE(headless().rowText(25).find("Opening File: PAYMENTP"), std::string::npos);
  EXPECT_TRUE(VENDORS.isOpen());
  EXPECT_EQ(Mem.VendorsOpen, 1);
  // The pass left VENDORS open for its holder, so it has to be closed here before the loop expects
  // every listed file to be closed.
  CLOSE_(VENDORS, Mem.VendorsOpen, vendorsHere);
  for (rt::RecordFile* f : {&INFO, &ADS_FILE, &SHIP, &TAXCODE, &NETCODE, &PrnCtl_, &VENDORS,
                            &PRODUCTS, &CONTROL, &ORDERAP, &PAYMENTP}) {
    EXPECT_FALSE(f->isOpen()) << f->def().name;
    EXPECT_TRUE(rt::fileStored(f->def())) << f->def().name;
  }
  EXPECT_EQ(Mem.VendorsOpen + Mem.InfoOpen + Rpt.PrnCtlOpen + Mem.PaymentPOpen, 0);
  EXPECT_EQ(rt::holdWaitSeconds(), rt::kDefaultHoldWaitSeconds);
  EXPECT_FALSE(keysLeft());
}

TEST_F(OpenFilesTest, StartUpPassOffByDefaultAndRefusesAnUnknownShareMode) {
  // With OpenAllAtStart not set the pass does nothing, which shows in no company file having been
  // created.
  G_OPENFILES();
  EXPECT_FALSE(testdefs::anyCompanyFile(dir()));
  Mem.OpenAllAtStart = 1;
  // Neither "S" nor "M": the pass reports the value and ends the program with code 1.
  sSingleMulti = "X";
  std::string* seen = watchScreen();
  keys({0, 'x'});
  EXPECT_EQ(runExpectingEnd([] { G_OPENFILES(); }), 1);
  EXPECT_NE(seen->find("Invalid sSingleMulti Value: X"), std::string::npos);
}

}  // namespace
