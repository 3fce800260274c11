// A small report run through the program's own destination calls: the real
// dialog (GETDEVICE_), SETDEST_, the clean-up, to a Disk file, to Screen, and
// cancelled.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "printing/printer_fixture.h"
#include "program/procedure_table.h"
#include "runtime/keys.h"
#include "screens/report.h"
#include "services/procedures.h"
#include "services/report_destination.h"

namespace {

namespace fs = std::filesystem;
namespace key = rt::key;
constexpr int kReject = 279;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> filesHere() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(".")) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class ReportToDestination : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    zeph::installProcedureTable();
    addVendors({"V001", "V002"});
    desc.name = "TESTRPT";
    desc.file = {&VENDORS, &Mem.VendorsOpen, "VENDORS"};
    desc.key = VendorsRecord::VEND_KEY;
    desc.at = {.read = "TESTRPT/1", .reread = "TESTRPT/2"};
    desc.pageLength = 0;
    desc.title = {.lines = 1, .texts = {{1, 3, "VENDOR LIST"}}};
    desc.detail = {.lines = 1, .fields = {{.line = 1, .col = 1, .picture = "@s4", .value = VEN.CODE}}};
  }
  void TearDown() override {
    zeph::setReportDestination({});
    zeph::setProcedureTable({});
    PrinterTest::TearDown();
  }
  void run() { runProcedure([&] { screens::runReport(desc); }); }
  screens::ReportDesc desc;
};

TEST_F(ReportToDestination, DiskAfterARefusedNameWritesTheReportAsCleanText) {
  const std::vector<std::string> before = filesHere();
  keys({'D'});
  typeText("VENDORS.DAT");
  keys({key::Enter, key::CtrlEnd});
  typeText("OUT.TXT");
  keys({key::Enter, key::Enter});
  run();
  EXPECT_FALSE(keysLeft());
  EXPECT_EQ(slurp("OUT.TXT"), "  VENDOR LIST\r\nV001\r\nV002\r\n");
  std::vector<std::string> expected = before;
  expected.push_back("OUT.TXT");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(filesHere(), expected) << "only the report was made";
}

TEST_F(ReportToDestination, ScreenWritesItsOwnTemporaryFileAndCancelWritesNothing) {
  const std::vector<std::string> before = filesHere();
  // The clean-up as the program has it, after a look at what the pass left
  // for the viewer.
  static std::string shown;
  static void (*clean)(uint8_t) = nullptr;
  zeph::ReportDestination calls = zeph::reportDestination();
  clean = calls.cleanRpt;
  calls.cleanRpt = [](uint8_t destination) {
    shown = Mem.Device + "|" + slurp(Mem.Device);
    clean(destination);
  };
  zeph::setReportDestination(calls);
  // After a pause (so the run sees no key while it prints) RejectKey leaves
  // the viewer the clean-up shows the report in.
  keys({'S', key::Enter, 0, kReject});
  run();
  EXPECT_TRUE(std::regex_match(shown, std::regex("\\$TR\\d{5}\\.TMP\\|  VENDOR LIST\r\nV001\r\nV002\r\n"))) << testing::PrintToString(shown);
  EXPECT_EQ(filesHere(), before) << "the temporary file is gone";

  keys({kReject});
  run();
  EXPECT_EQ(filesHere(), before);
}

}  // namespace
