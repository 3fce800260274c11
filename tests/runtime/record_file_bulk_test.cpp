// Bulk loads: keys set aside inside a batch and built from the records at its end,
// all or nothing; the search for records that repeat an earlier record's values.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "record_file_fixture.h"

namespace {

using rt::errorCode;
using namespace testdefs;

constexpr int kName = 2, kQty = 3;   // field indexes of PARTS

class BulkLoad : public RecordFileTest {
 protected:
  // The file's indexes and triggers as stored, one "type name" a line.
  std::string keyObjects() {
    if (kOnServer)
      return foreignQuery("SELECT 'index', indexname FROM pg_indexes WHERE tablename = 'PARTS' "
                          "AND schemaname = current_schema() UNION ALL SELECT 'trigger', tgname FROM pg_trigger "
                          "WHERE tgrelid = to_regclass('\"PARTS\"') ORDER BY 2");
    return foreignQuery("SELECT type, name FROM sqlite_master WHERE tbl_name = 'PARTS' "
                        "AND type IN ('index', 'trigger') ORDER BY name");
  }
  // Reopens the file: 46 if its stored keys differ from the definition.
  int reopen() {
    file.close();
    file.open(rt::OpenMode::Exclusive);
    return errorCode();
  }
};

TEST_F(BulkLoad, KeysComeBackBuiltFromTheRecordsWithTheirCount) {
  addPart("OLD", "Zebra", 1, 1);
  const std::string keys = keyObjects();
  file.begin();
  file.setKeysAside();
  ASSERT_EQ(errorCode(), 0) << rt::errorText();
  if (!kOnServer) {
    EXPECT_EQ(foreignQuery("SELECT count(*) FROM sqlite_master WHERE type = 'index'"), "4\n")
      << "another connection still sees the keys of the last commit";
  }
  for (int i = 0; i < 50; ++i) addPart("P" + std::to_string(i), "Name" + std::to_string(i % 7), i, i + 2);
  file.restoreKeys();
  ASSERT_EQ(errorCode(), 0) << rt::errorText();
  file.commit();
  ASSERT_EQ(errorCode(), 0);
  EXPECT_EQ(keyObjects(), keys);
  ASSERT_EQ(reopen(), 0) << "the keys are the definition's";
  EXPECT_EQ(file.records(), 51);
  file.set(CodeKey);
  file.previous();
  EXPECT_EQ(PAR.CODE.clip(), "P9");
  PAR.CODE = "P17";
  file.get(CodeKey);
  EXPECT_EQ(errorCode(), 0);
  EXPECT_EQ(PAR.QTY.get(), 17);
}

TEST_F(BulkLoad, RollbackAndACrashLeaveTheFileAsItWas) {
  addPart("OLD", "Zebra", 1, 1);
  const std::string keys = keyObjects();
  file.begin();
  file.setKeysAside();
  addPart("NEW", "Apple");
  file.rollback();
  ASSERT_EQ(errorCode(), 0);
  EXPECT_EQ(keyObjects(), keys);
  ASSERT_EQ(reopen(), 0);
  EXPECT_EQ(file.records(), 1);

  // A process that dies in the middle of a load, keys set aside.
  file.close();
  const pid_t pid = fork();
  if (pid == 0) {
    file.open(rt::OpenMode::Exclusive);
    file.begin();
    file.setKeysAside();
    for (int i = 0; i < 2000; ++i) addPart("K" + std::to_string(i), "Crash");
    _exit(errorCode() == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(keyObjects(), keys);
  ASSERT_EQ(reopen(), 0);
  EXPECT_EQ(file.records(), 1);
}

// Loads the parts (code, price) after a stored "OLD" at 1.00, keys set aside, and
// restores the keys: what restoreKeys said about a broken unique key.
struct BrokenCase {
  const char* name;
  std::vector<std::pair<std::string, double>> parts;
  int key;             // -1: none broken
  int64_t record;
};

class BrokenUniqueKey : public BulkLoad, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenUniqueKey, NamesTheKeyAndTheFirstRecordThatRepeats) {
  const BrokenCase& c = GetParam();
  addPart("OLD", "Old", 0, 1);
  file.begin();
  file.setKeysAside();
  if (kOnServer) {
    // The server keeps its keys record by record: the first add that repeats a
    // value is refused, and it is the record restoreKeys names on local files.
    int64_t refused = 0;
    for (size_t i = 0; i < c.parts.size() && refused == 0; ++i) {
      PAR.clear();
      PAR.CODE = c.parts[i].first;
      PAR.NAME = "x";
      PAR.PRICE = c.parts[i].second;
      file.add();
      if (errorCode() != 0) {
        EXPECT_EQ(errorCode(), rt::DuplicateKey) << rt::errorText();
        refused = static_cast<int64_t>(i) + 2;
      }
    }
    EXPECT_EQ(refused, c.record);
    file.rollback();
    ASSERT_EQ(reopen(), 0);
    EXPECT_EQ(file.records(), 1);
    return;
  }
  for (const auto& [code, price] : c.parts) addPart(code, "x", 0, price);
  rt::RecordFile::Repeat broken;
  file.restoreKeys(&broken);
  EXPECT_EQ(errorCode(), c.key < 0 ? 0 : rt::DuplicateKey) << rt::errorText();
  EXPECT_EQ(broken.key, c.key);
  EXPECT_EQ(broken.record, c.record);
  file.rollback();
  ASSERT_EQ(reopen(), 0);
  EXPECT_EQ(file.records(), 1);
}

const BrokenCase kBroken[] = {
    {"none", {{"A", 2}, {"B", 3}, {"C", 0}, {"D", 0}}, -1, 0},  // blank prices are left out of the key
    {"code_repeats_a_loaded_one", {{"A", 2}, {"B", 3}, {"A", 4}}, CodeKey, 4},
    {"code_repeats_the_stored_one", {{"A", 2}, {"OLD", 3}}, CodeKey, 3},
    // Codes are built first, but the price breaks its key on an earlier record.
    {"lowest_record_over_all_keys", {{"A", 2}, {"B", 2}, {"A", 5}}, PriceKey, 3},
    {"price_repeats_the_stored_one", {{"A", 1}}, PriceKey, 2},
};
INSTANTIATE_TEST_SUITE_P(Cases, BrokenUniqueKey, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulkLoad, FirstRepeatOfAKeyAndFurtherFields) {
  addPart("A", "Bolt", 1);    // 1
  addPart("B", "Nut", 1);     // 2
  addPart("C", "Bolt", 2);    // 3
  addPart("D", "Bolt", 0);    // 4  a blank quantity never repeats
  addPart("E", "Bolt", 0);    // 5
  addPart("F", "Nut", 1);     // 6  repeats 2
  addPart("G", "Bolt", 1);    // 7  repeats 1
  struct Case {
    int key;
    std::vector<int> also;
    int64_t from, record, earlier;
  } cases[] = {
      {NameKey, {kQty}, 1, 6, 2},
      {NameKey, {kQty}, 7, 7, 1},
      {NameKey, {kQty}, 8, 0, 0},
      {NameKey, {}, 1, 3, 1},          // the name alone: the second Bolt
      {NameQtyKey, {}, 4, 5, 4},       // zero quantities count where the key keeps them
      {CodeKey, {}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    rt::RecordFile::Repeat r = file.firstRepeat(c.key, c.also, c.from);
    EXPECT_EQ(errorCode(), 0) << rt::errorText();
    EXPECT_EQ(r.record, c.record) << "key " << c.key << " from " << c.from;
    EXPECT_EQ(r.earlier, c.earlier) << "key " << c.key << " from " << c.from;
  }
  file.firstRepeat(NameKey, {1}, 1);   // LABEL is a group: no column
  EXPECT_EQ(errorCode(), rt::BadRecord);
}

}  // namespace
