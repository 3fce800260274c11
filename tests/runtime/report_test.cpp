#include "runtime/report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <sstream>
#include <vector>
#include <string>

#include "runtime/dos_names.h"
#include "runtime/errors.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets its own directory as the current directory, and the standard
// printer pointed at a file in it, so nothing reaches a real print queue.
class ReportTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = rt::deviceSettings();
    before_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("zeph_report_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    rt::deviceSettings().printer = (dir_ / "printer.out").string();
    rt::clearError();
  }
  void TearDown() override {
    rt::endReportPass();  // no print job outlives its test
    fs::current_path(before_);
    fs::remove_all(dir_);
    rt::deviceSettings() = saved_;
  }
  std::string printed() { return slurp(dir_ / "printer.out"); }

  rt::DeviceSettings saved_;
  fs::path before_, dir_;
};

// Page length 6: header 1 line, footer 2 lines (page number and a form feed).
rt::ReportLayout pagedLayout() {
  rt::ReportLayout l;
  l.pageLength = 6;
  l.title = {"TITLE"};
  l.pageHeader = rt::samePage({"HEAD"});
  l.pageFooter = [](int page) { return rt::ReportSection{"PAGE " + std::to_string(page), "\f"}; };
  return l;
}

TEST_F(ReportTest, PagesBreakBeforeASectionThatWouldNotFitAboveTheFooter) {
  rt::Report r(pagedLayout());
  ASSERT_TRUE(r.open("OUT.TXT"));
  EXPECT_EQ(r.page(), 0);
  // Page 1: TITLE HEAD a b -> 4 lines; footer needs 2 -> full.
  ASSERT_TRUE(r.print({"a"}));
  EXPECT_EQ(r.page(), 1);
  ASSERT_TRUE(r.print({"b"}));
  ASSERT_TRUE(r.print({"c1", "c2"}));  // would make 8 lines: next page
  EXPECT_EQ(r.page(), 2);
  ASSERT_TRUE(r.print({"d"}));         // HEAD c1 c2 d + footer = 6: fits exactly
  EXPECT_EQ(r.page(), 2);
  ASSERT_TRUE(r.close());
  EXPECT_EQ(slurp("OUT.TXT"),
            "TITLE\r\nHEAD\r\na\r\nb\r\nPAGE 1\r\n\f"
            "HEAD\r\nc1\r\nc2\r\nd\r\nPAGE 2\r\n\f");
  EXPECT_FALSE(r.fellBackToPrinter());
}

TEST_F(ReportTest, OversizedSectionGoesOnAFreshPageWhole) {
  rt::Report r(pagedLayout());
  ASSERT_TRUE(r.open("OUT.TXT"));
  ASSERT_TRUE(r.print({"a"}));
  ASSERT_TRUE(r.print({"1", "2", "3", "4", "5", "6", "7"}));
  ASSERT_TRUE(r.print({"z"}));
  ASSERT_TRUE(r.close());
  EXPECT_EQ(slurp("OUT.TXT"),
            "TITLE\r\nHEAD\r\na\r\nPAGE 1\r\n\f"
            "HEAD\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\nPAGE 2\r\n\f"
            "HEAD\r\nz\r\nPAGE 3\r\n\f");
}

TEST_F(ReportTest, EmptySectionStillMakesAPageAndNothingPrintedMakesNothing) {
  {
    rt::Report r(pagedLayout());
    ASSERT_TRUE(r.open("EMPTY.TXT"));
    ASSERT_TRUE(r.print({}));  // an empty listing: title, one header, the footer
    ASSERT_TRUE(r.close());
    EXPECT_EQ(slurp("EMPTY.TXT"), "TITLE\r\nHEAD\r\nPAGE 1\r\n\f");
  }
  std::ofstream("OLD.TXT") << "old text";
  rt::Report r(pagedLayout());
  ASSERT_TRUE(r.open("OLD.TXT"));
  ASSERT_TRUE(r.close());
  EXPECT_EQ(slurp("OLD.TXT"), "");  // created or emptied by the open
  EXPECT_EQ(r.page(), 0);
}

TEST_F(ReportTest, PlusAppendsWithoutItReplaces) {
  rt::ReportLayout plain;
  {
    rt::Report title(plain);
    ASSERT_TRUE(title.open("RUN.TXT"));
    ASSERT_TRUE(title.print({"title"}));
    ASSERT_TRUE(title.close());
  }
  {
    rt::Report body(plain);
    ASSERT_TRUE(body.open("+RUN.TXT"));
    ASSERT_TRUE(body.print({"body"}));
    ASSERT_TRUE(body.close());
  }
  EXPECT_EQ(slurp("RUN.TXT"), "title\r\nbody\r\n");
  {
    rt::Report again(plain);
    ASSERT_TRUE(again.open("RUN.TXT  "));  // Mem.Device is blank-padded
    ASSERT_TRUE(again.print({"new"}));
  }  // closed by the destructor
  EXPECT_EQ(slurp("RUN.TXT"), "new\r\n");
  // "+" on a file that does not exist yet creates it.
  rt::Report fresh(plain);
  ASSERT_TRUE(fresh.open("+NEW.TXT"));
  ASSERT_TRUE(fresh.print({"x"}));
  ASSERT_TRUE(fresh.close());
  EXPECT_EQ(slurp("NEW.TXT"), "x\r\n");
}

TEST_F(ReportTest, OnlyABlankNameGoesToTheStandardPrinter) {
  for (const char* device : {"", "   ", "+"}) {
    rt::Report r(rt::ReportLayout{});
    ASSERT_TRUE(r.open(device)) << "'" << device << "'";
    EXPECT_TRUE(r.fellBackToPrinter());
    ASSERT_TRUE(r.print({"to printer"}));
    ASSERT_TRUE(r.close());
    ASSERT_TRUE(rt::endReportPass());
  }
  EXPECT_EQ(printed(), "to printer\r\nto printer\r\nto printer\r\n");  // a printer is never emptied
}

TEST_F(ReportTest, AnOutputThatCannotBeOpenedIsRefusedNotPrinted) {
  struct { const char* device; const char* text; } cases[] = {
      {"NO_SUCH_DIR/OUT.TXT", "Cannot create NO_SUCH_DIR/OUT.TXT: No such file or directory"},
      {"+NO_SUCH_DIR/OUT.TXT", "Cannot create NO_SUCH_DIR/OUT.TXT: No such file or directory"},
      {"NO_SUCH_DIR/OUT.pdf", "Cannot create NO_SUCH_DIR/OUT.pdf: No such file or directory"},
      {"LPT1", "Cannot print on LPT1: No such file or directory"},  // a port set to a file it cannot open
  };
  rt::deviceSettings().ports[0] = (dir_ / "missing" / "lpt1.out").string();
  for (auto& c : cases) {
    rt::clearError();
    rt::Report r(rt::ReportLayout{});
    EXPECT_FALSE(r.open(c.device)) << c.device;
    EXPECT_EQ(rt::errorCode(), rt::AccessDenied) << c.device;
    EXPECT_EQ(rt::errorText(), c.text);
    EXPECT_FALSE(r.isOpen());
    rt::clearError();
    EXPECT_FALSE(r.print({"x"}));
    EXPECT_EQ(rt::errorCode(), rt::FileNotOpen);
  }
  EXPECT_FALSE(fs::exists(dir_ / "printer.out")) << "a name that failed was printed on paper";
  EXPECT_FALSE(fs::exists(dir_ / "NO_SUCH_DIR"));
}

TEST_F(ReportTest, DevicesMapToTheirSettings) {
  rt::deviceSettings().ports[0] = (dir_ / "lpt1.out").string();
  rt::deviceSettings().console = (dir_ / "con.out").string();
  struct { const char* device; const char* file; } cases[] = {
      {"LPT1", "lpt1.out"}, {"lpt1:", "lpt1.out"}, {"+LPT1", "lpt1.out"},
      {"LPT2", "printer.out"},  // a blank port setting prints on the standard printer
      {"PRN", "printer.out"},   {"CON", "con.out"},
  };
  for (auto& c : cases) {
    fs::remove(dir_ / c.file);
    rt::Report r(rt::ReportLayout{});
    ASSERT_TRUE(r.open(c.device)) << c.device;
    ASSERT_TRUE(r.print({c.device}));
    ASSERT_TRUE(r.close());
    ASSERT_TRUE(rt::endReportPass());
    EXPECT_EQ(slurp(dir_ / c.file), std::string(c.device) + "\r\n") << c.device;
    EXPECT_FALSE(fs::exists(dir_ / c.device)) << "no file named after the device " << c.device;
  }
  rt::Report nul(rt::ReportLayout{});
  ASSERT_TRUE(nul.open("NUL"));
  ASSERT_TRUE(nul.print({"gone"}));
  ASSERT_TRUE(nul.close());
  EXPECT_EQ(nul.target(), "/dev/null");
}

// A fake spooler that keeps each job it is given as a file of its own, named
// job.* once the whole job has come in (as a queue takes it at its end).
std::string jobSpooler(const fs::path& dir) {
  return "|t=$(mktemp '" + (dir / "part.XXXXXX").string() + "') && cat > \"$t\" && mv \"$t\" \"$(mktemp '" +
         (dir / "job.XXXXXX").string() + "')\"";
}

std::vector<std::string> jobs(const fs::path& dir) {
  std::vector<std::string> found;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("job.", 0) == 0) found.push_back(slurp(e.path()));
  std::sort(found.begin(), found.end());
  return found;
}

TEST_F(ReportTest, APassIsOneSpoolerJobWithItsCodesByteExact) {
  rt::deviceSettings().printer = jobSpooler(dir_);
  const std::string bold = std::string("\x1b" "E") + std::string(28, '\0');  // a code as prepared, NULs kept
  const std::string codes = "\x1b@\x0f\xff\x7f";
  auto pass = [&](const std::string& which) {
    rt::ReportLayout titleBlock;
    rt::Report title(titleBlock);
    ASSERT_TRUE(title.open("PRN"));
    ASSERT_TRUE(title.print({bold + which + codes}));
    ASSERT_TRUE(title.close());
    rt::Report body(pagedLayout());
    ASSERT_TRUE(body.open("+PRN"));
    ASSERT_TRUE(body.print({"body"}));
    ASSERT_TRUE(body.close());
    rt::Report banner(rt::ReportLayout{});  // the cancel banner appends the same way
    ASSERT_TRUE(banner.open("+PRN"));
    ASSERT_TRUE(banner.print({"CANCELLED", "\f"}));
    ASSERT_TRUE(banner.close());
  };
  pass("ONE");
  EXPECT_TRUE(jobs(dir_).empty()) << "the job went out before its pass ended";
  ASSERT_TRUE(rt::endReportPass());
  pass("TWO");
  pass("THREE");  // its title starts a new job: TWO goes out by itself
  ASSERT_TRUE(rt::endReportPass());
  auto one = [&](const std::string& which) {
    return bold + which + codes + "\r\nTITLE\r\nHEAD\r\nbody\r\nPAGE 1\r\n\fCANCELLED\r\n\f";
  };
  std::vector<std::string> want = {one("ONE"), one("THREE"), one("TWO")};
  EXPECT_EQ(jobs(dir_), want);
}

// Clean text: a file gets the bytes the Disk clean-up would leave (codes' NULs,
// stray CRs and Ctrl-Z out, a line feed inside a line as CR LF), appended
// parts too; a printer, even with the layout asking, keeps every byte.
TEST_F(ReportTest, CleanTextIsWrittenToFilesOnly) {
  const std::string bold = std::string("\x1b" "E") + std::string(28, '\0');
  const rt::ReportSection lines = {bold + "TOTAL\r", std::string("a\nb\x1a\0", 5), "\f"};
  rt::ReportLayout clean;
  clean.cleanText = true;
  for (const char* device : {"OUT.TXT", "+OUT.TXT", "PRN"}) {
    rt::Report r(clean);
    ASSERT_TRUE(r.open(device)) << device;
    ASSERT_TRUE(r.print(lines)) << device;
    ASSERT_TRUE(r.close()) << device;
  }
  ASSERT_TRUE(rt::endReportPass());
  const std::string once = "\x1b" "ETOTAL\r\na\r\nb\r\n\f";
  EXPECT_EQ(slurp(dir_ / "OUT.TXT"), once + once);
  EXPECT_EQ(printed(), bold + "TOTAL\r\r\n" + std::string("a\nb\x1a\0", 5) + "\r\n\f");
}

TEST_F(ReportTest, APrinterCommandThatFailsIsReportedAtTheEndOfThePass) {
  rt::deviceSettings().printer = "|cat >/dev/null; exit 3";
  rt::Report failing(rt::ReportLayout{});
  ASSERT_TRUE(failing.open("PRN"));
  ASSERT_TRUE(failing.print({"x"}));
  ASSERT_TRUE(failing.close());
  EXPECT_FALSE(rt::endReportPass());
  EXPECT_EQ(rt::errorCode(), rt::StorageError);
  EXPECT_NE(rt::errorText().find("exit status 3"), std::string::npos) << rt::errorText();
  EXPECT_TRUE(rt::endReportPass()) << "the failed job is over";
}

TEST_F(ReportTest, AFileNameIsNeverRunAsACommand) {
  // A disk file name typed by the user, with and without the append sign.
  for (const char* device : {"|touch ran", "+|touch ran"}) {
    rt::Report r(rt::ReportLayout{});
    ASSERT_TRUE(r.open(device)) << device;
    EXPECT_FALSE(r.fellBackToPrinter()) << device;
    ASSERT_TRUE(r.print({"text"}));
    ASSERT_TRUE(r.close());
  }
  EXPECT_FALSE(fs::exists(dir_ / "ran")) << "the name was run as a command";
  EXPECT_EQ(slurp(dir_ / "|touch ran"), "text\r\ntext\r\n");
}

TEST_F(ReportTest, CommandThatStopsReadingIsAnErrorNotACrash) {
  rt::deviceSettings().printer = "|exit 0";
  rt::Report r(rt::ReportLayout{});
  ASSERT_TRUE(r.open("PRN"));
  std::string line(1000, 'x');
  bool ok = true;
  for (int i = 0; i < 1000 && ok; ++i) ok = r.print({line});  // ~1 MB into a closed pipe
  ok = ok && r.close() && rt::endReportPass();
  EXPECT_FALSE(ok);
  EXPECT_EQ(rt::errorCode(), rt::StorageError);
}

TEST(DosNames, DevicesAreRecognisedTheDosWay) {
  struct { const char* name; rt::DosDevice want; } cases[] = {
      {"PRN", rt::DosDevice::Printer}, {"prn", rt::DosDevice::Printer}, {"PRN.TXT", rt::DosDevice::Printer},
      {"LPT1", rt::DosDevice::Lpt1},   {"LPT2:", rt::DosDevice::Lpt2},  {"C:\\LPT3", rt::DosDevice::Lpt3},
      {"CON", rt::DosDevice::Console}, {"nul", rt::DosDevice::Null},    {"LPT4", rt::DosDevice::None},
      {"PRNT.TXT", rt::DosDevice::None}, {"REPORT.TXT", rt::DosDevice::None}, {"", rt::DosDevice::None},
      {"LPT1  ", rt::DosDevice::Lpt1},
  };
  for (auto& c : cases) EXPECT_EQ(rt::dosDevice(c.name), c.want) << "'" << c.name << "'";
  // Names DOS keeps for devices the program does not print to.
  for (const char* name : {"AUX", "com1", "COM9.TXT", "LPT4", "lpt9:", "CLOCK$", "X\\aux.log", "PRN"})
    EXPECT_TRUE(rt::isDosDeviceName(name)) << name;
  for (const char* name : {"COM", "COM0", "COM10", "LPT", "AUXILIARY", "CONFIG.SYS", "REPORT.TXT", ""})
    EXPECT_FALSE(rt::isDosDeviceName(name)) << name;
}

TEST(DosNames, FileNamesBecomeHostPaths) {
  EXPECT_EQ(rt::hostPath("REPORT.TXT", "/data"), "REPORT.TXT");
  EXPECT_EQ(rt::hostPath("SUB\\REPORT.TXT", "/data"), "SUB/REPORT.TXT");
  EXPECT_EQ(rt::hostPath("\\RPT\\A.TXT", "/data"), "/data/RPT/A.TXT");
  EXPECT_EQ(rt::hostPath("C:\\RPT\\A.TXT", "/data/"), "/data/RPT/A.TXT");
  EXPECT_EQ(rt::hostPath("C:A.TXT", "/data"), "A.TXT");
  EXPECT_EQ(rt::hostPath("\\A.TXT", ""), "A.TXT");
}

}  // namespace
