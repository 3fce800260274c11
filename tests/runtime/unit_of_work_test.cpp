// Units of work in one process: what a commit writes, holds, abandoning, a step
// that fails, a write that fails half-way (a duplicate key, a record gone, the
// disk full at any write), all leaving every file as it was or fully written.
#include "runtime/unit_of_work.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "fault_vfs.h"
#include "unit_fixture.h"

namespace {

using namespace unittest;
using rt::errorCode;

// Asks the database file itself, so no RecordFile of the test moves its current record or changes
// its hold. A code that is not on file gives an empty answer, which atoll turns into 0.
int64_t recnoOf(const UnitDirs& d, int file, const std::string& code) {
  const std::string t = unitDef(file).name;
  return std::atoll(sql(d.file(file), "SELECT RECNO FROM " + t + " WHERE CODE = '" + code + "'").c_str());
}

// Another station's hold on record `recno`: 0, or the error (43 when it is held).
int holdElsewhere(int file, int64_t recno) {
  Part p(unitDef(file));
  rt::RecordFile other(unitDef(file), p);
  other.open(rt::OpenMode::Shared);
  // -1 keeps a failed open apart from the answer of the get; no caller expects it, so the check
  // that asked fails.
  if (errorCode()) return -1;
  // The hold is asked for before the get because it applies to the record that get reads; the
  // error of the get is then the answer.
  other.hold();
  other.get(recno);
  return errorCode();
}

TEST(UnitOfWork, CommitWritesEveryStepOnceAndLeavesTheFilesOwnHolds) {
  UnitDirs d;
  Files f;
  ASSERT_TRUE(f.open());
  rt::UnitOfWork unit;
  ASSERT_TRUE(stageTestUnit(f, unit)) << rt::errorText();
  // The four steps show in the checks after the commit: A3 written, B1 rewritten, G2 deleted, G3
  // renamed.
  EXPECT_EQ(unit.size(), 4u);
  EXPECT_EQ(d.dump(), d.before()) << "staging writes nothing";
  // These numbers have to be taken before the commit: afterwards G2 is gone and recnoOf would give
  // 0 for it.
  const int64_t g2 = recnoOf(d, 2, "G2"), g3 = recnoOf(d, 2, "G3"), b1 = recnoOf(d, 1, "B1");

  unit.commit();
  ASSERT_EQ(errorCode(), 0) << rt::errorText();
  EXPECT_EQ(unit.size(), 0u);
  EXPECT_EQ(d.written(), "ABG");
  EXPECT_EQ(sql(d.file(0), "SELECT CODE, NAME, QTY, PRICE FROM ALPHA WHERE CODE = 'A3'"),
            "A3|third alpha|3|300\n");
  EXPECT_EQ(sql(d.file(1), "SELECT CODE, NAME, QTY, PRICE FROM BETA ORDER BY RECNO"),
            "B1|first beta|7|275\nB2|second beta|20|500\n");
  EXPECT_EQ(sql(d.file(2), "SELECT CODE, NAME FROM GAMMA ORDER BY RECNO"),
            "G1|first gamma\nG3|third gamma, renamed\n");
  EXPECT_EQ(f.alpha.records(), 3);
  EXPECT_EQ(f.gamma.records(), 2);
  EXPECT_EQ(d.units(), 0) << "a finished unit leaves nothing in the journal";

  // The current records are the ones written; reads see the new records.
  EXPECT_EQ(f.alpha.pointer(), recnoOf(d, 0, "A3"));
  EXPECT_EQ(f.gamma.pointer(), g3);
  // Reading by code from the start, the first next gives G1 and the second G3, since G2 no longer
  // stands between them.
  f.gamma.set(testdefs::CodeKey);
  f.gamma.next();
  f.gamma.next();
  EXPECT_EQ(f.g.NAME.clip(), "third gamma, renamed");

  // The files' own HOLDs stay (B1, G3); G2, held only for the unit, is free.
  EXPECT_EQ(f.beta.held(), b1);
  EXPECT_EQ(f.gamma.held(), g3);
  EXPECT_EQ(holdElsewhere(1, b1), rt::RecordHeld);
  EXPECT_EQ(holdElsewhere(2, g3), rt::RecordHeld);
  EXPECT_EQ(holdElsewhere(2, g2), rt::RecordNotFound) << "deleted, and not held";
  // Once BETA lets go, the same probe changes from RecordHeld to 0, so the refusal above came from
  // BETA's own hold and not from one the unit left behind.
  f.beta.release();
  EXPECT_EQ(holdElsewhere(1, b1), 0);
}

TEST(UnitOfWork, AbandonWritesNothingAndReleasesOnlyTheUnitsHolds) {
  UnitDirs d;
  Files f;
  ASSERT_TRUE(f.open());
  const int64_t g2 = recnoOf(d, 2, "G2"), g3 = recnoOf(d, 2, "G3");
  {
    rt::UnitOfWork unit;
    ASSERT_TRUE(stageTestUnit(f, unit));
    EXPECT_EQ(holdElsewhere(2, g2), rt::RecordHeld) << "the unit holds G2 though GAMMA holds G3 now";
    unit.abandon();
    EXPECT_EQ(unit.size(), 0u);
    EXPECT_EQ(holdElsewhere(2, g2), 0);
    EXPECT_EQ(holdElsewhere(2, g3), rt::RecordHeld) << "GAMMA's own HOLD";
    unit.commit();
    EXPECT_EQ(errorCode(), 0) << "an empty unit commits nothing";
  }
  {
    rt::UnitOfWork unit;   // the destructor abandons
    // Staging again on the same files also shows that the abandoned unit left nothing that stops a
    // new one.
    ASSERT_TRUE(stageTestUnit(f, unit));
  }
  // Asked only after the block has closed, because here it is the destructor that lets G2 go.
  EXPECT_EQ(holdElsewhere(2, g2), 0);
  EXPECT_EQ(d.dump(), d.before());
  EXPECT_EQ(d.units(), 0);
}

TEST(UnitOfWork, AFailedStepSpoilsTheUnitSoThatItsCommitWritesNothing) {
  struct Case {
    const char* what;
    // Runs after the four steps of the test unit were staged without error, so the commit has good
    // steps that it must refuse to write as well.
    std::function<void(Files&, rt::UnitOfWork&)> failingStep;
    int expected;
  };
  const Case cases[] = {
      {"a rewrite without a current record",
       [](Files& f, rt::UnitOfWork& u) { f.gamma.forgetCurrent(); u.put(f.gamma); }, rt::RecordNotAvailable},
      {"a rewrite of a record another station holds",
       [](Files& f, rt::UnitOfWork& u) {
         Part p(unitDef(1));
         rt::RecordFile other(unitDef(1), p);
         other.open(rt::OpenMode::Shared);
         // The other station takes its hold on B2 first, and BETA then finds B2 without asking for
         // one, so the put is the call that meets the hold. `other` lives until the lambda
         // returns, which keeps the record held throughout the put.
         Files::find(other, p, "B2", true);
         Files::find(f.beta, f.b, "B2");
         u.put(f.beta);
       },
       rt::RecordHeld},
      {"a delete on a closed file",
       [](Files& f, rt::UnitOfWork& u) { f.gamma.close(); u.remove(f.gamma); }, rt::FileNotOpen},
      {"a rewrite of a record the unit deletes",
       [](Files& f, rt::UnitOfWork& u) {
         // The order matters: a put after a remove of the same record is an error, while a remove
         // after a put simply replaces it, as ALaterStepOnTheSameRecordReplacesTheEarlierOne
         // shows.
         Files::find(f.gamma, f.g, "G1");
         u.remove(f.gamma);
         u.put(f.gamma);
       },
       rt::RecordNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnitDirs d;
    Files f;
    ASSERT_TRUE(f.open());
    rt::UnitOfWork unit;
    ASSERT_TRUE(stageTestUnit(f, unit));
    c.failingStep(f, unit);
    EXPECT_EQ(errorCode(), c.expected) << rt::errorText();
    EXPECT_TRUE(unit.spoiled());
    f.a.clear();   // a later step that succeeds does not mend it
    f.a.CODE = "A9";
    f.a.PRICE = 9.00;
    unit.add(f.alpha);
    EXPECT_EQ(errorCode(), 0);
    unit.commit();
    // The add above set the error code to 0, so the commit must report the failure the unit itself
    // remembered, not the last error of the run time.
    EXPECT_EQ(errorCode(), c.expected);
    EXPECT_NE(rt::errorText().find("not written"), std::string::npos) << rt::errorText();
    EXPECT_EQ(d.dump(), d.before());
    EXPECT_EQ(holdElsewhere(2, recnoOf(d, 2, "G2")), 0) << "the unit's holds are released";
  }
}

TEST(UnitOfWork, AWriteThatFailsHalfWayLeavesEveryFileAsItWas) {
  struct Case {
    const char* what;
    // The code the staged rewrite gives to G3: "G1" collides with a record on file, "G3" leaves
    // the code as it is.
    std::string g3Code;
    std::function<void(UnitDirs&)> meanwhile;   // after staging, before the commit
    int expected;
  };
  const Case cases[] = {
      {"the last write takes a unique key already on file", "G1", nullptr, rt::DuplicateKey},
      {"a record to rewrite was deleted by another program", "G3",
       [](UnitDirs& d) { sql(d.file(1), "DELETE FROM BETA WHERE CODE = 'B1'"); }, rt::RecordNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnitDirs d;
    Files f;
    ASSERT_TRUE(f.open());
    rt::UnitOfWork unit;
    // Staging succeeds even with the duplicate code; the clash comes to light only when the commit
    // writes.
    ASSERT_TRUE(stageTestUnit(f, unit, c.g3Code));
    if (c.meanwhile) c.meanwhile(d);
    // Taken after `meanwhile`, so that the other program's delete of B1 counts as part of the
    // state to be kept; d.before() would still have B1.
    const std::string before = d.dump();
    unit.commit();
    EXPECT_EQ(errorCode(), c.expected) << rt::errorText();
    EXPECT_EQ(d.dump(), before);
    EXPECT_EQ(d.units(), 0);
    // Nothing is left behind: the next unit on the same files goes through.
    rt::UnitOfWork next;
    Files::find(f.gamma, f.g, "G1", true);
    f.g.NAME = "first gamma, again";
    next.put(f.gamma);
    next.commit();
    EXPECT_EQ(errorCode(), 0) << rt::errorText();
  }
}

TEST(UnitOfWork, ALaterStepOnTheSameRecordReplacesTheEarlierOne) {
  UnitDirs d;
  Files f;
  ASSERT_TRUE(f.open());
  rt::UnitOfWork unit;
  Files::find(f.beta, f.b, "B1", true);
  f.b.QTY = 1;
  unit.put(f.beta);
  f.b.QTY = 2;
  unit.put(f.beta);
  Files::find(f.gamma, f.g, "G1", true);
  f.g.NAME = "renamed first";
  unit.put(f.gamma);
  unit.remove(f.gamma);
  // Four calls on two records leave two steps: B1 with QTY 2, and the delete of G1 in place of its
  // rename.
  EXPECT_EQ(unit.size(), 2u);
  unit.commit();
  ASSERT_EQ(errorCode(), 0) << rt::errorText();
  EXPECT_EQ(sql(d.file(1), "SELECT QTY FROM BETA WHERE CODE = 'B1'"), "2\n");
  EXPECT_EQ(sql(d.file(2), "SELECT CODE FROM GAMMA ORDER BY RECNO"), "G2\nG3\n");
  EXPECT_EQ(f.gamma.pointer(), 0);
  EXPECT_EQ(f.gamma.held(), 0) << "the file's HOLD of the record deleted is dropped";
}

TEST(UnitOfWork, AFileClosedBeforeTheCommitMakesItWriteNothing) {
  UnitDirs d;
  Files f;
  ASSERT_TRUE(f.open());
  rt::UnitOfWork unit;
  ASSERT_TRUE(stageTestUnit(f, unit));
  // BETA is open again when the commit runs, so it is not enough for the unit to ask whether the
  // file is open: steps staged before a close are not valid for the file opened after it.
  f.beta.close();
  f.beta.open(rt::OpenMode::Shared);
  unit.commit();
  EXPECT_EQ(errorCode(), rt::FileNotOpen);
  EXPECT_NE(rt::errorText().find("BETA"), std::string::npos) << rt::errorText();
  EXPECT_EQ(d.dump(), d.before());
}

// The disk fills up at one write of the commit, for every write it makes: the
// commit then fails with the files as they were, or succeeds with all of them
// written; a fresh open afterwards changes nothing and leaves no unit behind.
TEST(UnitOfWork, ADiskFullAtAnyWriteOfTheCommitLeavesAllOrNone) {
  struct Case {
    const char* what;
    bool (*stage)(Files&, rt::UnitOfWork&);
  };
  const Case cases[] = {
      {"the test unit", [](Files& f, rt::UnitOfWork& u) { return stageTestUnit(f, u); }},
      {"an add taking the number of a record the unit deletes", stageReuseUnit},
  };
  faultvfs::install();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnitDirs d;
    std::string after;
    {
      Files f;
      ASSERT_TRUE(f.open());
      rt::UnitOfWork unit;
      ASSERT_TRUE(c.stage(f, unit));
      // A run without a fault gives the state that every successful commit of the sweep must
      // reach.
      unit.commit();
      ASSERT_EQ(errorCode(), 0);
      after = d.dump(4);
    }
    int failedCommits = 0, points = 0;
    bool finished = false;
    for (long n = 1; n < 1000; ++n) {
      SCOPED_TRACE("disk full at write " + std::to_string(n));
      d.fresh();
      int code = 0;
      std::string text;
      {
        Files f;
        ASSERT_TRUE(f.open());
        rt::UnitOfWork unit;
        ASSERT_TRUE(c.stage(f, unit));
        // Armed only after staging, so that n counts the writes of the commit alone, and disarmed
        // before the files close.
        faultvfs::arm(faultvfs::Action::Fail, n);
        unit.commit();
        faultvfs::disarm();
        // Code and text are copied at once, before later calls on files can replace them.
        code = errorCode();
        text = rt::errorText();
      }
      // The fault did not fire, so n is past the last write: if a commit made 30 writes, n = 31
      // would end the sweep with points 1 to 30 tried.
      if (!faultvfs::fired()) {
        EXPECT_EQ(code, 0);
        finished = true;
        break;
      }
      ++points;
      if (code != 0) {
        ++failedCommits;
        EXPECT_EQ(code, rt::StorageError) << text;
        EXPECT_TRUE(text.rfind("DISK FULL: ", 0) == 0 || text.rfind("DISK ERROR: ", 0) == 0)
            << "the reason first: " << text;
        EXPECT_EQ(text.find("left to recovery"), std::string::npos) << text;
        // A fault that fired need not fail the commit. Code 0 demands the full new state, any
        // other code the old one, and nothing in between passes.
        EXPECT_EQ(d.dump(4), d.beforeAll()) << text;
      } else {
        EXPECT_EQ(d.dump(4), after);
      }
      Files reopened;
      ASSERT_TRUE(reopened.open());
      EXPECT_EQ(d.dump(4), code ? d.beforeAll() : after) << "a fresh open keeps what the commit said";
      EXPECT_EQ(d.units(), 0);
      EXPECT_TRUE(d.sound());
      // HasFailure covers the whole test, so one bad point ends the sweep instead of repeating its
      // report for every later n.
      if (HasFailure()) break;
    }
    std::printf("%s: disk-full points tried: %d (commit failed at %d)\n", c.what, points, failedCommits);
    // `finished` stays false if the fault still fired at n = 999; a sweep cut short by a failure
    // is not reported a second time.
    EXPECT_TRUE(finished || HasFailure()) << "the commit makes more writes than the sweep tries";
    EXPECT_GT(failedCommits, 10) << "the sweep must reach the writes of the commit";
  }
}

}  // namespace
