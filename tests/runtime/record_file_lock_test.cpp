// The whole-file lock between stations (processes), the range delete and
// station slots.
#include <gtest/gtest.h>

#include <vector>

#include "record_file_fixture.h"
#include "runtime/station_slot.h"
#include "support/station_process.h"

namespace {

using rt::errorCode;
using namespace testdefs;
using testsupport::Channel;
using testsupport::Station;

// A station that opens the test file shared, locks it whole, says 'l' ('e' when
// it could not), and on 'u' unlocks it, says 'u' and waits for the word to end.
int lockAndWait(Channel& ch) {
  PartsRecord buf;
  rt::RecordFile f(partsDef(), buf);
  f.open(rt::OpenMode::Shared);
  f.lock(1);
  ch.say(errorCode() == 0 && f.locked() ? 'l' : 'e');
  if (ch.hear() == 'u') {
    f.unlock();
    ch.say('u');
    ch.hear();
  }
  f.close();
  return 0;
}

// A station that tries one write and says its error code as a letter: '0' for
// none, 'L' for 32 (file locked), 'H' for 43, '?' for anything else.
char codeLetter(int code) {
  return code == 0 ? '0' : code == rt::FileLocked ? 'L' : code == rt::RecordHeld ? 'H' : '?';
}

class FileLockTest : public RecordFileTest {
 protected:
  void SetUp() override {
    RecordFileTest::SetUp();
    addPart("A", "first");
    addPart("B", "second");
    file.close();
  }
};

TEST_F(FileLockTest, AnotherStationsLockKeepsEveryWriteOutUntilItUnlocks) {
  Station locker(lockAndWait);
  ASSERT_EQ(locker.hear(), 'l');
  file.open(rt::OpenMode::Shared);
  ASSERT_EQ(errorCode(), 0);

  file.lock(0.05);
  EXPECT_EQ(errorCode(), rt::FileLocked);
  EXPECT_FALSE(file.locked());
  // Reads go on; writes of every kind are refused and change nothing.
  PAR.CODE = "A";
  file.get(CodeKey);
  ASSERT_EQ(errorCode(), 0);
  PAR.QTY = 9;
  file.put();
  EXPECT_EQ(errorCode(), rt::FileLocked);
  file.remove();
  EXPECT_EQ(errorCode(), rt::FileLocked);
  PAR.CODE = "C";
  file.add();
  EXPECT_EQ(errorCode(), rt::FileLocked);
  EXPECT_EQ(file.records(), 2);
  PAR.NAME = "first";
  EXPECT_EQ(file.removeMatching(NameKey, 1), 0);
  EXPECT_EQ(errorCode(), rt::FileLocked);
  file.begin();
  EXPECT_EQ(errorCode(), rt::FileLocked);
  EXPECT_EQ(foreignQuery("SELECT CODE, QTY FROM PARTS ORDER BY CODE"), "A|0\nB|0\n");

  locker.say('u');
  ASSERT_EQ(locker.hear(), 'u');
  file.lock(1);
  EXPECT_EQ(errorCode(), 0);
  EXPECT_TRUE(file.locked());
  // This station's own writes go on under its lock.
  PAR.CODE = "A";
  file.get(CodeKey);
  PAR.QTY = 9;
  file.put();
  EXPECT_EQ(errorCode(), 0);
  file.unlock();
  EXPECT_FALSE(file.locked());
  locker.say('x');
  EXPECT_EQ(locker.join(), 0);
}

TEST_F(FileLockTest, WritesOfAStationThatLockedTheFileAreRefusedToOthers) {
  file.open(rt::OpenMode::Shared);
  file.lock(0);
  ASSERT_EQ(errorCode(), 0);
  Station writer([](Channel& ch) {
    PartsRecord buf;
    rt::RecordFile f(partsDef(), buf);
    f.open(rt::OpenMode::Shared);
    buf.clear();
    buf.CODE = "Z";
    f.add();
    ch.say(codeLetter(errorCode()));
    f.lock(0.05);
    ch.say(codeLetter(errorCode()));
    ch.hear();
    f.add();   // after the test's unlock
    ch.say(codeLetter(errorCode()));
    f.close();
    return 0;
  });
  EXPECT_EQ(writer.hear(), 'L');
  EXPECT_EQ(writer.hear(), 'L');
  file.unlock();
  writer.say('g');
  EXPECT_EQ(writer.hear(), '0');
  EXPECT_EQ(writer.join(), 0);
  EXPECT_EQ(file.records(), 3);
}

TEST_F(FileLockTest, ALockWaitsForItsHolderAndVanishesWithAKilledStation) {
  {
    // The holder lets go while we wait: the wait ends with the lock.
    Station locker(lockAndWait);
    ASSERT_EQ(locker.hear(), 'l');
    file.open(rt::OpenMode::Shared);
    locker.say('u');
    file.lock(5);
    EXPECT_EQ(errorCode(), 0);
    file.unlock();
    file.close();
    locker.say('x');
    EXPECT_EQ(locker.join(), 0);
  }
  Station killed(lockAndWait);
  ASSERT_EQ(killed.hear(), 'l');
  file.open(rt::OpenMode::Shared);
  file.lock(0);
  EXPECT_EQ(errorCode(), rt::FileLocked);
  killed.kill9();
  settleAfterKill();
  file.lock(0);
  EXPECT_EQ(errorCode(), 0);
}

class RangeDeleteTest : public RecordFileTest {};

TEST_F(RangeDeleteTest, DeletesExactlyTheRangeInStepsWithItsCount) {
  struct Case { int dropped; int kept; };
  // Fewer than a step, exactly one step, several steps with a partial last one.
  const Case cases[] = {{3, 2}, {rt::Storage::kRemoveStep, 1}, {2 * rt::Storage::kRemoveStep + 500, 3}};
  for (const Case& c : cases) {
    file.close();
    file.create();
    file.begin();
    const int every = c.dropped / c.kept + 1;   // the kept records lie among the dropped ones
    int kept = 0;
    for (int i = 0; i < c.dropped + c.kept; ++i) {
      const bool keep = kept < c.kept && i % every == 0;
      kept += keep;
      addPart("P" + std::to_string(i), keep ? "keep" : "drop", i % 7);
    }
    file.commit();
    ASSERT_EQ(kept, c.kept);
    std::vector<int64_t> steps;
    PAR.clear();
    PAR.NAME = "drop";
    const int64_t removed = file.removeMatching(NameKey, 1, [&](int64_t n) { steps.push_back(n); });
    EXPECT_EQ(errorCode(), 0) << rt::errorText();
    EXPECT_EQ(removed, c.dropped);
    EXPECT_EQ(file.records(), kept);
    EXPECT_EQ(file.pointer(), 0);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), c.dropped);
    EXPECT_EQ(static_cast<int>(steps.size()),
              (c.dropped + rt::Storage::kRemoveStep - 1) / rt::Storage::kRemoveStep);
    file.set(NameKey);
    for (const std::string& code : readCodes()) EXPECT_EQ(code[0], 'P');
    EXPECT_EQ(foreignQuery("SELECT count(*) FROM PARTS WHERE NAME = 'drop'"), "0\n");
  }
  // Two key fields: only the records matching both go.
  file.close();
  file.create();
  addPart("A", "same", 1);
  addPart("B", "same", 2);
  addPart("C", "same", 1);
  PAR.NAME = "same";
  PAR.QTY = 1;
  EXPECT_EQ(file.removeMatching(NameQtyKey, 2), 2);
  EXPECT_EQ(foreignQuery("SELECT CODE FROM PARTS"), "B\n");
  // Nothing in the range: nothing deleted, no error; a key with fewer fields is refused.
  PAR.NAME = "none";
  EXPECT_EQ(file.removeMatching(NameKey, 1), 0);
  EXPECT_EQ(errorCode(), 0);
  EXPECT_EQ(file.removeMatching(NameKey, 2), 0);
  EXPECT_EQ(errorCode(), rt::BadRecord);
}

TEST_F(RangeDeleteTest, ARecordHeldByAnotherStationStopsTheStepThatHasIt) {
  addPart("A", "drop");
  const int64_t heldThere = addPart("B", "drop");
  const int64_t heldHere = addPart("C", "drop");
  addPart("D", "keep");
  file.close();
  Station holder([heldThere](Channel& ch) {
    PartsRecord buf;
    rt::RecordFile f(partsDef(), buf);
    f.open(rt::OpenMode::Shared);
    f.hold();
    f.get(heldThere);
    ch.say(errorCode() == 0 ? 'h' : 'e');
    ch.hear();
    f.close();
    return 0;
  });
  ASSERT_EQ(holder.hear(), 'h');
  file.open(rt::OpenMode::Shared);
  PAR.NAME = "drop";
  EXPECT_EQ(file.removeMatching(NameKey, 1), 0);
  EXPECT_EQ(errorCode(), rt::RecordHeld);
  EXPECT_EQ(file.records(), 4);
  holder.say('x');
  EXPECT_EQ(holder.join(), 0);

  // A record this station holds itself is deleted with the rest, and its hold goes.
  file.hold();
  file.get(heldHere);
  ASSERT_EQ(file.held(), heldHere);
  PAR.NAME = "drop";
  EXPECT_EQ(file.removeMatching(NameKey, 1), 3);
  EXPECT_EQ(errorCode(), 0);
  EXPECT_EQ(file.held(), 0);
  EXPECT_EQ(foreignQuery("SELECT CODE FROM PARTS"), "D\n");
}

TEST_F(RecordFileTest, StationSlotsAreUniqueAmongLiveStationsAndFreedWithThem) {
  // Slots number one machine's stations (whose tag file is local too): they are
  // kept in the local lock files, wherever the records are.
  ZEPH_LOCAL_FILES_ONLY("station slots are in the local lock files");
  rt::StationSlot a, b;
  EXPECT_EQ(a.claim(partsDef(), 3), 1);
  EXPECT_EQ(a.claim(partsDef(), 3), 1);   // kept
  EXPECT_EQ(b.claim(partsDef(), 3), 2);
  Station other([](Channel& ch) {
    rt::StationSlot s;
    ch.say(static_cast<char>('0' + s.claim(partsDef(), 3)));
    ch.hear();
    return 0;
  });
  EXPECT_EQ(other.hear(), '3');
  rt::StationSlot c;
  EXPECT_EQ(c.claim(partsDef(), 3), 0);   // all taken
  other.kill9();
  settleAfterKill();
  EXPECT_EQ(c.claim(partsDef(), 3), 3);
  a.release();
  rt::StationSlot d;
  EXPECT_EQ(d.claim(partsDef(), 3), 1);
}

}  // namespace
