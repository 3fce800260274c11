// Side columns (what a file keeps beside its record layout) and files readable by
// their owner alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "record_file_fixture.h"
#include "runtime/sqlite_storage.h"

namespace {

using rt::errorCode;
using namespace testdefs;

// PARTS with a text and a number side column, deleted space reused, owner only.
const rt::FileDef& sidedDef() {
  static const rt::FileDef d = [] {
    rt::FileDef def = partsDef();
    def.reuse = true;
    def.ownerOnly = true;
    def.sideColumns = {{"SECRET", false, "a text of its own"}, {"LEVEL", true, "a number"}};
    return def;
  }();
  return d;
}

class SideColumnsTest : public RecordFileTest {
 protected:
  void SetUp() override {
    RecordFileTest::SetUp();
    file.close();   // the plain PARTS file; each test opens the sided one over it as it needs
  }
  void TearDown() override {
    sided.close();
    RecordFileTest::TearDown();
  }
  std::string side(int column) {
    std::string v;
    sided.getSide(column, v);
    EXPECT_EQ(errorCode(), 0) << rt::errorText();
    return v;
  }
  PartsRecord SP{};
  rt::RecordFile sided{sidedDef(), SP};
};

TEST_F(SideColumnsTest, ASideColumnGoesWithItsRecordAndNoWriteOfTheRecordTouchesIt) {
  sided.create();
  ASSERT_EQ(errorCode(), 0) << rt::errorText();
  SP.clear();
  SP.CODE = "A";
  sided.add();
  EXPECT_EQ(side(0), "");
  EXPECT_EQ(side(1), "0");
  sided.putSide(0, "$y$hash");
  sided.putSide(1, "7");
  ASSERT_EQ(errorCode(), 0) << rt::errorText();
  const int64_t a = sided.pointer();
  // Rewriting the record, reading it again: the side values stay.
  SP.NAME = "renamed";
  sided.put();
  sided.get(int64_t{a});
  EXPECT_EQ(side(0), "$y$hash");
  EXPECT_EQ(side(1), "7");
  EXPECT_EQ(SP.NAME.clip(), "renamed") << "the buffer is the record's alone";
  sided.putSide(1, "");
  EXPECT_EQ(side(1), "0");
  // Deleted, its number reused: the new record starts blank.
  sided.remove();
  SP.clear();
  SP.CODE = "B";
  sided.add();
  ASSERT_EQ(sided.pointer(), a);
  EXPECT_EQ(side(0), "");
  // No current record, no such column.
  sided.forgetCurrent();
  std::string v = "x";
  sided.getSide(0, v);
  EXPECT_EQ(errorCode(), rt::RecordNotAvailable);
  EXPECT_EQ(v, "");
  sided.get(int64_t{a});
  sided.putSide(2, "x");
  EXPECT_EQ(errorCode(), rt::BadRecord);
}

TEST_F(SideColumnsTest, AFileWithoutItsSideColumnsOpensWith46AndBuildAddsThem) {
  file.open(rt::OpenMode::Exclusive);
  addPart("A", "first", 3, 1.5);
  addPart("B", "second");
  file.close();
  sided.open(rt::OpenMode::Shared);
  EXPECT_EQ(errorCode(), rt::KeysMustBeRebuilt);
  EXPECT_FALSE(sided.isOpen());
  sided.build();
  ASSERT_EQ(errorCode(), 0) << rt::errorText();
  EXPECT_EQ(sided.records(), 2);
  SP.clear();
  SP.CODE = "A";
  sided.get(CodeKey);
  ASSERT_EQ(errorCode(), 0);
  EXPECT_EQ(SP.NAME.clip(), "first");
  EXPECT_EQ(side(0), "");
  EXPECT_EQ(side(1), "0");
  sided.close();
  sided.open(rt::OpenMode::Shared);
  EXPECT_EQ(errorCode(), 0) << rt::errorText();
}

TEST_F(SideColumnsTest, ASideWriteRespectsAnotherStationsHold) {
  sided.create();
  SP.clear();
  SP.CODE = "A";
  sided.add();
  sided.close();
  sided.open(rt::OpenMode::Shared);
  PartsRecord other;
  rt::RecordFile station2(sidedDef(), other);
  station2.open(rt::OpenMode::Shared);
  ASSERT_EQ(errorCode(), 0);
  station2.hold(0);
  station2.get(int64_t{1});
  ASSERT_EQ(errorCode(), 0);
  sided.get(int64_t{1});
  sided.putSide(0, "x");
  EXPECT_EQ(errorCode(), rt::RecordHeld);
  station2.release();
  sided.putSide(0, "x");
  EXPECT_EQ(errorCode(), 0);
  station2.close();
}

TEST_F(SideColumnsTest, AnOwnerOnlyFileAndEveryFileBesideItAreMode0600) {
  ZEPH_LOCAL_FILES_ONLY("the database file's mode");
  const mode_t oldMask = ::umask(022);
  // An existing file with wider rights becomes the owner's alone when created anew.
  ASSERT_EQ(::chmod(dbPath().c_str(), 0644), 0);
  sided.create();
  ASSERT_EQ(errorCode(), 0) << rt::errorText();
  SP.clear();
  SP.CODE = "A";
  sided.add();   // the write log and its index exist from the first write
  ::umask(oldMask);
  for (const std::string& p : {dbPath(), dbPath() + ".lck", dbPath() + "-wal", dbPath() + "-shm"}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << p;
  }
}

TEST(SideColumnDefinitions, TheSchemaHoldsThemAndANameTakenTwiceIsRefused) {
  const std::string table = rt::sqliteSchema(sidedDef()).front();
  EXPECT_TRUE(table.ends_with(R"("FLAG" INTEGER NOT NULL DEFAULT 0, "SECRET" TEXT NOT NULL DEFAULT '', )"
                              R"("LEVEL" INTEGER NOT NULL DEFAULT 0))")) << table;
  EXPECT_EQ(sidedDef().layoutProblem(), "");
  for (const char* clash : {"NAME", "recno", "LEVEL", ""}) {
    rt::FileDef d = sidedDef();
    d.sideColumns.push_back({clash, false, ""});
    EXPECT_NE(d.layoutProblem().find("needs a name of its own"), std::string::npos) << clash;
  }
}

}  // namespace
