// The record-file manager within one station: opening, key order, positions,
// reads and writes.
#include "runtime/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "record_file_fixture.h"
#include "runtime/expr.h"
#include "runtime/keyboard.h"

namespace {

using rt::errorCode;
using Strings = std::vector<std::string>;
using namespace testdefs;

TEST_F(RecordFileTest, OpenCreateCloseErrors) {
  EXPECT_TRUE(file.isOpen());
  file.open(rt::OpenMode::Shared);
  EXPECT_EQ(errorCode(), rt::FileAlreadyOpen);
  file.close();
  EXPECT_EQ(errorCode(), 0);
  file.next();
  EXPECT_EQ(errorCode(), rt::FileNotOpen);
  file.add();
  EXPECT_EQ(errorCode(), rt::FileNotOpen);
  file.open(rt::OpenMode::Shared);
  EXPECT_EQ(errorCode(), 0);
  file.close();

  rt::FileDef missing = partsDef();
  missing.name = "NOWHERE";
  missing.path = "MENU/DATA/NOWHERE.DAT";
  PartsRecord buf;
  rt::RecordFile other(missing, buf);
  other.open(rt::OpenMode::Shared);
  EXPECT_EQ(errorCode(), rt::FileNotFound);
  missing.creatable = false;
  rt::RecordFile fixed(missing, buf);
  fixed.create();
  EXPECT_EQ(errorCode(), rt::NoCreateAttribute);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/MENU/DATA/NOWHERE.DAT"));
}

TEST_F(RecordFileTest, UnknownKeysAndBrokenLayoutsAreRefused) {
  file.set(7);
  EXPECT_EQ(errorCode(), rt::BadRecord);
  EXPECT_NE(rt::errorText().find("no key 7"), std::string::npos) << rt::errorText();
  file.get(-5);
  EXPECT_EQ(errorCode(), rt::BadRecord);
  EXPECT_FALSE(file.duplicate(4));
  EXPECT_EQ(errorCode(), rt::BadRecord);

  rt::FileDef broken = partsDef();
  broken.path = "MENU/DATA/BROKEN.DAT";
  broken.fields[4].size = 4;  // PRICE DECIMAL(7,2) needs 5 bytes
  PartsRecord buf;
  rt::RecordFile f(broken, buf);
  f.create();
  EXPECT_EQ(errorCode(), rt::BadRecord);
  EXPECT_NE(rt::errorText().find("PRICE"), std::string::npos) << rt::errorText();
  EXPECT_FALSE(std::filesystem::exists(root_ + "/MENU/DATA/BROKEN.DAT"));
}

TEST_F(RecordFileTest, CreateEmptiesAnExistingFile) {
  addPart("A", "x");
  file.close();
  file.create();
  ASSERT_EQ(errorCode(), 0);
  EXPECT_EQ(file.records(), 0);
  file.set(CodeKey);
  EXPECT_TRUE(file.eof());
}

TEST_F(RecordFileTest, DuplicatesKeepRecordOrderInBothDirections) {
  addPart("P1", "SMITH");
  addPart("P2", "ADAMS");
  addPart("P3", "SMITH");
  addPart("P4", "BROWN");
  addPart("P5", "ADAMS");
  addPart("P6", "SMITH");
  file.set(NameKey);
  EXPECT_EQ(readCodes(), (Strings{"P2", "P5", "P4", "P1", "P3", "P6"}));
  file.set(NameKey);
  EXPECT_EQ(readCodes(false), (Strings{"P6", "P3", "P1", "P4", "P5", "P2"}));
  file.set(CodeKey);
  EXPECT_EQ(readCodes(false), (Strings{"P6", "P5", "P4", "P3", "P2", "P1"}));
  file.set();  // record order
  EXPECT_EQ(readCodes(), (Strings{"P1", "P2", "P3", "P4", "P5", "P6"}));
}

TEST_F(RecordFileTest, DirectionChangesMidway) {
  for (const char* c : {"A", "B", "C", "D"}) addPart(c, c);
  file.set(CodeKey);
  file.next();
  file.next();
  file.next();
  EXPECT_EQ(PAR.CODE.clip(), "C");
  file.previous();
  EXPECT_EQ(PAR.CODE.clip(), "B");
  file.next();
  EXPECT_EQ(PAR.CODE.clip(), "C");
}

TEST_F(RecordFileTest, MultiFieldKeyOrdersByEachFieldThenRecordNumber) {
  addPart("1", "B", 2);
  addPart("2", "A", 9);
  addPart("3", "B", -1);
  addPart("4", "A", 9);
  addPart("5", "B", 2);
  file.set(NameQtyKey);
  EXPECT_EQ(readCodes(), (Strings{"2", "4", "3", "1", "5"}));
  PAR.NAME = "B";
  PAR.QTY = 2;
  file.setAtValue(NameQtyKey);
  EXPECT_EQ(readCodes(), (Strings{"1", "5"}));
}

TEST_F(RecordFileTest, BlankRecordsAreLeftOutOfTheirKeysOnly) {
  addPart("A", "NAMED", 0, 1.5);
  addPart("B", "", 0, 0);      // blank in NAME_QTY and PRICE_KEY
  addPart("C", "", 3, 0);      // QTY makes NAME_QTY non-blank
  addPart("D", "OTHER", 0, 2);
  EXPECT_EQ(file.records(), 4);
  file.set(NameQtyKey);
  EXPECT_EQ(readCodes(), (Strings{"C", "A", "D"}));
  file.set(PriceKey);
  EXPECT_EQ(readCodes(), (Strings{"A", "D"}));
  file.set(NameKey);  // a key that indexes every record
  EXPECT_EQ(readCodes(), (Strings{"B", "C", "A", "D"}));

  PAR.clear();
  file.get(PriceKey);  // a blank value is not in the key
  EXPECT_EQ(errorCode(), rt::RecordNotFound);
  // A unique key that leaves blanks out accepts any number of blank records.
  addPart("E", "", 0, 0);
  PAR.clear();
  PAR.CODE = "F";
  PAR.PRICE = 1.5;
  file.add();
  EXPECT_EQ(errorCode(), rt::DuplicateKey);
}

TEST_F(RecordFileTest, SetByValueAndByValueAndRecordNumber) {
  addPart("1", "ALPHA");
  const int64_t b1 = addPart("2", "BETA");
  const int64_t b2 = addPart("3", "BETA");
  const int64_t b3 = addPart("4", "BETA");
  addPart("5", "GAMMA");

  PAR.NAME = "BETA";
  file.setAtValue(NameKey);
  file.next();
  EXPECT_EQ(file.pointer(), b1);  // the first duplicate
  file.setAtValue(NameKey);
  file.previous();
  EXPECT_EQ(file.pointer(), b3);  // the last duplicate at or before the value

  PAR.NAME = "BETA";
  file.setAtValue(NameKey, b2);
  file.next();
  EXPECT_EQ(file.pointer(), b2);  // at or after (value, record) includes it
  file.next();
  EXPECT_EQ(file.pointer(), b3);
  file.next();
  EXPECT_EQ(PAR.CODE.clip(), "5");
  PAR.NAME = "BETA";
  file.setAtValue(NameKey, b2);
  file.previous();
  EXPECT_EQ(file.pointer(), b2);
  file.previous();
  EXPECT_EQ(file.pointer(), b1);

  PAR.NAME = "BE";  // between values: next is the first above, previous the last below
  file.setAtValue(NameKey);
  file.next();
  EXPECT_EQ(file.pointer(), b1);
  PAR.NAME = "BE";
  file.setAtValue(NameKey);
  file.previous();
  EXPECT_EQ(PAR.CODE.clip(), "1");

  file.setAtRecord(b2);
  EXPECT_EQ(readCodes(), (Strings{"3", "4", "5"}));
}

TEST_F(RecordFileTest, EofAndBofLookAhead) {
  file.set(CodeKey);
  EXPECT_TRUE(file.eof());
  EXPECT_TRUE(file.bof());
  addPart("A", "");
  addPart("B", "");
  addPart("C", "");
  file.set(CodeKey);
  Strings seen;
  while (!file.eof()) {
    file.next();
    ASSERT_EQ(errorCode(), 0);
    seen.push_back(PAR.CODE.clip());
  }
  EXPECT_EQ(seen, (Strings{"A", "B", "C"}));
  EXPECT_FALSE(file.bof());
  file.next();
  EXPECT_EQ(errorCode(), rt::RecordNotAvailable);
  EXPECT_EQ(PAR.CODE.clip(), "C");  // a failed read reads nothing
  EXPECT_TRUE(file.eof());
  file.previous();  // from past the end: the last record
  EXPECT_EQ(PAR.CODE.clip(), "C");
  file.previous();
  file.previous();
  EXPECT_EQ(PAR.CODE.clip(), "A");
  EXPECT_TRUE(file.bof());
  file.previous();
  EXPECT_EQ(errorCode(), rt::RecordNotAvailable);
  EXPECT_TRUE(file.bof());
  file.next();
  EXPECT_EQ(PAR.CODE.clip(), "A");
}

TEST_F(RecordFileTest, ValuesPastEitherEndAndLowestHighestBuffers) {
  addPart("B", "");
  addPart("M", "");
  addPart("Y", "");
  PAR.CODE = "ZZZ";
  file.setAtValue(CodeKey);
  file.next();
  EXPECT_EQ(errorCode(), rt::RecordNotAvailable);
  file.set(CodeKey);  // the locator's fallback: the last record
  file.previous();
  EXPECT_EQ(PAR.CODE.clip(), "Y");

  PAR.clear(rt::ClearTo::Highest);
  file.setAtValue(CodeKey);
  EXPECT_TRUE(file.eof());
  file.previous();
  EXPECT_EQ(PAR.CODE.clip(), "Y");
  PAR.clear(rt::ClearTo::Lowest);
  file.setAtValue(CodeKey);
  EXPECT_TRUE(file.bof());
  file.next();
  EXPECT_EQ(PAR.CODE.clip(), "B");

  // Highest after a prefix: past every code that starts with it.
  addPart("MA", "");
  addPart("N", "");
  PAR.clear(rt::ClearTo::Highest);
  PAR.data()[0] = 'M';
  file.setAtValue(CodeKey);
  file.next();
  EXPECT_EQ(PAR.CODE.clip(), "N");

  // Numbers: highest and lowest of a DECIMAL key.
  file.set(PriceKey);
  EXPECT_TRUE(file.eof());  // every price is 0: left out
  addPart("P1", "", 0, -5);
  addPart("P2", "", 0, 9999999.99);  // the largest value counts as highest
  PAR.clear(rt::ClearTo::Lowest);
  file.setAtValue(PriceKey);
  file.next();
  EXPECT_EQ(PAR.CODE.clip(), "P1");
  PAR.clear(rt::ClearTo::Highest);
  file.setAtValue(PriceKey);
  file.previous();
  EXPECT_EQ(PAR.CODE.clip(), "P2");
}

TEST_F(RecordFileTest, SkipMovesFromTheRecordTheFileStandsOn) {
  for (const char* c : {"A", "B", "C", "D", "E", "F"}) addPart(c, "");
  PAR.CODE = "E";
  file.setAtValue(CodeKey);
  file.skip(-3);  // three records before E, as a table shows context above a record
  file.next();
  EXPECT_EQ(PAR.CODE.clip(), "B");

  file.set(CodeKey);
  file.next();  // A
  file.next();  // B
  file.skip(-1);
  file.next();
  EXPECT_EQ(PAR.CODE.clip(), "A");
  file.skip(2);
  file.previous();
  EXPECT_EQ(PAR.CODE.clip(), "C");

  PAR.CODE = "B";
  file.setAtValue(CodeKey);
  file.skip(-5);  // off the start: the first record
  file.next();
  EXPECT_EQ(PAR.CODE.clip(), "A");
  file.set(CodeKey);
  file.skip(10);
  EXPECT_EQ(errorCode(), 0);
  EXPECT_TRUE(file.eof());
}

TEST_F(RecordFileTest, UniqueKeysRefuseDuplicates) {
  addPart("A", "one");
  const int64_t b = addPart("B", "two");
  PAR.clear();
  PAR.CODE = "A";
  file.add();
  EXPECT_EQ(errorCode(), rt::DuplicateKey);
  EXPECT_EQ(file.records(), 2);
  EXPECT_TRUE(file.duplicate(CodeKey));

  file.get(b);
  EXPECT_FALSE(file.duplicate(CodeKey));  // its own value is no duplicate
  PAR.CODE = "A";
  EXPECT_TRUE(file.duplicate(CodeKey));
  file.put();
  EXPECT_EQ(errorCode(), rt::DuplicateKey);
  file.get(b);
  EXPECT_EQ(PAR.CODE.clip(), "B");  // the refused rewrite changed nothing
}

TEST_F(RecordFileTest, GetPutDeleteAndThePosition) {
  addPart("A", "");
  const int64_t b = addPart("B", "");
  addPart("C", "");
  addPart("D", "");

  PAR.clear();
  PAR.CODE = "B";
  file.get(CodeKey);
  ASSERT_EQ(errorCode(), 0);
  EXPECT_EQ(file.pointer(), b);
  file.next();  // GET by key positions in that key
  EXPECT_EQ(PAR.CODE.clip(), "C");
  file.remove();
  EXPECT_EQ(file.pointer(), 0);
  file.next();  // goes on after the deleted record
  EXPECT_EQ(PAR.CODE.clip(), "D");
  file.previous();
  EXPECT_EQ(PAR.CODE.clip(), "B");

  PAR.QTY = 42;
  file.put();
  ASSERT_EQ(errorCode(), 0);
  PAR.clear();
  file.get(b);
  EXPECT_EQ(PAR.QTY.get(), 42);
  EXPECT_EQ(PAR.CODE.clip(), "B");

  file.get(int64_t{0});  // forget the current record
  EXPECT_EQ(file.pointer(), 0);
  file.put();
  EXPECT_EQ(errorCode(), rt::RecordNotAvailable);
  file.remove();
  EXPECT_EQ(errorCode(), rt::RecordNotAvailable);
  file.get(int64_t{999});
  EXPECT_EQ(errorCode(), rt::RecordNotFound);
  PAR.CODE = "ZZ";
  file.get(CodeKey);
  EXPECT_EQ(errorCode(), rt::RecordNotFound);
  EXPECT_EQ(file.records(), 3);
}

TEST_F(RecordFileTest, PutMovingAKeyDoesNotLoseTheReadPosition) {
  for (const char* c : {"A", "B", "C"}) addPart(c, c);
  file.set(NameKey);
  Strings seen;
  for (file.next(); errorCode() == 0; file.next()) {
    seen.push_back(PAR.CODE.clip());
    if (PAR.CODE.clip() == "A") {
      PAR.NAME = "0";  // moves before every name: not seen again
      file.put();
      ASSERT_EQ(errorCode(), 0);
    }
  }
  EXPECT_EQ(seen, (Strings{"A", "B", "C"}));
}

TEST_F(RecordFileTest, RecordNumbersComeBackOnlyWithReuse) {
  addPart("A", "");
  addPart("B", "");
  const int64_t c = addPart("C", "");
  file.remove();
  EXPECT_EQ(addPart("D", ""), c + 1);  // PARTS has no reuse attribute
  file.close();

  rt::FileDef reusing = partsDef();
  reusing.path = "MENU/DATA/REUSE.DAT";
  reusing.reuse = true;
  PartsRecord buf;
  rt::RecordFile f(reusing, buf);
  f.create();
  for (const char* code : {"A", "B", "C"}) {
    buf.clear();
    buf.CODE = code;
    f.add();
  }
  const int64_t last = f.pointer();
  f.remove();
  buf.CODE = "D";
  f.add();
  EXPECT_EQ(f.pointer(), last);
}

// Another program's INSERT without a record number, between the stations'
// adds, gets a number of its own, with and without reuse: neither side is
// refused a number the other gave.
TEST_F(RecordFileTest, AnotherProgramsInsertsAndTheStationsAddsNeverShareANumber) {
  for (const bool reuse : {false, true}) {
    SCOPED_TRACE(reuse ? "reuse" : "no reuse");
    file.close();
    rt::FileDef def = partsDef();
    def.reuse = reuse;
    PartsRecord buf;
    rt::RecordFile f(def, buf);
    f.create();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    auto add = [&](const char* code) {
      buf.clear();
      buf.CODE = code;
      f.add();
      EXPECT_EQ(rt::errorCode(), 0) << code << ": " << rt::errorText();
    };
    add("A");
    add("B");
    foreignSql("INSERT INTO PARTS (CODE) VALUES ('F')");
    add("C");
    foreignSql("INSERT INTO PARTS (CODE) VALUES ('G')");
    add("D");
    EXPECT_EQ(foreignQuery("SELECT count(distinct RECNO) FROM PARTS"), "6\n");
    EXPECT_EQ(f.records(), 6);
    f.close();
  }
}

TEST_F(RecordFileTest, TextIsStoredAsUtf8AndReadBackAsCodePage437) {
  PAR.clear();
  PAR.CODE = "X";
  PAR.NAME = "Caf\x82 \xC9\xCD\xBB  ";  // Café ╔═╗ and trailing blanks
  file.add();
  ASSERT_EQ(errorCode(), 0);
  EXPECT_EQ(foreignQuery("SELECT NAME, length(NAME) FROM PARTS"), "Café ╔═╗|8\n");
  PAR.clear();
  file.get(file.pointer());
  EXPECT_EQ(PAR.NAME.get(), std::string("Caf\x82 \xC9\xCD\xBB") + std::string(12, ' '));
}

TEST_F(RecordFileTest, ForeignValuesThatDoNotFitAreClipped) {
  // SQLite's own typing lets another program put text in a number column.
  ZEPH_LOCAL_FILES_ONLY("SQLite's typing (the server's columns refuse such values)");
  addPart("OK", "");
  foreignSql(
      "INSERT INTO PARTS (CODE, NAME, QTY, PRICE, \"WHEN\", RATE, FLAG) VALUES "
      "('TOOLONGCODE', 'ÿ€ a name far longer than twenty characters', 100000, "
      "12345678901234, -5000000000, 'abc', -3)");
  file.set(CodeKey);
  file.previous();
  ASSERT_EQ(errorCode(), 0);
  EXPECT_EQ(PAR.CODE.get(), "TOOLON");
  EXPECT_EQ(PAR.NAME.get(), "\x98? a name far longer");
  EXPECT_EQ(PAR.QTY.get(), 32767);
  EXPECT_EQ(PAR.PRICE.scaled(), 999999999);
  EXPECT_EQ(PAR.WHEN.get(), INT32_MIN);
  EXPECT_EQ(PAR.RATE.get(), 0.0);
  EXPECT_EQ(PAR.FLAG.get(), 0);
}

TEST_F(RecordFileTest, BatchesCommitOrRollBack) {
  addPart("A", "");
  file.begin();
  addPart("B", "");
  addPart("C", "");
  file.rollback();
  EXPECT_EQ(errorCode(), 0);
  EXPECT_EQ(file.records(), 1);
  file.begin();
  addPart("D", "");
  file.commit();
  EXPECT_EQ(file.records(), 2);
  EXPECT_EQ(foreignQuery("SELECT CODE FROM PARTS ORDER BY CODE"), "A\nD\n");
}

TEST_F(RecordFileTest, HoldsBetweenTwoStationsInOneProcess) {
  const int64_t a = addPart("A", "");
  addPart("B", "");
  PartsRecord otherBuf;
  rt::RecordFile other(partsDef(), otherBuf);
  file.close();
  file.open(rt::OpenMode::Shared);
  other.open(rt::OpenMode::Shared);
  ASSERT_EQ(errorCode(), 0);

  file.hold();
  file.get(a);
  ASSERT_EQ(errorCode(), 0);
  EXPECT_EQ(file.held(), a);

  other.get(a);  // reading without a hold is allowed
  EXPECT_EQ(errorCode(), 0);
  otherBuf.QTY = 7;
  other.put();
  EXPECT_EQ(errorCode(), rt::RecordHeld);
  other.remove();
  EXPECT_EQ(errorCode(), rt::RecordHeld);
  otherBuf.clear();
  other.hold(0.05);
  const auto t0 = std::chrono::steady_clock::now();
  other.set(CodeKey);
  other.next();
  EXPECT_EQ(errorCode(), rt::RecordHeld);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));
  EXPECT_TRUE(otherBuf.CODE == "");  // a failed held read reads nothing
  other.hold();
  other.next();  // the position did not move: A again
  EXPECT_EQ(errorCode(), rt::RecordHeld);

  PAR.QTY = 5;
  file.put();  // the holder may rewrite it
  EXPECT_EQ(errorCode(), 0);
  file.release();
  other.hold();
  other.next();
  ASSERT_EQ(errorCode(), 0);
  EXPECT_EQ(otherBuf.QTY.get(), 5);
  EXPECT_EQ(other.held(), a);
  other.next();  // a plain read keeps the hold
  EXPECT_EQ(other.held(), a);
  other.close();
  file.hold();
  file.get(a);  // closing dropped the other station's hold
  EXPECT_EQ(errorCode(), 0);
}

// Other programs of the package honour the stations' locks through the lock
// file's documented byte layout (README): a write lock on byte 2^32 + RECNO is a
// hold, a read lock on byte 0 a shared open. The station must see both.
TEST_F(RecordFileTest, LocksTakenByAnotherProgramThroughTheLockFileAreHonoured) {
  ZEPH_LOCAL_FILES_ONLY("the lock file's byte locks");
  const int64_t a = addPart("A", "");
  file.close();
  const int fd = ::open((dbPath() + ".lck").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  auto lock = [&](short type, int64_t start) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
  };
  ASSERT_TRUE(lock(F_RDLCK, 0));
  file.open(rt::OpenMode::Exclusive);
  EXPECT_EQ(errorCode(), rt::AccessDenied);
  file.open(rt::OpenMode::Shared);
  ASSERT_EQ(errorCode(), 0);
  ASSERT_TRUE(lock(F_WRLCK, (int64_t{1} << 32) + a));
  file.hold();
  file.get(a);
  EXPECT_EQ(errorCode(), rt::RecordHeld);
  file.get(a);
  PAR.QTY = 3;
  file.put();
  EXPECT_EQ(errorCode(), rt::RecordHeld);
  ::close(fd);   // the other program ends: its locks go
  file.put();
  EXPECT_EQ(errorCode(), 0);
}

// A station idling in a table must not keep a read open: a reader's snapshot stops
// every checkpoint of the shared write log, which then grows with each write of
// the other stations for as long as the station idles. Waiting for a key lets go.
TEST_F(RecordFileTest, WaitingForAKeyLetsGoOfTheReadSnapshot) {
  ZEPH_LOCAL_FILES_ONLY("the SQLite write log");
  for (const char* c : {"A", "B", "C"}) addPart(c, "");
  file.close();
  file.open(rt::OpenMode::Shared);
  PartsRecord writerBuf;
  rt::RecordFile writer(partsDef(), writerBuf);
  writer.open(rt::OpenMode::Shared);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode", nullptr, nullptr, nullptr), SQLITE_OK);
  // Another station's write, then a full checkpoint: busy while a read is open.
  auto writeAndCheckpoint = [&](const char* name) {
    writerBuf.CODE = "C";
    writer.get(CodeKey);
    writerBuf.NAME = name;
    writer.put();
    EXPECT_EQ(errorCode(), 0);
    int walFrames = -1, copied = -1;
    return sqlite3_wal_checkpoint_v2(raw, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &walFrames, &copied);
  };

  file.set(CodeKey);
  file.next();
  ASSERT_EQ(PAR.CODE.clip(), "A");
  EXPECT_EQ(writeAndCheckpoint("first"), SQLITE_BUSY);   // the open read pins the log

  rt::Keyboard keyboard;
  keyboard.setSource(std::make_unique<rt::ScriptedKeys>(std::deque<int>{'x'}));
  EXPECT_EQ(keyboard.ask(), 'x');
  EXPECT_EQ(writeAndCheckpoint("second"), SQLITE_OK);
  EXPECT_EQ(std::filesystem::file_size(dbPath() + "-wal"), 0u);

  file.next();   // reading goes on where it was, and sees the latest writes
  EXPECT_EQ(PAR.CODE.clip(), "B");
  file.next();
  EXPECT_EQ(PAR.NAME.clip(), "second");
  sqlite3_close(raw);
}

}  // namespace

// A read by value binds the value once; the rows read meanwhile must not change
// it (each row's key becomes the file's position while the statement still runs).
// Checks of a vendor: read backwards from the vendor's highest check number.
TEST_F(RecordFileTest, ReadsFromAValueKeepTheirBoundsWhileRowsArrive) {
  static const rt::FileDef def = [] {
    rt::FileDef d;
    d.name = "CHECKS";
    d.prefix = "CHK";
    d.path = "MENU/DATA/CHECKS.DAT";
    d.ownerId = "test";
    d.creatable = true;
    d.recordSize = 26;
    d.fields = {{"VEND", rt::FieldType::String, 0, 6}, {"NUM", rt::FieldType::String, 6, 20}};
    d.keys = {{"VEND_NUM", {0, 1}, false, false}};
    return d;
  }();
  rt::Record chk(def);
  rt::RecordFile checks(def, chk);
  checks.create();
  ASSERT_EQ(errorCode(), 0) << rt::errorText();
  const Strings rows = {"AAA 1", "ACME 10001", "ACME 10002", "ACME 10003-A-LONG-NUMBER", "BETA 1"};
  auto put = [&](const std::string& vend, const std::string& num) {
    chk.clear();
    std::memcpy(chk.data(), vend.data(), vend.size());
    std::memcpy(chk.data() + 6, num.data(), num.size());
  };
  for (const std::string& r : rows) {
    put(r.substr(0, r.find(' ')), r.substr(r.find(' ') + 1));
    checks.add();
    ASSERT_EQ(errorCode(), 0) << rt::errorText();
  }
  auto readAll = [&](bool forward) {
    Strings got;
    for (;;) {
      forward ? checks.next() : checks.previous();
      if (errorCode() != 0) break;
      const std::string raw(reinterpret_cast<const char*>(chk.data()), 26);
      got.push_back(rt::clip(raw.substr(0, 6)) + " " + rt::clip(raw.substr(6)));
    }
    return got;
  };
  chk.clear(rt::ClearTo::Highest);
  std::memcpy(chk.data(), "ACME  ", 6);
  checks.setAtValue(0);
  EXPECT_EQ(readAll(false), (Strings{"ACME 10003-A-LONG-NUMBER", "ACME 10002", "ACME 10001", "AAA 1"}));
  chk.clear(rt::ClearTo::Lowest);
  std::memcpy(chk.data(), "ACME  ", 6);
  checks.setAtValue(0);
  EXPECT_EQ(readAll(true), (Strings{"ACME 10001", "ACME 10002", "ACME 10003-A-LONG-NUMBER", "BETA 1"}));
  checks.close();
}
