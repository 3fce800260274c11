// zeph-data set-statement and set-company: the statement lines in ADS record 1
// and the companies of INFO, changed field by field, nothing written on a bad value.
#include <gtest/gtest.h>

#include "tool_runner.h"

namespace {

using tooltest::TempDir;

// Runs set-statement and set-company on a fresh company and reads the outcome back through export,
// whose whole text is compared, so a change to a field not meant shows too. A refused value must
// exit with 1 and leave the export as it was, while a wrong form of the command exits with 2.
TEST(SetStatement, SetsRecordOneOnlyAndRefusesALineThatDoesNotFit) {
  TempDir dir;
  ASSERT_EQ(dir.run({"init"}).exitCode, 0);
  auto r = dir.run({"set-statement", "Thank you", "", "Call 555-0100"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(dir.run({"export", "ADS"}).out, "LINE1,LINE2,LINE3,LINE4,LINE5\nThank you,,Call 555-0100,,\n");
  // The command replaces all five lines: those not given become empty instead of keeping the
  // earlier text.
  auto again = dir.run({"set-statement", "Only one"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(dir.run({"export", "ADS"}).out, "LINE1,LINE2,LINE3,LINE4,LINE5\nOnly one,,,,\n");
  // The first line would fit, but it must not be written when the second is refused.
  auto tooLong = dir.run({"set-statement", "ok", std::string(31, 'x')});
  EXPECT_EQ(tooLong.exitCode, 1);
  EXPECT_NE(tooLong.err.find("ADS.LINE2"), std::string::npos) << tooLong.err;
  EXPECT_EQ(dir.run({"export", "ADS"}).out, "LINE1,LINE2,LINE3,LINE4,LINE5\nOnly one,,,,\n");
  EXPECT_EQ(dir.run({"set-statement", "1", "2", "3", "4", "5", "6"}).exitCode, 2);
}

TEST(SetCompany, AddsThenChangesOnlyTheFieldsGivenAndRefusesBadValues) {
  TempDir dir;
  ASSERT_EQ(dir.run({"init"}).exitCode, 0);
  auto add = dir.run({"set-company", "MAIN", "--name", "Zeph Supplies", "--city", "Springfield", "--zip",
                      "627040000"});
  ASSERT_EQ(add.exitCode, 0) << add.err;
  EXPECT_NE(add.out.find("Added company MAIN"), std::string::npos);
  // Names none of the fields given before, so the name, city and zip expected below can only come
  // from the stored record.
  auto change = dir.run({"set-company", "MAIN", "--address", "12 Harbour Road", "--state", "IL"});
  ASSERT_EQ(change.exitCode, 0) << change.err;
  EXPECT_NE(change.out.find("Changed company MAIN"), std::string::npos);
  const std::string expected =
      "TITLE,CODE,NAME,ADDRESS,ADDRESS2,CITY,STATE,ZIP,PHONE,NUMBER1,NUMBER2,NUMBER3\n"
      ",MAIN,Zeph Supplies,12 Harbour Road,,Springfield,IL,627040000,,0,0,0\n";
  EXPECT_EQ(dir.run({"export", "INFO"}).out, expected);
  // The first two would change MAIN, the third would add a company. The message must name the INFO
  // field at fault.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"set-company", "MAIN", "--state", "ILL"},
                                              {"set-company", "MAIN", "--zip", "12a"},
                                              {"set-company", "TOOLONGCODE", "--name", "X"}}) {
    auto r = dir.run(bad);
    EXPECT_EQ(r.exitCode, 1) << bad.back();
    EXPECT_NE(r.err.find("INFO."), std::string::npos) << r.err;
  }
  // Neither a changed MAIN nor a new row may be left by the refused commands.
  EXPECT_EQ(dir.run({"export", "INFO"}).out, expected);
  EXPECT_EQ(dir.run({"set-company", "MAIN", "--colour", "red"}).exitCode, 2);
}

}  // namespace
