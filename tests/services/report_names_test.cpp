/*
 * Checks which disk names a report may use and how a name is marked for appending. The first test
 * compares the refusal text of many names, where an empty text means the name is accepted. The
 * second works in a temporary directory and writes one file in two passes: the title creates it,
 * then markAppend puts "+" before the name so that the body is added, and unmarkAppend restores
 * the name.
 */
#include "services/report_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/errors.h"
#include "runtime/report.h"
#include "services/globals.h"

namespace {

namespace fs = std::filesystem;

TEST(DiskNames, TheOneCheckRefusesWhatAReportMustNotOverwrite) {
  resetGlobals();
  const std::string dat = "Name cannot end with \".DAT\"", data = "Name belongs to a data file",
                    own = "Name is a file of the program", device = "Name is a device, not a file",
                    plus = "Name cannot start with \"+\"", screen = "Name is kept for screen output",
                    blank = "Enter a file name";
  // Letter case, a directory before the name and blanks around it do not change the verdict. The
  // screen-output names need five digits: "$TR48213.TMP" is refused, while "$TR4821.TMP" with four
  // passes.
  struct { const char* name; std::string want; } cases[] = {
      {"REPORT.TXT", ""}, {"REPORT.DA", ""}, {"STMT.pdf", ""}, {"C:\\RPT\\JAN.PRT", ""},
      {"report.dat", dat}, {"REPORT.DAT", dat}, {"A.Dat", dat}, {"\\MENU\\DATA\\VENDORS.DAT  ", dat},
      {"USER_.DAT", dat}, {"tagfile_.dat", dat},
      {"VENDORS.DAT-wal", data}, {"vendors.dat-SHM", data}, {"X.DAT-journal", data},
      {"ORDERAP.DAT.lck", data}, {"UNITS.JNL", data}, {"units.jnl-wal", data},
      {"ERROR.LOG", own}, {"error.log", own}, {"SUB\\HELP.HLP", own},
      {"$TR48213.TMP", screen}, {"$ti00001.tmp", screen}, {"$TR4821.TMP", ""},
      {"PRN", device}, {"lpt1", device}, {"LPT3:", device}, {"CON.TXT", device}, {"NUL", device},
      {"AUX", device}, {"COM1", device}, {"C:\\X\\com2.out", device},
      {"+REPORT.TXT", plus}, {"  +X", plus},
      {"", blank}, {"     ", blank}, {"C:\\", blank},
  };
  for (auto& c : cases) EXPECT_EQ(diskNameRefusal(c.name), c.want) << "'" << c.name << "'";
  for (auto& c : cases) EXPECT_LE(diskNameRefusal(c.name).size(), kDeviceNameWidth) << "fits Mem.Message";

  Tag.FileName = "TAGS.TAG";  // the tag file is whatever the setting names
  EXPECT_EQ(diskNameRefusal("tags.tag"), own);
  resetGlobals();
}

// A name of the full 30 characters, title block and body through the append
// sign: both in the file of that name, none in a name one character shorter.
TEST(DiskNames, TheAppendSignNeverCutsAFullLengthName) {
  const fs::path before = fs::current_path();
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directory.
  const fs::path dir = fs::temp_directory_path() / ("zeph_names_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);

  // 26 letters and the 4 characters of ".TXT" make exactly 30.
  std::string device = std::string(26, 'R') + ".TXT";
  ASSERT_EQ(device.size(), kDeviceNameWidth);
  const std::string name = device;
  {
    rt::Report title(rt::ReportLayout{});
    ASSERT_TRUE(title.open(device));
    ASSERT_TRUE(title.print({"title"}));
    ASSERT_TRUE(title.close());
  }
  // The result tells whether the sign was added here, and must be handed to unmarkAppend, which
  // takes off only a sign that markAppend added. With it the name is 31 characters long, so a
  // device field needs room beyond the name width.
  bool added = markAppend(device);
  EXPECT_TRUE(added);
  EXPECT_EQ(device, "+" + name);
  EXPECT_LE(device.size(), kDeviceWidth);
  EXPECT_FALSE(markAppend(device)) << "a name with the sign gets no second one";
  {
    rt::Report body(rt::ReportLayout{});
    ASSERT_TRUE(body.open(device));
    ASSERT_TRUE(body.print({"body"}));
    ASSERT_TRUE(body.close());
  }
  unmarkAppend(device, added);
  EXPECT_EQ(device, name);
  std::ifstream in(dir / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "title\r\nbody\r\n");
  // Had the sign pushed off the last character, the body would have gone to a second file, so the
  // directory must hold just one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);

  std::string kept = "+KEPT.TXT";  // a name that came with its sign keeps it after the pass
  unmarkAppend(kept, markAppend(kept));
  EXPECT_EQ(kept, "+KEPT.TXT");

  // Leaves the directory before deleting it, since later tests in this process need a current
  // directory that exists.
  fs::current_path(before);
  fs::remove_all(dir);
}

}  // namespace
