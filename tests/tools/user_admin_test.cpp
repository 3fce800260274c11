// zeph-data user and zeph-data security: the administrator's side of the logon.
// Passwords come on standard input here (the terminal form is in tests/e2e).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "runtime/password_hash.h"
#include "tool_runner.h"

namespace {

using tooltest::TempDir;
namespace fs = std::filesystem;

// Runs the user and security commands on a fresh local company for each test. Every command is a
// process of its own, so what one step leaves for the next is in the company's files alone. The
// results are checked by exit code and message, by export, and by reading the SQLite files
// directly, which is how the tests get at the password hash that export leaves out.
class UserAdmin : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(dir.run({"init"}).exitCode, 0); }

  // The arguments are taken by value because the word "user" is put in front of them. A password
  // goes in input, with its line end.
  tooltest::Result user(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "user");
    return dir.run(args, input);
  }
  // One value of the first row a query gives ("" when none).
  std::string sql(const std::string& file, const std::string& query) {
    sqlite3* db = nullptr;
    std::string out;
    // Opened for reading only, so a look at a missing file does not create an empty one.
    if (sqlite3_open_v2((dir.path() / "MENU" / file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      // A NULL gives "" just as a missing row does; the test on the pointer keeps it from being
      // turned into a string.
      if (sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
          sqlite3_column_text(st, 0))
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      // Has to come before the close, which SQLite refuses while a statement is open. Finalizing a
      // null statement does nothing.
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
  }
  // Writes past the tool and its checks, as another program would. A failed open ends this helper
  // only; the calling test goes on.
  void sqlWrite(const std::string& file, const std::string& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "MENU" / file).c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // Gives "" when there is no such user. The number may be negative, as it is for the master
  // logon, -1.
  std::string hashOf(int seqno) {
    return sql("USER_.DAT", "SELECT PASSHASH FROM USER_ WHERE SEQNO = " + std::to_string(seqno));
  }

  TempDir dir;
};

TEST_F(UserAdmin, AddGrantRevokeListAndRemove) {
  auto r = user({"add", "Ann Smith"}, "Secret1\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Added user 1, Ann Smith, with a password; no access levels yet (zeph-data user grant)\n");
  // Outer blanks go and inner runs shrink to one. The last word becomes the last name, so this is
  // stored as "Mary Ann" and "Jones".
  ASSERT_EQ(user({"add", "  Mary Ann   Jones ", "--number", "8"}, "pw\n").exitCode, 0);
  ASSERT_EQ(user({"add", "Cher"}, "pw\n").exitCode, 0);   // no first name: the next number after 8
  EXPECT_EQ(sql("USER_.DAT", "SELECT FNAME || '|' || LNAME FROM USER_ WHERE SEQNO = 8"), "Mary Ann|Jones");
  EXPECT_EQ(sql("USER_.DAT", "SELECT LNAME FROM USER_ WHERE SEQNO = 9"), "Cher");

  for (auto [name, level] : {std::pair{"Ann Smith", "3"}, {"Ann Smith", "5"}, {"Mary Ann Jones", "1"}})
    ASSERT_EQ(user({"grant", name, level}).exitCode, 0) << name << " " << level;
  // Granting a level twice is an error, not a silent success, and so is revoking one that is not
  // there.
  r = user({"grant", "Ann Smith", "3"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "zeph-data: Ann Smith has level 3 already\n");
  EXPECT_EQ(user({"revoke", "Ann Smith", "5"}).exitCode, 0);
  r = user({"revoke", "Ann Smith", "5"});
  EXPECT_EQ(r.err, "zeph-data: Ann Smith has no level 5\n");

  // One key for each of two users, so the removal below has one to take along and one to leave.
  ASSERT_EQ(dir.run({"import", "PASS_", "-"}, "KEYNO,USERNO\n12345678,8\n23456789,1\n").exitCode, 0);
  r = user({"list"});
  EXPECT_EQ(r.exitCode, 0);
  // The whole line is compared with its column widths. Level 5 was revoked, so 3 alone is left.
  EXPECT_NE(r.out.find("     1  Ann Smith                                  3           set\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("     8  Mary Ann Jones                             1           set\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("     9  Cher                                       -           set\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 users\n"), std::string::npos);

  r = user({"remove", "Mary Ann Jones"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The counts cover the one level granted to user 8 and the one key imported for it; the two
  // exports below show that user 1 kept its own.
  EXPECT_EQ(r.out, "Removed user 8, Mary Ann Jones, with 1 access record and 1 pass-on key\n");
  EXPECT_EQ(dir.run({"export", "ACCESS_"}).out, "U_SEQNO,D_SEQNO\n1,3\n");
  EXPECT_EQ(dir.run({"export", "PASS_"}).out, "KEYNO,USERNO\n23456789,1\n");
  EXPECT_EQ(user({"remove", "Mary Ann Jones"}).exitCode, 1);

  for (const char* file : {"USER_.DAT", "ACCESS_.DAT"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "MENU" / file).c_str(), &st), 0);
    // The mask drops the file type bits. Only the owner may read and write these files.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
}

// The password is kept as a salted hash of its capitals and nowhere in the clear:
// not in any file of the company, not in export or list, never on the command line.
TEST_F(UserAdmin, APasswordIsKeptOnlyAsItsHash) {
  // Mixed case, because the hash is made from the capitals: the searches below look for the
  // capitals and for the text as typed.
  const std::string password = "Tr0ub4dor&3";
  // The carriage return must go with the newline; if it were hashed too, the match below would
  // fail.
  ASSERT_EQ(user({"add", "Ann Smith"}, password + "\r\n").exitCode, 0);
  const std::string hash = hashOf(1);
  EXPECT_TRUE(rt::passwordMatches("TR0UB4DOR&3", hash)) << hash;
  // The first 8 of the 11 characters must not match, so the password is not cut short before
  // hashing.
  EXPECT_FALSE(rt::passwordMatches("TR0UB4DO", hash));
  EXPECT_EQ(sql("USER_.DAT", "SELECT PASSWORD FROM USER_ WHERE SEQNO = 1"), "");
  ASSERT_EQ(user({"grant", "Ann Smith", "2"}).exitCode, 0);

  const auto list = user({"list"}), exported = dir.run({"export", "USER_"});
  for (const std::string& shown : {list.out + list.err, exported.out + exported.err}) {
    EXPECT_EQ(shown.find("TR0UB4DOR"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(hash), std::string::npos) << shown;
  }
  // Relies on runIn having removed its .io directory, where the password stood as the program's
  // input. The files are searched as raw bytes, so text left in unused parts of a database counts
  // too.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir.path())) {
    if (!e.is_regular_file()) continue;
    const std::string bytes = tooltest::readFile(e.path());
    EXPECT_EQ(bytes.find("TR0UB4DOR"), std::string::npos) << e.path();
    EXPECT_EQ(bytes.find(password), std::string::npos) << e.path();
  }

  // A new password replaces the hash; the old one no longer matches.
  ASSERT_EQ(user({"passwd", "Ann Smith"}, "other\n").exitCode, 0);
  EXPECT_TRUE(rt::passwordMatches("OTHER", hashOf(1)));
  EXPECT_FALSE(rt::passwordMatches("TR0UB4DOR&3", hashOf(1)));

  // A password on the command line is refused, and nothing is added.
  auto r = user({"add", "Bob Jones", "hunter2"}, "hunter2\n");
  // The same password is on standard input, so the refusal is due to the extra argument and not to
  // a missing password.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "zeph-data: usage: zeph-data user add NAME [--number N]\n");
  EXPECT_EQ(dir.run({"export", "USER_"}).out, "SEQNO,LNAME,FNAME,PASSWORD\n1,Smith,Ann,\n");
}

TEST_F(UserAdmin, RefusedInputChangesNothing) {
  // Takes number 4, which the cases below run into as a taken number and an existing name.
  ASSERT_EQ(user({"add", "Ann Smith", "--number", "4"}, "pw\n").exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    std::string input, error;
  };
  const std::string long32(32, 'q');
  // Ann Smith is the only user throughout. The cases that add Bob Jones must all fail, or the
  // later one that expects no such user would not hold.
  const Case cases[] = {
      {{"add", "Ann Abcdefghijklmnopqrstuvwxyz"}, "pw\n", "is too long"},   // 26: cut, it would be another name
      {{"add", "Abcdefghijklmnop Smith"}, "pw\n", "is too long"},          // 16
      {{"add", "   "}, "pw\n", "the name is empty"},
      {{"add", "Ann Smith"}, "pw\n", "is a user already"},
      {{"add", "Bob Jones", "--number", "4"}, "pw\n", "user number 4 is taken"},
      {{"add", "Bob Jones", "--number", "0"}, "pw\n", "0 and below are reserved"},
      {{"add", "Bob Jones", "--number", "-1"}, "pw\n", "0 and below are reserved"},
      {{"add", "Bob Jones", "--number", "32768"}, "pw\n", "1 to 32767"},
      {{"add", "Bob Jones"}, "", "no password on standard input"},
      {{"add", "Bob Jones"}, "\n", "the password is empty"},
      {{"add", "Bob Jones"}, "two words\n", "no blanks"},
      {{"add", "Bob Jones"}, "pässword\n", "no accented letters"},
      {{"add", "Bob Jones"}, long32 + "q\n", "at most 32 characters"},
      {{"passwd", "Bob Jones"}, "pw\n", "no user is called \"Bob Jones\""},
      {{"grant", "Ann Smith", "0"}, "", "a level is 1 to 32767"},
      {{"grant", "Ann Smith", "40000"}, "", "a level is 1 to 32767"},
      {{"grant", "Ann Smith", "2x"}, "", "a level is 1 to 32767"},
      {{"passwd", "Ann Smith", "--number", "3"}, "pw\n", "--number goes with user add only"},
  };
  // The hash is read apart because the export does not show it, so a changed password would go
  // unnoticed there.
  const std::string users = dir.run({"export", "USER_"}).out, hash = hashOf(4);
  for (const Case& c : cases) {
    const auto r = user(c.args, c.input);
    EXPECT_EQ(r.exitCode, 1) << c.error;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
  EXPECT_EQ(dir.run({"export", "USER_"}).out, users);
  EXPECT_EQ(hashOf(4), hash);
  // The heading alone: none of the refused levels was stored.
  EXPECT_EQ(dir.run({"export", "ACCESS_"}).out, "U_SEQNO,D_SEQNO\n");
  ASSERT_EQ(user({"add", "Long Word"}, long32 + "\n").exitCode, 0);   // 32 is the most
  // Number 5 follows Ann's 4, so the refused additions used up no number. The same length plus one
  // was refused above.
  EXPECT_TRUE(rt::passwordMatches(std::string(32, 'Q'), hashOf(5)));
}

// The master logon: a record of number -1 without a name, with the password set
// here; until then (or after remove) there is none.
TEST_F(UserAdmin, TheMasterLogonsPassword) {
  auto r = user({"master"}, "Master9\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(rt::passwordMatches("MASTER9", hashOf(-1)));
  EXPECT_NE(user({"list"}).out.find("    -1  (master logon)"), std::string::npos);
  // Setting it again replaces the hash in the same record, which the count of 1 below confirms.
  ASSERT_EQ(user({"master"}, "again\n").exitCode, 0);
  EXPECT_TRUE(rt::passwordMatches("AGAIN", hashOf(-1)));
  EXPECT_EQ(sql("USER_.DAT", "SELECT COUNT(*) FROM USER_"), "1");
  ASSERT_EQ(user({"master", "remove"}).exitCode, 0);
  EXPECT_EQ(sql("USER_.DAT", "SELECT COUNT(*) FROM USER_"), "0");
}

// A password another program wrote in the clear is reported by check and list.
TEST_F(UserAdmin, CheckAndListReportAPasswordInTheClear) {
  ASSERT_EQ(user({"add", "Ann Smith"}, "pw\n").exitCode, 0);
  // Passes first, so the failure after the insert is due to the inserted record.
  EXPECT_EQ(dir.run({"check"}).exitCode, 0);
  sqlWrite("USER_.DAT", "INSERT INTO USER_ (SEQNO, LNAME, FNAME, PASSWORD) VALUES (2, 'Jones', 'Bob', 'HUNTER2')");
  const auto check = dir.run({"check"});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE((check.out + check.err).find("a password in the clear"), std::string::npos) << check.out << check.err;
  // The report must name the problem without repeating the password; the list is held to the same
  // below.
  EXPECT_EQ((check.out + check.err).find("HUNTER2"), std::string::npos);
  const auto list = user({"list"});
  EXPECT_NE(list.out.find("     2  Bob Jones                                  -           IN THE CLEAR"), std::string::npos)
      << list.out;
  EXPECT_EQ(list.out.find("HUNTER2"), std::string::npos);
}

TEST_F(UserAdmin, SecurityIsSwitchedOnOnlyWhenSomebodyCanLogOn) {
  // With no arguments the command only tells the state; "on" and "off" change it.
  auto security = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "security");
    return dir.run(args);
  };
  EXPECT_EQ(security({}).out, "Logon and access checks are off\n");
  auto r = security({"on"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "zeph-data: nobody could log on: add a user with a password first (zeph-data user add NAME)\n");
  // The refusal must leave the stored switch at 0; otherwise the company would ask for a logon
  // that nobody has.
  EXPECT_EQ(sql("CONTROL.DAT", "SELECT SECURITY FROM CONTROL WHERE RECNO = 1"), "0");
  ASSERT_EQ(user({"master"}, "m\n").exitCode, 0);   // the master logon alone is somebody
  ASSERT_EQ(security({"on"}).exitCode, 0);
  EXPECT_EQ(sql("CONTROL.DAT", "SELECT SECURITY FROM CONTROL WHERE RECNO = 1"), "1");
  EXPECT_EQ(security({}).out, "Logon and access checks are on\n");
  ASSERT_EQ(security({"off"}).exitCode, 0);
  EXPECT_EQ(sql("CONTROL.DAT", "SELECT SECURITY FROM CONTROL WHERE RECNO = 1"), "0");
  // An unknown word is a wrong form of the command, hence 2 and not the 1 of a refused "on".
  EXPECT_EQ(security({"maybe"}).exitCode, 2);
}

}  // namespace
