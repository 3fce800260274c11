// Stored keys against the definition (46 and BUILD), the record count kept by
// triggers, and the query plans the hot paths rely on.
#include <gtest/gtest.h>

#include "record_file_fixture.h"
#include "runtime/sqlite_storage.h"

namespace {

using rt::errorCode;
using namespace testdefs;

class RecordFileKeysTest : public RecordFileTest {
 protected:
  // Leaves the error code of the shared open for the caller to check, as nothing is asserted here.
  void reopen() {
    file.close();
    file.open(rt::OpenMode::Shared);
  }
};

TEST_F(RecordFileKeysTest, ChangedKeysOpenWith46AndBuildRepairsThem) {
  addPart("A", "x", 1, 1);
  addPart("B", "y", 2, 2);
  file.close();
  struct Case { const char* what; const char* sql; };
  // Each damage is made to a sound file. The second keeps the index name but drops the uniqueness
  // and the condition that leaves out blank prices, so comparing names alone would miss it.
  const Case cases[] = {
      {"a key index dropped", "DROP INDEX PARTS_NAME_KEY"},
      {"a key index changed",
       "DROP INDEX PARTS_PRICE_KEY; CREATE INDEX PARTS_PRICE_KEY ON PARTS (PRICE)"},
      {"an index of its own added", "CREATE INDEX extra ON PARTS (QTY)"},
      {"the count trigger dropped", kOnServer ? "DROP TRIGGER PARTS_RECORDS_ADD ON PARTS" : "DROP TRIGGER PARTS_RECORDS_ADD"},
      {"the count table dropped", "DROP TABLE PARTS_RECORDS"},
  };
  // The cases share one file: each relies on the build before it having repaired the keys, hence
  // the ASSERT after build and the close at the end.
  for (const Case& c : cases) {
    foreignSql(c.sql);
    file.open(rt::OpenMode::Shared);
    EXPECT_EQ(errorCode(), rt::KeysMustBeRebuilt) << c.what;
    EXPECT_FALSE(file.isOpen()) << c.what;
    file.build();
    ASSERT_EQ(errorCode(), 0) << c.what << ": " << rt::errorText();
    // Must hold even where the count trigger or the whole count table was dropped.
    EXPECT_EQ(file.records(), 2) << c.what;
    PAR.clear();
    PAR.NAME = "y";
    file.get(NameKey);
    EXPECT_EQ(PAR.CODE.clip(), "B") << c.what;
    reopen();
    EXPECT_EQ(errorCode(), 0) << c.what;
    file.close();
  }
}

TEST_F(RecordFileKeysTest, BuildRecountsAndRefusesDataThatBreaksAUniqueKey) {
  addPart("A", "");
  addPart("B", "");
  file.close();
  // Another program writes a duplicate code past a dropped index, and the count.
  foreignSql("DROP INDEX PARTS_CODE_KEY; INSERT INTO PARTS (CODE) VALUES ('A');"
             "UPDATE PARTS_RECORDS SET n = 99");
  // Fails because records 1 and 3 both carry code A; the blank names and prices cannot clash.
  file.build();
  EXPECT_EQ(errorCode(), rt::DuplicateKey);
  file.close();
  // A and B took record numbers 1 and 2, so the row inserted from outside is 3.
  foreignSql("DELETE FROM PARTS WHERE RECNO = 3");
  file.build();
  ASSERT_EQ(errorCode(), 0) << rt::errorText();
  // The stored count had been set to 99, so 2 can only come from counting the records again.
  EXPECT_EQ(file.records(), 2);
}

TEST_F(RecordFileKeysTest, BuildNeedsExclusiveAccess) {
  // A shared open lets the second RecordFile in. The refusals then differ: the file's own shared
  // open gives ExclusiveAccessRequired, while a closed file still open elsewhere gives
  // AccessDenied.
  reopen();
  PartsRecord otherBuf;
  rt::RecordFile other(partsDef(), otherBuf);
  other.open(rt::OpenMode::Shared);
  file.build();
  EXPECT_EQ(errorCode(), rt::ExclusiveAccessRequired);
  file.close();
  file.build();
  EXPECT_EQ(errorCode(), rt::AccessDenied);
  other.close();
  file.build();
  EXPECT_EQ(errorCode(), 0);
}

TEST_F(RecordFileKeysTest, RecordCountComesFromTheTriggerTable) {
  addPart("A", "");
  addPart("B", "");
  EXPECT_EQ(file.records(), 2);
  // Plain SQL from another program keeps the count through the triggers.
  foreignSql("INSERT INTO PARTS (CODE) VALUES ('C'), ('D'), ('E'); DELETE FROM PARTS WHERE CODE = 'A'");
  // The triggers count rows, not statements: 2 + 3 inserted - 1 deleted = 4.
  EXPECT_EQ(file.records(), 4);
  // The count is read, not counted: a wrong stored count shows through unchanged.
  foreignSql("UPDATE PARTS_RECORDS SET n = 1234");
  EXPECT_EQ(file.records(), 1234);
}

TEST_F(RecordFileKeysTest, SchemaIsPlainTypedSql) {
  ZEPH_LOCAL_FILES_ONLY("the SQLite file's schema (the server's is checked in server_storage_test)");
  const std::string schema = foreignQuery(
      "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('PARTS')");
  // Columns are name, type, not-null, default and primary key. The defaults let another program
  // insert a row naming only CODE, as the tests above do.
  EXPECT_EQ(schema,
            "RECNO|INTEGER|0|NULL|1\n"
            "CODE|TEXT|1|''|0\n"
            "NAME|TEXT|1|''|0\n"
            "QTY|INTEGER|1|0|0\n"
            "PRICE|INTEGER|1|0|0\n"
            "WHEN|INTEGER|1|0|0\n"
            "RATE|REAL|1|0|0\n"
            "FLAG|INTEGER|1|0|0\n");
  PAR.clear();
  PAR.CODE = "A";
  PAR.PRICE = 12.34;
  PAR.RATE = 0.5;
  file.add();
  // A price is stored as a whole number of hundredths, 12.34 as 1234, while RATE stays a
  // floating-point value.
  EXPECT_EQ(foreignQuery("SELECT CODE, PRICE, typeof(PRICE), RATE FROM PARTS"), "A|1234|integer|0.5\n");
  // Only a record with both fields blank is left out: "Bolt" with quantity 0 is still in the
  // index.
  EXPECT_EQ(foreignQuery("SELECT sql FROM sqlite_master WHERE name = 'PARTS_NAME_QTY'"),
            "CREATE INDEX \"PARTS_NAME_QTY\" ON \"PARTS\" (\"NAME\", \"QTY\") WHERE (\"NAME\" <> '' OR "
            "\"QTY\" <> 0)\n");
  // WAL mode is kept in the database file, so this separate connection sees it without setting it.
  EXPECT_EQ(foreignQuery("PRAGMA journal_mode"), "wal\n");
}

TEST_F(RecordFileKeysTest, EveryReadUsesAnIndexAndNeverSorts) {
  ZEPH_LOCAL_FILES_ONLY("SQLite's query plans (the server's are checked in server_storage_test)");
  const std::vector<std::string> queries = rt::sqliteReadQueries(partsDef());
  // Keeps the loop below from passing on an empty or shrunken list.
  ASSERT_GT(queries.size(), 20u);
  for (const std::string& q : queries) {
    const std::string plan = foreignQuery("EXPLAIN QUERY PLAN " + q);
    // SQLite reports a temporary B-tree when it has to sort rows itself.
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << q << "\n" << plan;
    const size_t by = q.find("INDEXED BY \"");
    if (by != std::string::npos) {
      // 12 is the length of the searched text including its opening quote. With by = 30 and the
      // closing quote at 56, the name starts at 42 and has 56 - 30 - 12 = 14 characters, as
      // PARTS_NAME_KEY does.
      const std::string index = q.substr(by + 12, q.find('"', by + 12) - by - 12);
      EXPECT_NE(plan.find("INDEX " + index), std::string::npos) << q << "\n" << plan;
    } else if (q.find("WHERE") != std::string::npos) {
      EXPECT_NE(plan.find("INTEGER PRIMARY KEY"), std::string::npos) << q << "\n" << plan;
    }
    // Among duplicates the seek bounds the record number inside the index.
    if (by != std::string::npos && q.find("\"RECNO\" > ?") != std::string::npos) {
      // RECNO is the integer primary key, so the plan calls it rowid. Without this bound, the seek
      // would step through the earlier duplicates.
      EXPECT_NE(plan.find("rowid>?"), std::string::npos) << q << "\n" << plan;
    }
  }
  // The trailing space keeps PARTS_RECORDS from matching.
  EXPECT_EQ(foreignQuery("EXPLAIN QUERY PLAN SELECT n FROM PARTS_RECORDS").find("PARTS "),
            std::string::npos);
}

}  // namespace
