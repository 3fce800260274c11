// The tag operations without screens: tagging, listing, clearing, batches, the
// stations' own tags with nobody logged on, the whole-file lock between stations
// (processes), the sequence limit and read errors going to the error check.
#include "tags/tags.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "services/chkerr.h"
#include "services/globals.h"
#include "support/frame_fixture.h"
#include "support/program_end.h"
#include "support/station_process.h"

namespace {

using tags::TagRefusal;
using testsupport::Channel;
using testsupport::Station;
constexpr int kEnter = rt::key::Enter;

class TagsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Tag.Mode = "M";   // stations share the tag file
  }
  void TearDown() override {
    ENDTAGS_();
    TagFile_.close();
    Tag.Open = 0;
    FrameTest::TearDown();
  }
  // The pointers TAG_ 8 and 9 list for `table`, in order.
  static std::vector<std::string> listed(int16_t table) {
    std::vector<std::string> out;
    for (std::string p = TAG_(8, table); !p.empty(); p = TAG_(9, table)) out.push_back(p);
    EXPECT_EQ(rt::errorCode(), 0);
    return out;
  }
  // The screen while the next pause waits for its key (which the caller scripts).
  std::string* watchPause() {
    watched_.clear();
    rt::keyboard().setIdle([this] {
      if (watched_.empty()) watched_ = screenText();
    }, 1);
    return &watched_;
  }
  // Runs SQL on the tag file as another program would.
  static void foreignSql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Tag.FileName.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 2000);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  std::string watched_;
};

TEST(TagValues, NumbersAreRightAlignedAndStopAt99999) {
  struct Case { const char* given; bool kept; const char* stored; };
  const Case cases[] = {
      {"1", true, "    1"},     {"9", true, "    9"},       {"10", true, "   10"},
      {"00012", true, "   12"}, {" 7 ", true, "    7"},     {"99999", true, "99999"},
      {"100000", false, ""},    {"0000100000", false, ""},  {"", true, "     "},
      {"AB", true, "AB   "},    {"ABCDEFG", true, "ABCDE"}, {"-3", true, "-3   "},
  };
  for (const Case& c : cases) {
    std::string stored;
    EXPECT_EQ(tags::storedTagValue(c.given, stored), c.kept) << c.given;
    if (c.kept) {
      EXPECT_EQ(stored, c.stored) << c.given;
    }
  }
  // Text order of the stored numbers is their numeric order.
  std::string nine, ten;
  tags::storedTagValue("9", nine);
  tags::storedTagValue("10", ten);
  EXPECT_LT(nine, ten);
}

TEST_F(TagsTest, TagUntagAndFlipReportWhatChanged) {
  const std::string mark = Tag.Mark;
  EXPECT_EQ(TAG_(5, 1, 40, "1"), mark);   // added
  EXPECT_EQ(TAG_(5, 1, 40, "2"), "");     // already tagged: value renewed
  EXPECT_EQ(GETTAG_(1, 40), mark);
  EXPECT_EQ(TAG_(4, 1, 40), mark);
  EXPECT_EQ(TAG_(6, 1, 40), mark);        // removed
  EXPECT_EQ(TAG_(6, 1, 40), "");          // nothing to remove
  EXPECT_EQ(TAG_(7, 1, 41, "3"), mark);   // flipped on
  EXPECT_EQ(TAG_(7, 1, 41, "4"), "");     // and off
  EXPECT_EQ(GETTAG_(1, 41), "");
  // Table 0 is no tagging: nothing is stored, and GETTAG_ does not even open the file.
  EXPECT_EQ(TAG_(5, 0, 42, "5"), "");
  EXPECT_EQ(TAG_(8, 0), "");
  TagFile_.close();
  Tag.Open = 0;
  std::filesystem::remove(Tag.FileName);
  EXPECT_EQ(GETTAG_(0, 42), "");
  EXPECT_FALSE(std::filesystem::exists(Tag.FileName));
  EXPECT_EQ(Tag.Open, 0);
  // Every operation closes the file it opened.
  SETTAG_(1, 43, "6");
  EXPECT_EQ(Tag.Open, 0);
  EXPECT_EQ(GETTAG_(1, 43), mark);
}

TEST_F(TagsTest, AMissingPointerIsToldAndChangesNothing) {
  std::string* seen = watchPause();
  keys({0, kEnter});
  EXPECT_EQ(TAG_(5, 1, 0, "1"), "");
  EXPECT_NE(seen->find("Missing POINTER paramter in call to Tag_()"), std::string::npos) << *seen;
  EXPECT_EQ(TAG_(8, 1), "");
}

TEST_F(TagsTest, ProgrammingErrorsEndTheProgram) {
  struct Case { const char* message; std::function<void()> call; };
  const Case cases[] = {
      {"Invalid Call To Tag_()", [] { TAG_(12, 1, 1); }},
      {"Invalid call to SetTag_()", [] { SETTAG_(0, 1); }},
      {"Invalid call to SetTag_()", [] { SETTAG_(1, 0); }},
      {"Invalid call to NewTag_()", [] { NEWTAG_(0); }},
  };
  for (const Case& c : cases) {
    std::string* seen = watchPause();
    keys({0, kEnter});
    EXPECT_EQ(runExpectingEnd(c.call), 1) << c.message;
    EXPECT_NE(seen->find(c.message), std::string::npos) << *seen;
  }
}

TEST_F(TagsTest, ListingFollowsTheSequencePastNineAndGoesOnAfterReopen) {
  // Twelve tags set in sequence on pointers in falling order, so that neither
  // pointer order nor the text order of unaligned numbers is the sequence.
  for (int seq = 1; seq <= 12; ++seq) SETTAG_(1, 200 - seq, std::to_string(seq));
  SETTAG_(2, 500, "1");       // another table
  Mem.User = 7;
  SETTAG_(1, 600, "1");       // another owner
  Mem.User = 0;
  std::vector<std::string> expected;
  for (int seq = 1; seq <= 12; ++seq) expected.push_back(std::to_string(200 - seq));
  EXPECT_EQ(listed(1), expected);
  // The file is closed between the calls above; kept open by the caller, the
  // same; and a tag deleted under the listing does not stop it.
  int32_t opened = 0;
  OPENTF_(opened);
  EXPECT_EQ(TAG_(8, 1), "199");
  EXPECT_EQ(TAG_(9, 1), "198");
  TAG_(6, 1, 198);
  EXPECT_EQ(TAG_(9, 1), "197");
  CLOSETF_(opened);
  EXPECT_EQ(TAG_(9, 1), "196");
  // At the end: blank, and no error left for the next check to find.
  for (int i = 0; i < 8; ++i) TAG_(9, 1);
  EXPECT_EQ(TAG_(9, 1), "");
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(TAG_(9, 1), "");
  // An empty table.
  EXPECT_EQ(TAG_(8, 3), "");
  EXPECT_EQ(rt::errorCode(), 0);
}

TEST_F(TagsTest, TheSequenceStopsAt99999WithAMessage) {
  SETTAG_(1, 10, "99999");
  EXPECT_EQ(tags::lastTagRefusal(), TagRefusal::None);
  EXPECT_EQ(GETTAG_(1, 10), Tag.Mark);
  struct Case { const char* what; std::function<void()> call; };
  const Case cases[] = {
      {"SETTAG_", [] { SETTAG_(1, 11, "100000"); }},
      {"TAG_ 5", [] { EXPECT_EQ(TAG_(5, 1, 11, "100000"), ""); }},
      {"TAG_ 7", [] { EXPECT_EQ(TAG_(7, 1, 11, "100000"), ""); }},
  };
  for (const Case& c : cases) {
    std::string* seen = watchPause();
    keys({0, kEnter});
    c.call();
    EXPECT_NE(seen->find(std::string(tags::kFullMessage)), std::string::npos) << c.what << *seen;
    EXPECT_EQ(tags::lastTagRefusal(), TagRefusal::Full) << c.what;
    EXPECT_EQ(GETTAG_(1, 11), "") << c.what;
  }
  // Flipping a tag off needs no number.
  EXPECT_EQ(TAG_(7, 1, 10, "100000"), "");
  EXPECT_EQ(GETTAG_(1, 10), "");
}

TEST_F(TagsTest, ClearingTakesOnlyTheOwnersTablesAndEndsOnManyTags) {
  ASSERT_EQ(TAG_(10), Tag.Mark);
  for (int p = 1; p <= 2500; ++p) SETTAG_(1, p, std::to_string(p));
  for (int p = 1; p <= 3; ++p) SETTAG_(2, p, "1");
  SETTAG_(5, 1, "1");
  TAG_(11);
  Mem.User = 7;
  SETTAG_(1, 1, "1");
  SETTAG_(2, 1, "1");
  Mem.User = 0;

  NEWTAG_(1);
  EXPECT_EQ(TAG_(8, 1), "");
  EXPECT_EQ(listed(2), (std::vector<std::string>{"1", "2", "3"}));
  TAG_(3, 2);
  EXPECT_EQ(listed(2), std::vector<std::string>{});
  EXPECT_EQ(listed(5), std::vector<std::string>{"1"});
  SETTAG_(1, 9, "1");
  TAG_(2);   // every table of this owner
  EXPECT_EQ(listed(1), std::vector<std::string>{});
  EXPECT_EQ(listed(5), std::vector<std::string>{});
  Mem.User = 7;
  EXPECT_EQ(GETTAG_(1, 1), Tag.Mark);
  EXPECT_EQ(GETTAG_(2, 1), Tag.Mark);
}

TEST_F(TagsTest, ABatchKeepsTheFileOpenAndLockedUntilItEnds) {
  ASSERT_EQ(TAG_(10), Tag.Mark);
  EXPECT_EQ(Tag.Open, 1);
  EXPECT_TRUE(TagFile_.locked());
  SETTAG_(1, 1, "1");
  EXPECT_EQ(TAG_(7, 1, 2, "2"), Tag.Mark);
  EXPECT_EQ(Tag.Open, 1);
  EXPECT_TRUE(TagFile_.locked());
  TAG_(11);
  EXPECT_EQ(Tag.Open, 0);
  EXPECT_EQ(listed(1), (std::vector<std::string>{"1", "2"}));
}

TEST_F(TagsTest, AReadErrorInAListingGoesToTheErrorCheck) {
  struct Case { int16_t action; const char* location; };
  for (const Case c : {Case{8, "TAG_/150"}, Case{9, "TAG_/160"}}) {
    TagFile_.close();
    Tag.Open = 0;
    std::filesystem::remove(Tag.FileName);
    SETTAG_(1, 1, "1");
    SETTAG_(1, 2, "2");
    int32_t opened = 0;
    OPENTF_(opened);
    if (c.action == 9) {
      ASSERT_EQ(TAG_(8, 1), "1");
    }
    // The key's index vanishes under the open file: its next read fails.
    foreignSql("DROP INDEX \"TAGFILE__VALKEY\"");
    keys({0, kEnter});
    EXPECT_EQ(runExpectingEnd([&] { TAG_(c.action, 1); }), 1) << c.location;
    const auto log = readErrorLog();
    ASSERT_TRUE(log.has_value());
    ASSERT_FALSE(log->empty());
    EXPECT_EQ(log->back().location.substr(0, 8), c.location) << c.location;
    CLOSETF_(opened);
  }
}

// --- Stations (processes) with nobody logged on ---

// A station body: `steps` run one by one, each on the test's word; after each it
// says 'k', or 'r' when a tag operation was refused.
using Step = std::function<void()>;
std::function<int(Channel&)> stationRunning(std::vector<Step> steps) {
  return [steps](Channel& ch) {
    for (const Step& s : steps) {
      if (ch.hear() == '\0') return 2;
      try {
        s();
      } catch (...) {   // a pause or an error check with no key to end it
        for (int r = 1; r <= 25; ++r) std::fprintf(stderr, "%s\n", rt::screen().rowText(r).c_str());
        ch.say('e');
        return 3;
      }
      ch.say(tags::lastTagRefusal() == TagRefusal::None ? 'k' : 'r');
    }
    ch.hear();
    return 0;
  };
}

TEST_F(TagsTest, TwoStationsOfNobodyTagAtOnceAndClearOnlyTheirOwn) {
  Tag.LockSeconds = 5;
  Station other(stationRunning({
      [] { for (int p = 1; p <= 30; ++p) TAG_(5, 1, p, std::to_string(p)); },
      [] { NEWTAG_(1); },   // its clear on entry
      [] { for (int p = 1; p <= 3; ++p) TAG_(7, 1, p, std::to_string(p)); },
      [] { ENDTAGS_(); },
  }));
  other.say('g');
  // Both stations tag the same records meanwhile.
  for (int p = 1; p <= 30; ++p) ASSERT_EQ(TAG_(5, 1, p, std::to_string(p)), Tag.Mark) << p;
  ASSERT_EQ(other.hear(), 'k');
  EXPECT_GE(tags::owner(), Tag.StationBase + 1);
  EXPECT_EQ(listed(1).size(), 30u);
  other.say('g');
  ASSERT_EQ(other.hear(), 'k');
  EXPECT_EQ(listed(1).size(), 30u);   // its clear left ours
  other.say('g');
  ASSERT_EQ(other.hear(), 'k');
  TagFile_.open(rt::OpenMode::Shared);
  EXPECT_EQ(TagFile_.records(), 33);
  TagFile_.close();
  other.say('g');                     // it ends: its own tags go with it
  ASSERT_EQ(other.hear(), 'k');
  other.say('x');
  EXPECT_EQ(other.join(), 0);
  TagFile_.open(rt::OpenMode::Shared);
  EXPECT_EQ(TagFile_.records(), 30);
  TagFile_.close();
  NEWTAG_(1);
  EXPECT_EQ(listed(1).size(), 0u);
}

TEST_F(TagsTest, AKilledStationsTagsGoWhenItsNumberIsNextTaken) {
  Station killed(stationRunning({[] { SETTAG_(1, 5, "1"); }}));
  killed.say('g');
  ASSERT_EQ(killed.hear(), 'k');
  killed.kill9();
  TagFile_.open(rt::OpenMode::Shared);
  ASSERT_EQ(TagFile_.records(), 1);
  TagFile_.close();
  // This station gets the freed number, and with it the leftover tag goes.
  EXPECT_EQ(GETTAG_(1, 5), "");
  EXPECT_EQ(tags::owner(), Tag.StationBase + 1);
  TagFile_.open(rt::OpenMode::Shared);
  EXPECT_EQ(TagFile_.records(), 0);
  TagFile_.close();
}

TEST_F(TagsTest, ALockedTagFileIsWaitedForABoundedTimeThenRefused) {
  Tag.LockSeconds = 0;
  Station batch(stationRunning({[] { TAG_(10); SETTAG_(1, 1, "1"); }, [] { TAG_(11); }}));
  batch.say('g');
  ASSERT_EQ(batch.hear(), 'k');
  struct Case { const char* what; std::function<void()> call; };
  const Case cases[] = {
      {"TAG_ 5", [] { EXPECT_EQ(TAG_(5, 1, 2, "1"), ""); }},
      {"TAG_ 7", [] { EXPECT_EQ(TAG_(7, 1, 2, "1"), ""); }},
      {"SETTAG_", [] { SETTAG_(1, 2, "1"); }},
      {"NEWTAG_", [] { NEWTAG_(1); }},
      {"TAG_ 2", [] { TAG_(2); }},
      {"TAG_ 10", [] { EXPECT_EQ(TAG_(10), ""); }},
  };
  for (const Case& c : cases) {
    std::string* seen = watchPause();
    keys({0, kEnter});
    c.call();
    EXPECT_NE(seen->find(std::string(tags::kInUseMessage)), std::string::npos) << c.what << *seen;
    EXPECT_EQ(tags::lastTagRefusal(), TagRefusal::InUse) << c.what;
    EXPECT_EQ(Tag.Open, 0) << c.what;
  }
  // Reading goes on meanwhile; the batch's own tag is not there before it ends.
  EXPECT_EQ(GETTAG_(1, 2), "");
  batch.say('g');
  ASSERT_EQ(batch.hear(), 'k');
  EXPECT_EQ(TAG_(5, 1, 2, "1"), Tag.Mark);
  EXPECT_EQ(tags::lastTagRefusal(), TagRefusal::None);
  TagFile_.open(rt::OpenMode::Shared);
  EXPECT_EQ(TagFile_.records(), 2);
  TagFile_.close();
  batch.say('x');
  EXPECT_EQ(batch.join(), 0);
}

TEST_F(TagsTest, ALockHeldBrieflyIsWaitedForAndTheTagsSetAfterTheWaitStay) {
  // The other station has the file locked when this one takes its number, so
  // what a dead station may have left under that number is cleared only under
  // this station's first lock: nothing it sets itself may be taken for that.
  Tag.LockSeconds = 5;
  Station batch([](Channel& ch) {
    TAG_(10);
    ch.say('b');
    usleep(200 * 1000);
    TAG_(11);
    ch.hear();
    return 0;
  });
  ASSERT_EQ(batch.hear(), 'b');
  EXPECT_EQ(TAG_(5, 1, 2, "1"), Tag.Mark);
  EXPECT_EQ(tags::lastTagRefusal(), TagRefusal::None);
  EXPECT_EQ(TAG_(5, 1, 3, "2"), Tag.Mark);
  EXPECT_EQ(listed(1), (std::vector<std::string>{"2", "3"}));
  batch.say('x');
  EXPECT_EQ(batch.join(), 0);
}

}  // namespace
