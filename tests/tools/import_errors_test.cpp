// Import is all or nothing: any bad row stops it with a message naming the line
// and the field, a non-zero exit, and the file exactly as it was.
#include <gtest/gtest.h>

#include "tool_runner.h"

namespace {

using tooltest::TempDir;
using namespace std::string_literals;

// One refused import. The file name is both the import's target and what picks the seed record in
// the test. The CSV is a std::string because one row holds a NUL byte, at which a C string would
// end.
struct BadImport {
  const char* name;
  const char* file;
  std::string csv;
  const char* says;   // the message must contain this
};

const BadImport kBadImports[] = {
    {"not a number", "VENDORS", "CODE,LIMIT\nB1,12\nB2,12x\n", "line 3, field LIMIT: \"12x\" is not a number"},
    {"unknown column", "VENDORS", "CODE,COLOUR\nB1,red\n", "line 1: VENDORS has no field \"COLOUR\""},
    {"a group is no column", "PRNCTL_", "NAME,BOLD\nLaser,x\n", "line 1, field BOLD"},
    {"column twice", "VENDORS", "CODE,code\nB1,B1\n", "line 1: the field CODE is named twice"},
    {"text too long", "VENDORS", "CODE\nB1\nTOOLONGCODE\n", "line 3, field CODE: \"TOOLONGCODE\" is too long"},
    {"rate of 10 does not fit", "TAXCODE", "TAXCODE,PERCENT\nT1,0.0625\nT2,10\n", "line 3, field PERCENT: \"10\" does not fit"},
    {"too many decimals", "VENDORS", "CODE,LIMIT\nB1,1.234\n", "line 2, field LIMIT: \"1.234\" has more than 2 decimal places"},
    {"no such date", "VENDORS", "CODE,STARTDATE\nB1,2024-02-30\n", "line 2, field STARTDATE: \"2024-02-30\" is not a real date"},
    {"not a date", "ORDERAP", "ORDER,DATE\n5,12/01/24\n", "line 2, field DATE: \"12/01/24\" is not a date"},
    {"short out of range", "TAGFILE_", "USR,TBL,PTR\n1,40000,3\n", "line 2, field TBL: \"40000\" does not fit"},
    {"long out of range", "PAYMENTP", "ORDER\n2147483648\n", "line 2, field ORDER"},
    {"not in code page 437", "VENDORS", "CODE,NAME\nB1,Caf\xc3\xa9 \xe2\x82\xac\n", "line 2, field NAME: \"Café €\" has the character \"€\""},
    {"malformed UTF-8", "VENDORS", "CODE,NAME\nB1,\xff\xfe\n", "line 2, field NAME"},
    {"duplicate in the CSV", "VENDORS", "CODE,NAME\nB1,One\nB2,Two\nB1,Again\n", "line 4, field CODE: \"B1\" is already in VENDORS (key VEND_KEY is unique)"},
    {"duplicate of a stored record", "VENDORS", "CODE\nB1\nOLD1\n", "line 3, field CODE: \"OLD1\" is already in VENDORS"},
    {"two-field unique key", "USER_", "SEQNO,LNAME,FNAME\n1,Smith,Ann\n2,Smith,Ann\n", "line 3, field LNAME, FNAME: \"Smith, Ann\""},
    {"a password in the clear", "USER_", "SEQNO,LNAME,PASSWORD\n1,Smith,\n2,Jones,SECRET\n", "line 3, field PASSWORD: a password is never kept in the clear"},
    {"wrong number of fields", "VENDORS", "CODE,NAME\nB1,One\nB2\n", "line 3 has 1 fields; the header names 2"},
    {"a line break is no text", "VENDORS", "CODE,NAME\nB1,ok\nB2,\"two\nlines\"\n", "line 3, field NAME: \"two\\x0Alines\" has the control character 0x0A"},
    {"a NUL is no text", "VENDORS", "CODE,NAME\nB1,a\0b\n"s, "line 2, field NAME: \"a\\x00b\" has the control character 0x00"},
    {"a long value is cut in the message", "VENDORS", "CODE\nB1\nB2345678901234567890123456789012345678901234567890123456789012345678901234567890\n",
     "line 3, field CODE: \"B23456789012345678901234567890123456789012345678901234567890...\" (80 characters) is too long"},
    {"lines counted after quotes", "VENDORS", "CODE,NAME\nB1,\"a,b\"\nB2,x\nB3,\"a\"\"b\"\nTOOLONGCODE,y\n", "line 5, field CODE"},
    {"CR line ends", "VENDORS", "CODE,NAME\rB1,x\r\rTOOLONGCODE,y\r", "line 4, field CODE"},
    {"CR LF line ends", "VENDORS", "CODE,NAME\r\nB1,x\r\n\r\nTOOLONGCODE,y\r\n", "line 4, field CODE"},
    {"mixed line ends", "VENDORS", "CODE,NAME\rB1,x\nB2,y\r\nTOOLONGCODE,z\n", "line 4, field CODE"},
    {"YYYYMMDD that is no date", "ORDERAP", "ORDER,DATE\n5,20240101\n6,20241301\n", "line 3, field DATE: \"20241301\" is not a real date (YYYYMMDD"},
    {"a day number is marked", "ORDERAP", "ORDER,DATE\n5,#12x\n", "line 2, field DATE: \"#12x\" is not a day number (#N)"},
    {"quote not closed", "VENDORS", "CODE,NAME\nB1,\"open\n", "line 2: a quoted field is not closed"},
    {"text after a quote", "VENDORS", "CODE,NAME\nB1,\"a\"b\n", "line 2: text after a closing quote"},
    {"empty input", "VENDORS", "", "no header row"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadImport's namespace.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const BadImport& c, std::ostream* os) { *os << c.name; }

class ImportErrors : public ::testing::TestWithParam<BadImport> {};

// Seeds the file, takes an export as the reference, runs the bad import and exports again. The
// setup steps use ASSERT, since a comparison with a reference that was never made would mean
// nothing.
TEST_P(ImportErrors, StopWithLineAndFieldAndChangeNothing) {
  const BadImport& c = GetParam();
  TempDir dir;
  ASSERT_EQ(dir.run({"init"}).exitCode, 0);
  // One record already there, so that "unchanged" means something.
  std::string seed = std::string(c.file) == "VENDORS" ? "CODE,NAME\nOLD1,Old vendor\n"
                     : std::string(c.file) == "USER_" ? "SEQNO,LNAME\n9,Old\n"
                     : std::string(c.file) == "TAGFILE_" ? "USR,TBL,PTR\n9,9,9\n"
                     : std::string(c.file) == "TAXCODE" ? "TAXCODE\nOL\n"
                     : std::string(c.file) == "PRNCTL_" ? "NAME\nOld printer\n"
                                                       : "ORDER\n777\n";
  // The last branch of the seed serves ORDERAP and PAYMENTP, which both have an ORDER column; a
  // case for another file needs a branch of its own. The seed import also creates USER_ and
  // TAGFILE_, which init does not make, so the refusal can say "is unchanged" and not "was not
  // created". OLD1 is also the stored code that one of the duplicate cases repeats.
  auto seeded = dir.run({"import", c.file, "-"}, seed);
  ASSERT_EQ(seeded.exitCode, 0) << seeded.err;
  auto before = dir.run({"export", c.file});
  ASSERT_EQ(before.exitCode, 0);

  auto r = dir.run({"import", c.file, "-"}, c.csv);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("is unchanged"), std::string::npos) << r.err;
  // The "Imported ..." line belongs to stdout, so a refused import must print nothing there.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.run({"export", c.file}).out, before.out);
}

// Test names may hold only letters, digits and underscores, so other characters in a case's name
// become "_". Names must still differ after that: "a-b" and "a b" would collide.
INSTANTIATE_TEST_SUITE_P(Table, ImportErrors, ::testing::ValuesIn(kBadImports),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // isalnum is undefined for negative values, which a plain char can
                           // have, hence the cast.
                           for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(Import, HeaderInAnyCaseWithPrefixAndFieldsLeftOutAreBlank) {
  TempDir dir;
  ASSERT_EQ(dir.run({"init"}).exitCode, 0);
  auto r = dir.run({"import", "vendors", "-"},
                   "ven:code,Name,limit\r\nA1,First,12\r\n\r\nA2,\"Second, Inc.\",-0.5\r\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Two records, as the empty line between them is skipped, and the file is named in its own
  // spelling although "vendors" was typed.
  EXPECT_EQ(r.out, "Imported 2 records into VENDORS (MENU/DATA/VENDORS.DAT)\n");
  auto e = dir.run({"export", "VENDORS"});
  // Columns missing from the header come out as empty text, 0 or 0.00 according to their type, and
  // the limit 12 is written with its two decimals as 12.00.
  EXPECT_NE(e.out.find("\nA1,First,,,,0,,,,,0,,,0,0,0,0,,,,,,12.00,0.00,0,,,,,,,0,,,,,,,0\n"),
            std::string::npos) << e.out;
  // The comma inside the name makes export quote it again; without quotes the row would gain a
  // column.
  EXPECT_NE(e.out.find("\nA2,\"Second, Inc.\",,,,0,"), std::string::npos);
  EXPECT_NE(e.out.find(",-0.50,0.00,"), std::string::npos);
}

// Spreadsheets save "CSV UTF-8" with a byte-order mark, and people write
// "CODE, SHIPPER": neither may turn a known column into an unknown one.
TEST(Import, ByteOrderMarkAndBlanksAroundHeaderNames) {
  TempDir dir;
  ASSERT_EQ(dir.run({"init"}).exitCode, 0);
  // The literal is split after the mark because a hex escape takes in every hex digit that
  // follows, and the "c" of "code" is one.
  auto r = dir.run({"import", "SHIP", "-"}, "\xEF\xBB\xBF" "code,  shipper \nUP,Ground\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(dir.run({"export", "SHIP"}).out, "CODE,SHIPPER\nUP,Ground\n");
  // A mark is only skipped at the very start; a broken one is refused.
  auto broken = dir.run({"import", "SHIP", "-"}, "\xEF\xBB" "CODE\nFX\n");
  // Only two of the mark's three bytes are there. The refusal names the mark itself, not an
  // unknown column with unreadable characters in front of CODE.
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_NE(broken.err.find("line 1: the text starts with a broken byte-order mark"), std::string::npos)
      << broken.err;
}

TEST(Import, UnknownFileAndMissingTreeAreRefused) {
  TempDir dir;
  auto none = dir.run({"import", "VENDOR", "-"}, "CODE\nA\n");
  // VENDOR is one letter short of VENDORS and is not taken for it. There is no tree yet in either
  // import, so the name is judged first, and only a known name gets the advice to run init.
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("no data file is called \"VENDOR\""), std::string::npos);
  auto missing = dir.run({"import", "VENDORS", "-"}, "CODE\nA\n");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("run zeph-data init first"), std::string::npos) << missing.err;
}

}  // namespace
