#include "runtime/report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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

TEST_F(ReportTest, BlankOrUnopenableNameGoesToTheStandardPrinter) {
  for (const char* device : {"", "   ", "+", "NO_SUCH_DIR/OUT.TXT"}) {
    fs::remove(dir_ / "printer.out");
    rt::Report r(rt::ReportLayout{});
    ASSERT_TRUE(r.open(device)) << "'" << device << "'";
    EXPECT_TRUE(r.fellBackToPrinter());
    ASSERT_TRUE(r.print({"to printer"}));
    ASSERT_TRUE(r.close());
    EXPECT_EQ(printed(), "to printer\r\n") << "'" << device << "'";
  }
  EXPECT_FALSE(fs::exists(dir_ / "NO_SUCH_DIR"));
}

TEST_F(ReportTest, NoPrinterEitherIsAnErrorValue) {
  rt::deviceSettings().printer = (dir_ / "missing" / "printer.out").string();
  rt::Report r(rt::ReportLayout{});
  EXPECT_FALSE(r.open("NO_SUCH_DIR/OUT.TXT"));
  EXPECT_EQ(rt::errorCode(), rt::AccessDenied);
  EXPECT_NE(rt::errorText().find("NO_SUCH_DIR/OUT.TXT"), std::string::npos) << rt::errorText();
  EXPECT_FALSE(r.isOpen());
  rt::clearError();
  EXPECT_FALSE(r.print({"x"}));
  EXPECT_EQ(rt::errorCode(), rt::FileNotOpen);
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
    EXPECT_EQ(slurp(dir_ / c.file), std::string(c.device) + "\r\n") << c.device;
    EXPECT_FALSE(fs::exists(dir_ / c.device)) << "no file named after the device " << c.device;
  }
  rt::Report nul(rt::ReportLayout{});
  ASSERT_TRUE(nul.open("NUL"));
  ASSERT_TRUE(nul.print({"gone"}));
  ASSERT_TRUE(nul.close());
  EXPECT_EQ(nul.target(), "/dev/null");
}

TEST_F(ReportTest, PrinterCommandGetsTheOutputAndItsFailureIsReported) {
  rt::deviceSettings().printer = "|cat > '" + (dir_ / "spooled.out").string() + "'";
  {
    rt::Report r(rt::ReportLayout{});
    ASSERT_TRUE(r.open("PRN"));
    ASSERT_TRUE(r.print({"line 1", "line 2\f"}));
    ASSERT_TRUE(r.close());
    EXPECT_EQ(slurp(dir_ / "spooled.out"), "line 1\r\nline 2\f");
  }
  rt::deviceSettings().printer = "|cat >/dev/null; exit 3";
  rt::Report failing(rt::ReportLayout{});
  ASSERT_TRUE(failing.open("PRN"));
  ASSERT_TRUE(failing.print({"x"}));
  EXPECT_FALSE(failing.close());
  EXPECT_EQ(rt::errorCode(), rt::StorageError);
  EXPECT_NE(rt::errorText().find("exit status 3"), std::string::npos) << rt::errorText();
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
  ok = ok && r.close();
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
