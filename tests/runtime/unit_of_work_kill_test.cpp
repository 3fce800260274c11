// Stations killed in the middle of a unit of work over three files, at every
// point where SQLite changes a file, and the recovery that the next open runs:
// afterwards every file holds all of the unit's writes or none of them. Also
// the recovery's rules (roll forward, roll back, leave for later) and stations
// recovering at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>

#include "fault_vfs.h"
#include "runtime/station_lock.h"
#include "unit_fixture.h"

namespace {

using namespace unittest;
using rt::errorCode;

using Stage = std::function<bool(Files&, rt::UnitOfWork&)>;
bool testUnit(Files& f, rt::UnitOfWork& unit) { return stageTestUnit(f, unit); }

// A station commits a unit and is killed at point `n` of the commit: -SIGKILL,
// or 0 when the commit finished before point n.
int killCommitAt(long n, const Stage& stage = testUnit) {
  return inChild([n, &stage] {
    Files f;
    rt::UnitOfWork unit;
    if (!f.open() || !stage(f, unit)) return 2;
    faultvfs::arm(faultvfs::Action::Kill, n);
    unit.commit();
    faultvfs::disarm();
    return errorCode() == 0 ? 0 : 3;
  });
}

// The work root as the first kill point that leaves the unit in the journal with
// exactly the files `want` names written ("-": none yet, "A": ALPHA, "AB":
// ALPHA and BETA); kept for the next call.
bool killWhere(UnitDirs& d, const std::string& want) {
  if (d.freshFrom(want)) return true;
  faultvfs::install();
  for (long n = 1; n < 1000; ++n) {
    d.fresh();
    if (killCommitAt(n) != -SIGKILL) return false;
    if (d.units() == 1 && d.written() == want) {
      d.keep(want);
      return true;
    }
  }
  return false;
}

// The files as a unit leaves them.
std::string afterDump(UnitDirs& d, const Stage& stage = testUnit, int files = 3) {
  d.fresh();
  Files f;
  rt::UnitOfWork unit;
  EXPECT_TRUE(f.open() && stage(f, unit));
  unit.commit();
  EXPECT_EQ(errorCode(), 0) << rt::errorText();
  return d.dump(files);
}

// What a fresh open does: the recovery, as RecordFile::open runs it.
void openAfresh() {
  Files f;
  EXPECT_TRUE(f.open()) << rt::errorText();
}

TEST(UnitOfWorkKill, AStationKilledAtAnyPointOfTheCommitLeavesAllOrNone) {
  faultvfs::install();
  UnitDirs d;
  const std::string after = afterDump(d);
  int points = 0, none = 0, all = 0;
  bool partial = false;   // a kill left some files written, the others not
  bool finished = false;
  for (long n = 1; n < 1000; ++n) {
    SCOPED_TRACE("killed at point " + std::to_string(n));
    d.fresh();
    const int status = killCommitAt(n);
    if (status == 0) {   // the commit ended before point n: every point was tried
      finished = true;
      break;
    }
    ASSERT_EQ(status, -SIGKILL);
    ++points;
    const std::string left = d.written();
    const bool journaled = d.units() == 1;
    if (left != "-" && left != "ABG") {
      partial = true;
      EXPECT_TRUE(journaled) << "files half written with no unit in the journal: " << left;
    }
    openAfresh();
    const std::string now = d.dump();
    EXPECT_TRUE(now == d.before() || now == after) << "files as: " << d.written() << "\n" << now;
    if (journaled) {
      EXPECT_EQ(now, after) << "a unit past its commit point is completed";
    }
    (now == after ? all : none) += 1;
    EXPECT_EQ(d.units(), 0);
    EXPECT_TRUE(d.sound());
    if (HasFailure()) break;
  }
  std::printf("kill points tried: %d (after recovery %d with no write, %d with all)\n", points, none,
              all);
  EXPECT_TRUE(finished || HasFailure()) << "the commit makes more writes than the sweep tries";
  EXPECT_GT(none, 0);
  EXPECT_GT(all, 0);
  EXPECT_TRUE(partial) << "no kill point fell between the files' commits";
}

// In a file that reuses record numbers, a unit that deletes the last record and
// adds one writes one record number twice; recovery must take the two writes
// together, whatever point the station died at.
TEST(UnitOfWorkKill, AnAddTakingTheNumberOfARecordTheUnitDeletesIsKeptAllOrNone) {
  faultvfs::install();
  UnitDirs d;
  const Stage stage = stageReuseUnit;
  const std::string after = afterDump(d, stage, 4);
  ASSERT_NE(after.find("2|D3|third delta"), std::string::npos) << "D3 takes D2's number:\n" << after;
  int points = 0;
  bool finished = false;
  for (long n = 1; n < 1000; ++n) {
    SCOPED_TRACE("killed at point " + std::to_string(n));
    d.fresh();
    const int status = killCommitAt(n, stage);
    if (status == 0) {
      finished = true;
      break;
    }
    ASSERT_EQ(status, -SIGKILL);
    ++points;
    const bool journaled = d.units() == 1;
    openAfresh();
    const std::string now = d.dump(4);
    EXPECT_TRUE(now == d.beforeAll() || now == after) << now;
    if (journaled) {
      EXPECT_EQ(now, after) << "a unit past its commit point is completed";
    }
    EXPECT_EQ(d.units(), 0);
    if (HasFailure()) break;
  }
  std::printf("kill points tried, an add taking a deleted record's number: %d\n", points);
  EXPECT_TRUE(finished || HasFailure()) << "the commit makes more writes than the sweep tries";
  EXPECT_GT(points, 10);
}

TEST(UnitOfWorkKill, ARecoveryKilledAtAnyPointIsFinishedByTheNext) {
  UnitDirs d;
  const std::string after = afterDump(d);
  ASSERT_TRUE(killWhere(d, "A"));
  int points = 0;
  bool finished = false;
  for (long n = 1; n < 1000; ++n) {
    SCOPED_TRACE("recovery killed at point " + std::to_string(n));
    d.freshFrom("A");
    const int status = inChild([n] {
      faultvfs::arm(faultvfs::Action::Kill, n);
      rt::recoverUnits();
      faultvfs::disarm();
      return 0;
    });
    if (status == 0) {
      finished = true;
      break;
    }
    ASSERT_EQ(status, -SIGKILL);
    ++points;
    openAfresh();
    EXPECT_EQ(d.dump(), after);
    EXPECT_EQ(d.units(), 0);
    if (HasFailure()) break;
  }
  std::printf("recovery kill points tried: %d\n", points);
  EXPECT_TRUE(finished || HasFailure()) << "the recovery makes more writes than the sweep tries";
  EXPECT_GT(points, 3);
}

TEST(UnitOfWorkKill, StationsRecoveringAtOnceFinishTheUnitOnce) {
  UnitDirs d;
  const std::string after = afterDump(d);
  ASSERT_TRUE(killWhere(d, "AB"));
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> stations;
  for (int i = 0; i < 4; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      char c;
      if (read(go[0], &c, 1) != 1) _exit(2);
      Files f;
      _exit(f.open() ? 0 : 3);
    }
    stations.push_back(pid);
  }
  ASSERT_EQ(write(go[1], "GGGG", 4), 4);
  for (pid_t pid : stations) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  close(go[0]);
  close(go[1]);
  EXPECT_EQ(d.dump(), after);
  EXPECT_EQ(d.units(), 0);
}

// What recovery does with an unfinished unit in each situation it can meet.
TEST(UnitOfWorkKill, RecoveryRollsForwardBackOrLeavesTheUnitByWhatTheFilesHold) {
  enum Outcome { Forward, Back, Left };
  struct Case {
    const char* what;
    const char* killedWith;                     // files written when the station died
    std::function<void(UnitDirs&)> meanwhile;   // before the recovery (also applied to the expected files)
    std::function<void(UnitDirs&, rt::StationLock&)> stationAtWork;   // a live station's locks
    Outcome outcome;
    const char* said;                           // in the recovery's notes or problems
  };
  auto changeB1 = [](UnitDirs& d) {
    sql(d.file(1), "UPDATE BETA SET NAME = 'changed elsewhere' WHERE CODE = 'B1'");
  };
  const Case cases[] = {
      {"nothing in the way: rolled forward", "A", nullptr, nullptr, Forward, ""},
      {"a row the unit writes was changed by another program", "A", changeB1, nullptr, Back,
       "BETA record 1 was changed by another program"},
      {"another program added a record at the new record's number", "-",
       [](UnitDirs& d) { sql(d.file(0), "INSERT INTO ALPHA (RECNO, CODE, PRICE) VALUES (3, 'X9', 900)"); },
       nullptr, Back, "changed by another program"},
      {"another program took the new record's unique code", "-",
       [](UnitDirs& d) { sql(d.file(0), "INSERT INTO ALPHA (RECNO, CODE, PRICE) VALUES (10, 'A3', 900)"); },
       nullptr, Back, "could not be rolled forward"},
      {"the unit was marked for undoing", "AB",
       [](UnitDirs& d) { sql(d.journal(), "UPDATE UNITS SET STATE = 'UNDO'"); }, nullptr, Back,
       "rolled back"},
      {"its station is still at work", "A", nullptr,
       [](UnitDirs& d, rt::StationLock& l) {
         EXPECT_TRUE(l.open(d.journal() + ".lck") && l.tryLockRecord(1));
       },
       Left,
       "at work on it"},
      {"a station has a file open exclusively", "A", nullptr,
       [](UnitDirs& d, rt::StationLock& l) { EXPECT_TRUE(l.open(d.file(2) + ".lck") && l.lockMode(true)); },
       Left,
       "open exclusively"},
      {"a station holds a row of the unit", "A", nullptr,
       [](UnitDirs& d, rt::StationLock& l) { EXPECT_TRUE(l.open(d.file(1) + ".lck") && l.tryLockRecord(1)); },
       Left,
       "record 1 is held"},
      {"a file of the unit is missing", "A",
       [](UnitDirs& d) { std::filesystem::remove(d.file(2)); }, nullptr, Left, "GAMMA.DAT is missing"},
  };
  UnitDirs d;
  const std::string after = afterDump(d);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.fresh();
    if (c.meanwhile && c.outcome == Back) c.meanwhile(d);
    const std::string expectedBack = d.dump();
    ASSERT_TRUE(killWhere(d, c.killedWith));
    const std::string left = d.dump();
    if (c.meanwhile) c.meanwhile(d);
    rt::StationLock station;
    if (c.stationAtWork) c.stationAtWork(d, station);

    const rt::UnitRecovery r = rt::recoverUnits();
    EXPECT_EQ(r.forward, c.outcome == Forward ? 1 : 0);
    EXPECT_EQ(r.back, c.outcome == Back ? 1 : 0);
    EXPECT_EQ(r.left, c.outcome == Left ? 1 : 0);
    std::string said;
    for (const auto& lines : {r.notes, r.problems})
      for (const std::string& l : lines) said += l + "\n";
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    switch (c.outcome) {
      case Forward: EXPECT_EQ(d.dump(), after); break;
      case Back: EXPECT_EQ(d.dump(), expectedBack); break;
      case Left:
        if (!c.meanwhile) {
          EXPECT_EQ(d.dump(), left);
        }
        EXPECT_EQ(d.units(), 1);
        break;
    }
    if (c.outcome != Left) {
      EXPECT_EQ(d.units(), 0);
    }
    if (c.outcome == Left && c.stationAtWork) {
      station.close();   // the station is done: the next pass finishes the unit
      const rt::UnitRecovery again = rt::recoverUnits();
      EXPECT_EQ(again.forward, 1);
      EXPECT_EQ(d.dump(), after);
    }
    if (c.outcome == Left && !c.stationAtWork) {
      EXPECT_EQ(r.problems.size(), 1u);
      EXPECT_NE(sql(d.journal(), "SELECT PROBLEM FROM UNITS").find("missing"), std::string::npos);
    }
  }
}

}  // namespace
