// Stations as real processes: exclusive and shared opens, holds, a station
// killed while it holds a record, and writes that survive the writer's death.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "record_file_fixture.h"
#include "support/station_process.h"

namespace {

using rt::errorCode;
using namespace testdefs;
using Clock = std::chrono::steady_clock;
using testsupport::Channel;
using testsupport::Station;

// A child that opens the test file in `mode`, optionally holds record `hold`,
// says 'r' (or 'e' with the error code's failure), and waits for the word to end.
std::function<int(Channel&)> openAndWait(rt::OpenMode mode, int64_t hold = 0) {
  return [mode, hold](Channel& ch) {
    PartsRecord buf;
    rt::RecordFile f(partsDef(), buf);
    f.open(mode);
    if (errorCode() == 0 && hold) {
      f.hold();
      f.get(hold);
    }
    ch.say(errorCode() == 0 ? 'r' : 'e');
    ch.hear();
    f.close();
    return 0;
  };
}

class StationsTest : public RecordFileTest {
 protected:
  void SetUp() override {
    RecordFileTest::SetUp();
    first_ = addPart("A", "first");
    addPart("B", "second");
    file.close();
  }
  int64_t first_ = 0;
};

TEST_F(StationsTest, OpenModesExcludeEachOtherBetweenProcesses) {
  struct Case { rt::OpenMode theirs, mine; int expected; };
  const Case cases[] = {
      {rt::OpenMode::Exclusive, rt::OpenMode::Shared, rt::AccessDenied},
      {rt::OpenMode::Exclusive, rt::OpenMode::Exclusive, rt::AccessDenied},
      {rt::OpenMode::Shared, rt::OpenMode::Exclusive, rt::AccessDenied},
      {rt::OpenMode::Shared, rt::OpenMode::Shared, 0},
  };
  for (const Case& c : cases) {
    Station other(openAndWait(c.theirs));
    ASSERT_EQ(other.hear(), 'r');
    file.open(c.mine);
    EXPECT_EQ(errorCode(), c.expected);
    file.close();
    other.say('x');
    EXPECT_EQ(other.join(), 0);
  }
  // A station killed while it has the file exclusively leaves it free.
  Station killed(openAndWait(rt::OpenMode::Exclusive));
  ASSERT_EQ(killed.hear(), 'r');
  file.open(rt::OpenMode::Shared);
  EXPECT_EQ(errorCode(), rt::AccessDenied);
  killed.kill9();
  settleAfterKill();
  file.open(rt::OpenMode::Exclusive);
  EXPECT_EQ(errorCode(), 0);
  file.create();
  EXPECT_EQ(errorCode(), rt::FileAlreadyOpen);
}

TEST_F(StationsTest, ARecordHeldByAnotherProcessUntilItIsKilled) {
  Station holder(openAndWait(rt::OpenMode::Shared, first_));
  ASSERT_EQ(holder.hear(), 'r');
  file.open(rt::OpenMode::Shared);
  ASSERT_EQ(errorCode(), 0);

  file.get(first_);
  EXPECT_EQ(PAR.CODE.clip(), "A");  // reading is allowed
  PAR.QTY = 9;
  file.put();
  EXPECT_EQ(errorCode(), rt::RecordHeld);
  file.remove();
  EXPECT_EQ(errorCode(), rt::RecordHeld);
  rt::setHoldWaitSeconds(0.1);  // the run time's wait, used by hold() without one
  const auto t0 = Clock::now();
  file.hold();
  file.get(first_);
  EXPECT_EQ(errorCode(), rt::RecordHeld);
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(100));
  rt::setHoldWaitSeconds(0);

  PAR.clear();
  PAR.CODE = "B";
  file.hold();
  file.get(CodeKey);  // another record is free
  EXPECT_EQ(errorCode(), 0);
  file.release();

  holder.kill9();  // the kernel drops its hold with it

  settleAfterKill();
  file.hold();
  file.get(first_);
  ASSERT_EQ(errorCode(), 0);
  PAR.QTY = 9;
  file.put();
  EXPECT_EQ(errorCode(), 0);
  file.remove();
  EXPECT_EQ(errorCode(), 0);
}

TEST_F(StationsTest, AWaitingHoldGetsTheRecordWhenItIsReleased) {
  Station holder([this](Channel& ch) {
    PartsRecord buf;
    rt::RecordFile f(partsDef(), buf);
    f.open(rt::OpenMode::Shared);
    f.hold();
    f.get(first_);
    ch.say(errorCode() == 0 ? 'r' : 'e');
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    buf.NAME = "changed while held";
    f.put();
    f.release();
    ch.hear();
    return errorCode();
  });
  ASSERT_EQ(holder.hear(), 'r');
  file.open(rt::OpenMode::Shared);
  const auto t0 = Clock::now();
  file.hold(5);
  file.set(CodeKey);
  file.next();
  const auto waited = Clock::now() - t0;
  ASSERT_EQ(errorCode(), 0);
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_LT(waited, std::chrono::seconds(4));
  EXPECT_EQ(PAR.NAME.clip(), "changed while held");  // read after the hold, not before
  EXPECT_EQ(file.held(), first_);
  holder.say('x');
  EXPECT_EQ(holder.join(), 0);
}

TEST_F(StationsTest, WritesReportedBeforeTheWriterIsKilledAreKept) {
  Station writer([](Channel& ch) {
    PartsRecord buf;
    rt::RecordFile f(partsDef(), buf);
    f.open(rt::OpenMode::Shared);
    for (int i = 0;; ++i) {
      buf.clear();
      buf.CODE = "W" + std::to_string(i);
      f.add();
      if (errorCode() != 0) return 1;
      ch.say('+');  // this add has returned
    }
  });
  int reported = 0;
  while (reported < 25 && writer.hear() == '+') ++reported;
  writer.kill9();  // mid-way through whatever it was doing
  settleAfterKill();
  ASSERT_EQ(reported, 25);

  file.open(rt::OpenMode::Shared);
  ASSERT_EQ(errorCode(), 0);
  for (int i = 0; i < reported; ++i) {
    PAR.clear();
    PAR.CODE = "W" + std::to_string(i);
    file.get(CodeKey);
    EXPECT_EQ(errorCode(), 0) << PAR.CODE.clip();
  }
  EXPECT_GE(file.records(), 2 + reported);
  file.close();
  if (!kOnServer) {
    EXPECT_EQ(foreignQuery("PRAGMA integrity_check"), "ok\n");
  }
  file.open(rt::OpenMode::Shared);
  EXPECT_EQ(errorCode(), 0);  // keys and count still match
}

TEST_F(StationsTest, AReaderSeesAnotherStationsWriteAfterAPause) {
  file.open(rt::OpenMode::Shared);
  file.set(CodeKey);
  file.next();  // A: the read statement is now open on a snapshot
  ASSERT_EQ(PAR.CODE.clip(), "A");
  Station writer([](Channel& ch) {
    PartsRecord buf;
    rt::RecordFile f(partsDef(), buf);
    f.open(rt::OpenMode::Shared);
    buf.CODE = "B";
    f.get(CodeKey);
    buf.NAME = "rewritten";
    f.put();
    ch.say(errorCode() == 0 ? 'r' : 'e');
    return 0;
  });
  ASSERT_EQ(writer.hear(), 'r');
  EXPECT_EQ(writer.join(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  file.next();
  EXPECT_EQ(PAR.CODE.clip(), "B");
  EXPECT_EQ(PAR.NAME.clip(), "rewritten");
}

}  // namespace
