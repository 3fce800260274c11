// export in key order, init's tree, and the command line of zeph-data.
#include <gtest/gtest.h>

#include "data/records_defs.h"
#include "tool_runner.h"

namespace {

using tooltest::TempDir;

// Joins the first column of the data rows with blanks, so that one string shows both which records
// came out and in what order. A code ends at the first comma or at the line end, whichever comes
// first, so a one-column CSV works too. Empty output gives an empty string: find returns npos,
// npos + 1 wraps to 0, and the loop has nothing to read.
std::string codesOf(const std::string& csv) {   // first column of each data row
  std::string codes;
  size_t at = csv.find('\n') + 1;
  while (at < csv.size()) {
    size_t comma = csv.find(',', at), end = csv.find('\n', at);
    codes += (codes.empty() ? "" : " ") + csv.substr(at, std::min(comma, end) - at);
    at = end + 1;
  }
  return codes;
}

// Four vendors whose record, name and code orders all differ, so an export in the wrong one of
// these cannot pass: C3 C1 C4 C2 as loaded, C1 C4 C3 C2 by name, C1 C2 C3 C4 by code. Adams is
// there twice to test ties, and C1 has no address, to test a key that leaves blanks out.
class ExportOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(dir.run({"init"}).exitCode, 0);
    auto r = dir.run({"import", "VENDORS", "-"},
                     "CODE,NAME,ADDRESS\n"
                     "C3,Baker,12 Elm St\n"
                     "C1,Adams,\n"
                     "C4,Adams,3 Oak Ave\n"
                     "C2,Carter,7 Ash Rd\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  TempDir dir;
};

TEST_F(ExportOrder, RecordOrderByDefault) {
  EXPECT_EQ(codesOf(dir.run({"export", "VENDORS"}).out), "C3 C1 C4 C2");
}

TEST_F(ExportOrder, KeyOrderWithDuplicatesInRecordOrder) {
  auto r = dir.run({"export", "VENDORS", "--key", "VNAME_KEY"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(codesOf(r.out), "C1 C4 C3 C2");
  // With the CSV on stdout the summary goes to stderr, so that piped rows stay pure CSV; with
  // --output it goes to stdout.
  EXPECT_EQ(r.err, "Exported 4 records of VENDORS in VNAME_KEY order\n");
  EXPECT_EQ(codesOf(dir.run({"export", "vendors", "--key", "VEN:VEND_KEY"}).out), "C1 C2 C3 C4");
}

TEST_F(ExportOrder, KeyThatLeavesBlankRecordsOutListsOnlyItsRecords) {
  // The addresses sort as text, not by house number: "12 Elm St" comes before "3 Oak Ave" and "7
  // Ash Rd".
  EXPECT_EQ(codesOf(dir.run({"export", "VENDORS", "--key", "VENADD"}).out), "C3 C4 C2");
}

TEST_F(ExportOrder, OutputFileAndUnknownKey) {
  auto r = dir.run({"export", "VENDORS", "--output", (dir.path() / "v.csv").string()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Exported 4 records of VENDORS in record order\n");
  EXPECT_EQ(codesOf(tooltest::readFile(dir.path() / "v.csv")), "C3 C1 C4 C2");
  // CSV over a data file would destroy it.
  auto overData = dir.run({"export", "VENDORS", "--output", (dir.path() / "MENU/DATA/VENDORS.DAT").string()});
  EXPECT_EQ(overData.exitCode, 1);
  EXPECT_NE(overData.err.find("a name ending in .DAT is a data file's"), std::string::npos) << overData.err;
  // The refusal alone does not prove that the data survived, so the records are read back.
  EXPECT_EQ(codesOf(dir.run({"export", "VENDORS"}).out), "C3 C1 C4 C2");
  auto bad = dir.run({"export", "VENDORS", "--key", "ZIPKEY"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("VENDORS has no key \"ZIPKEY\" (its keys: VEND_KEY, VNAME_KEY, VENADD)"),
            std::string::npos) << bad.err;
}

TEST(Init, CreatesEveryFileTheProgramNeedsWithHeadingAndStatementLines) {
  TempDir dir;
  auto r = dir.run({"init", "--heading", "Ship Shape Supply"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const rt::FileDef* def : data::allFileDefs()) {
    // The logon files are the administrator's to set up (zeph-data user add).
    bool inTree = def->base == rt::FileBase::DriveRoot && !data::isLogonFile(*def);
    // Compared with inTree rather than expected true, so a file that init must not make fails the
    // test when it appears.
    EXPECT_EQ(std::filesystem::exists(dir.path() / def->path), inTree) << def->name;
    if (inTree) {
      EXPECT_NE(r.out.find("Created " + def->path), std::string::npos) << def->name;
    }
  }
  EXPECT_EQ(dir.run({"export", "CONTROL"}).out, "HEADING\nShip Shape Supply\n");
  // Four commas are one record with five blank fields; a file without records would print the
  // header alone.
  EXPECT_EQ(dir.run({"export", "ADS"}).out, "LINE1,LINE2,LINE3,LINE4,LINE5\n,,,,\n");
  auto check = dir.run({"check"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

TEST(Init, KeepsExistingDataAndRewritesOnlyTheHeading) {
  TempDir dir;
  ASSERT_EQ(dir.run({"init"}).exitCode, 0);
  EXPECT_EQ(dir.run({"export", "CONTROL"}).out, "HEADING\nACCOUNTS PAYABLE\n");
  ASSERT_EQ(dir.run({"import", "VENDORS", "-"}, "CODE\nKEEP1\n").exitCode, 0);
  auto again = dir.run({"init", "--heading", "New Name"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("Kept    MENU/DATA/VENDORS.DAT"), std::string::npos);
  EXPECT_EQ(codesOf(dir.run({"export", "VENDORS"}).out), "KEEP1");
  // Still a single row: the second init rewrote the heading record instead of adding another.
  EXPECT_EQ(dir.run({"export", "CONTROL"}).out, "HEADING\nNew Name\n");
  EXPECT_EQ(dir.run({"export", "ADS"}).out, "LINE1,LINE2,LINE3,LINE4,LINE5\n,,,,\n");
}

TEST(Init, RefusesAHeadingThatDoesNotFit) {
  TempDir dir;
  auto r = dir.run({"init", "--heading", "A heading much longer than 22"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("--heading"), std::string::npos);
  // The heading has 29 characters. With no MENU left behind, a corrected init starts from an empty
  // directory.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "MENU"));
}

TEST(CommandLine, HelpUsageAndMistakes) {
  TempDir dir;
  // Help exits 0 and prints on stdout; a mistake in the command line exits 2 and prints on stderr,
  // apart from the 1 of a command that was understood but refused.
  struct Case { std::vector<std::string> args; int exit; const char* says; bool onStdout; };
  const Case cases[] = {
      {{"--help"}, 0, "usage: zeph-data COMMAND", true},
      {{"import", "--help"}, 0, "usage: zeph-data import FILE CSV", true},
      {{"demo", "--help"}, 0, "--vendors N", true},
      {{}, 2, "usage: zeph-data COMMAND", false},
      {{"frobnicate"}, 2, "unknown command \"frobnicate\"", false},
      {{"export"}, 2, "wrong number of arguments", false},
      {{"check", "--heading", "x"}, 2, "unknown option --heading", false},
      {{"demo", "--vendors", "many"}, 2, "--vendors must be a whole number", false},
      // Ten years back from 1805 would be before the first day number.
      {{"demo", "--today", "1805-06-01"}, 2, "--today must be a date as YYYY-MM-DD, from 1811-01-01 on", false},
      {{"init", "--heading"}, 2, "--heading needs a value", false},
  };
  for (const Case& c : cases) {
    auto r = TempDir::runIn(dir.path(), c.args, "");
    // The cases share the same assertions, so the trace tells which row failed.
    SCOPED_TRACE(c.says);
    EXPECT_EQ(r.exitCode, c.exit);
    EXPECT_NE((c.onStdout ? r.out : r.err).find(c.says), std::string::npos) << r.out << r.err;
  }
}

}  // namespace
