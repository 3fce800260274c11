// The report engine over a small vendor file, with stand-ins for the
// destination dialog and the clean-up, output to a Disk file or the printer
// device captured in a file.
#include "screens/report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/open_files.h"
#include "data/records.h"
#include "runtime/dos_names.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/report.h"
#include "services/globals.h"
#include "services/report_destination.h"
#include "support/screen_data.h"

namespace {

namespace fs = std::filesystem;
namespace key = rt::key;
constexpr int kReject = 279;

// What the stand-ins were asked, and what the dialog answers.
struct Calls {
  uint8_t destination = 3;
  int16_t copies = 1;
  std::string device = "OUT.TXT";
  bool accept = true;
  int dialogs = 0, cancels = 0;
  std::vector<uint8_t> cleaned{};
  std::vector<std::string> statusAtClean{}; // row 25 as the pass ended
};
Calls g;
rt::HeadlessScreen* g_screen = nullptr;

zeph::ReportDestination standIns() {
  zeph::ReportDestination d;
  d.getDevice = [](uint8_t& dest, int16_t& copies, bool) {
    ++g.dialogs;
    dest = g.destination;
    copies = g.copies;
    Mem.Device = g.device;
    return g.accept;
  };
  d.setDest = [](uint8_t dest) {
    if (dest == 1 && Mem.Device.empty()) Mem.Device = "PRN";
    return true;
  };
  d.showCancel = [] {
    ++g.cancels;
    std::string device = "+" + Mem.Device;
    rt::Report banner(rt::ReportLayout{});
    banner.open(device);
    banner.print({"*  REPORT CANCELLED  *"});
    banner.close();
  };
  d.cleanRpt = [](uint8_t dest) { g.cleaned.push_back(dest); };
  return d;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ReportEngine : public ScreenDataTest {
 protected:
  void SetUp() override {
    ScreenDataTest::SetUp();
    g = Calls{};
    g_screen = &headless();
    saved_ = rt::deviceSettings();
    rt::deviceSettings().printer = (fs::path(dir()) / "printer.out").string();
    zeph::setReportDestination(standIns());
    // A cleanRpt stand-in that also records the status line as the pass ended.
    zeph::ReportDestination d = standIns();
    d.cleanRpt = [](uint8_t dest) {
      g.cleaned.push_back(dest);
      g.statusAtClean.push_back(g_screen->rowText(25));
    };
    zeph::setReportDestination(d);

    desc.name = "TESTRPT";
    desc.file = {&VENDORS, &Mem.VendorsOpen, "VENDORS"};
    desc.key = VendorsRecord::VEND_KEY;
    desc.at = {.read = "TESTRPT/1", .reread = "TESTRPT/2"};
    desc.pageLength = 5;   // header, three details, footer
    desc.title = {.lines = 1, .texts = {{1, 3, "VENDOR LIST"}}};
    desc.pageHeader = {.lines = 1, .texts = {{1, 1, "Code"}, {1, 20, "PAGE"}},
                       .fields = {{.line = 1, .col = 25, .picture = "@n3", .pageNumber = true}}};
    desc.detail = {.lines = 1, .fields = {{.line = 1, .col = 1, .picture = "@s4", .value = VEN.CODE},
                                          {.line = 1, .col = 7, .picture = "@s10", .value = VEN.NAME}}};
    desc.pageFooter = {.lines = 1, .texts = {{1, 1, "----"}}, .formFeed = true};
  }
  void TearDown() override {
    rt::endReportPass();
    zeph::setReportDestination({});
    rt::deviceSettings() = saved_;
    ScreenDataTest::TearDown();
  }
  // Vendors V001, V002 ... (record numbers 1, 2 ...), written in one transaction.
  void vendors(int n) {
    int32_t here = 0;
    OPEN_(VENDORS, Mem.VendorsOpen, here, VEN, "VENDORS");
    VENDORS.begin();
    for (int i = 1; i <= n; ++i) {
      char code[8];
      std::snprintf(code, sizeof code, "V%03d", i);
      VEN.clear();
      VEN.CODE = code;
      VEN.NAME = std::string("Name ") + code;
      VENDORS.add();
    }
    VENDORS.commit();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    CLOSE_(VENDORS, Mem.VendorsOpen, here);
  }
  // The status line as the pass ended, without the blanks around it.
  static std::string lastStatus() {
    if (g.statusAtClean.empty()) return "(no pass ended)";
    const std::string& r = g.statusAtClean.back();
    const size_t a = r.find_first_not_of(' '), b = r.find_last_not_of(' ');
    return a == std::string::npos ? "" : r.substr(a, b - a + 1);
  }
  void run() { runProcedure([&] { screens::runReport(desc); }); }
  std::string disk() { return slurp(fs::path(dir()) / "OUT.TXT"); }
  std::string printer() { return slurp(fs::path(dir()) / "printer.out"); }

  screens::ReportDesc desc;
  rt::DeviceSettings saved_;
};

const std::string kTwoPages =
    "  VENDOR LIST\r\n"
    "Code               PAGE   1\r\n"
    "V001  Name V001\r\nV002  Name V002\r\nV003  Name V003\r\n"
    "----\f"
    "Code               PAGE   2\r\n"
    "V004  Name V004\r\nV005  Name V005\r\n"
    "----\f";

TEST_F(ReportEngine, TheTitleOnceThenPagesWithHeaderFooterAndPageNumbers) {
  vendors(5);
  run();
  EXPECT_EQ(disk(), kTwoPages);
  EXPECT_EQ(g.dialogs, 1);
  EXPECT_EQ(g.cancels, 0);
  EXPECT_EQ(g.cleaned, std::vector<uint8_t>{3});
  EXPECT_EQ(Mem.Device, "OUT.TXT");   // the append sign taken away again
  EXPECT_EQ(g.statusAtClean.size(), 1u);
  EXPECT_EQ(lastStatus(), "5 Records, 5 Processed, 5 Printed,  <Esc> to Abort");
  EXPECT_EQ(Mem.VendorsOpen, 0);
  EXPECT_EQ(rt::screen().openWindowCount(), 0);
}

// Copies to the printer, and the run-again question: every pass is a title
// block and a body of its own, gathered by the printer device.
TEST_F(ReportEngine, CopiesAndRunAgainRepeatTheWholePass) {
  vendors(2);
  const std::string pass =
      "  VENDOR LIST\r\nCode               PAGE   1\r\nV001  Name V001\r\nV002  Name V002\r\n----\f";
  struct Case {
    int16_t copies;
    bool runAgain;
    std::vector<int> keys;
    int passes;
  };
  for (const Case& c : {Case{3, false, {}, 3}, Case{1, true, {0, 'Y', 0, 'N'}, 2}, Case{1, true, {0, kReject}, 1}}) {
    SCOPED_TRACE(std::to_string(c.copies) + (c.runAgain ? " run again" : ""));
    fs::remove(fs::path(dir()) / "printer.out");
    g = Calls{.destination = 1, .copies = c.copies, .device = ""};
    desc.runAgain = c.runAgain;
    for (int k : c.keys) keys({k});
    run();
    std::string want;
    for (int i = 0; i < c.passes; ++i) want += pass;
    EXPECT_EQ(printer(), want);
    EXPECT_EQ(g.cleaned.size(), static_cast<size_t>(c.passes));
    EXPECT_FALSE(keysLeft());
  }
}

// Esc or RejectKey seen at a time slice stops the pass: the records after it
// are not printed, the banner follows the body, the copies still due are not
// run. Another key pauses; Esc then stops, anything else goes on.
TEST_F(ReportEngine, TheKeyboardStopsOrPausesThePass) {
  vendors(5);
  Rpt.SliceMs = 0;   // look at the keyboard after every record
  struct Case {
    std::vector<int> typed;   // typed after the second record
    std::vector<int> answers; // keys the pause waits for
    bool stops;
  };
  for (const Case& c : {Case{{key::Esc}, {}, true}, Case{{kReject}, {}, true}, Case{{'x'}, {0, key::Esc}, true},
                        Case{{'x'}, {0, 'g'}, false}}) {
    SCOPED_TRACE(c.typed[0]);
    g = Calls{.copies = 1};
    desc.onRecord = [&](screens::ReportRun& r) {
      if (r.printed() == 2)
        for (int k : c.typed) rt::keyboard().push(k);
      return screens::Change::None;
    };
    std::vector<bool> endedStopped;
    desc.endPass = [&](screens::ReportRun& r) {
      endedStopped.push_back(r.stopped());
      return screens::Change::None;
    };
    for (int k : c.answers) keys({k});
    run();
    EXPECT_EQ(endedStopped, std::vector<bool>{c.stops});
    if (c.stops) {
      EXPECT_EQ(disk(),
                "  VENDOR LIST\r\nCode               PAGE   1\r\nV001  Name V001\r\nV002  Name V002\r\n----\f"
                "*  REPORT CANCELLED  *\r\n");
      EXPECT_EQ(g.cancels, 1);
    } else {
      EXPECT_EQ(disk(), kTwoPages);
      EXPECT_EQ(g.cancels, 0);
    }
    EXPECT_EQ(g.cleaned.size(), 1u);
    EXPECT_FALSE(keysLeft());
  }
}

// On a file large enough to take several time slices the status line is sent
// about once per slice, not per record, and the pass ends with the exact count.
TEST_F(ReportEngine, ProgressIsSentOncePerTimeSliceAndExactlyAtTheEnd) {
  vendors(1500);
  desc.detail.lines = 0;   // nothing printed: the loop and its progress only
  const int before = headless().presents();
  const auto start = std::chrono::steady_clock::now();
  run();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  const int sent = headless().presents() - before;
  EXPECT_LE(sent, 8 + ms / 100) << sent << " screens sent in " << ms << " ms for 1500 records";
  EXPECT_EQ(lastStatus(), "1500 Records, 1500 Processed, 1500 Printed,  <Esc> to Abort");
}

// The tag check keeps only the records it says are tagged; every record read
// counts as processed.
TEST_F(ReportEngine, TheTagCheckLimitsTheRecordsPrinted) {
  vendors(5);
  int opened = 0, closed = 0;
  desc.tags = {.open = [&] { ++opened; },
               .tagged = [](int64_t rec) { return rec == 2 || rec == 5; },
               .close = [&] { ++closed; }};
  run();
  EXPECT_EQ(disk(), "  VENDOR LIST\r\nCode               PAGE   1\r\nV002  Name V002\r\nV005  Name V005\r\n----\f");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(lastStatus(), "5 Records, 5 Processed, 2 Printed,  <Esc> to Abort");
}

// A body that keeps no record (an empty file, nothing tagged) still prints its
// one page: the title, the page header and the footer.
TEST_F(ReportEngine, NoRecordKeptStillPrintsTheHeaderAndFooter) {
  for (int n : {0, 3}) {
    SCOPED_TRACE(n);
    if (n > 0) vendors(n);
    desc.tags = {.tagged = [](int64_t) { return false; }};
    run();
    EXPECT_EQ(disk(), "  VENDOR LIST\r\nCode               PAGE   1\r\n----\f");
  }
}

// The hooks steer the pass: onRecord ending the loop early (one vendor's
// statement), endPass printing a section of the report's own into the body.
TEST_F(ReportEngine, HooksEndTheLoopAndPrintSectionsOfTheirOwn) {
  vendors(5);
  int64_t kept = 0;
  const screens::ReportSectionDef total{.lines = 1, .texts = {{1, 1, "TOTAL"}},
                                        .fields = {{.line = 1, .col = 7, .picture = "@n3", .value = kept}}};
  desc.onRecord = [](screens::ReportRun&) {
    return VEN.CODE.clip() == "V003" ? screens::Change::Leave : screens::Change::None;
  };
  desc.endPass = [&](screens::ReportRun& r) {
    kept = r.printed() - 1;
    EXPECT_TRUE(r.print(total));
    return screens::Change::None;
  };
  run();
  EXPECT_EQ(disk(), "  VENDOR LIST\r\nCode               PAGE   1\r\nV001  Name V001\r\nV002  Name V002\r\n"
                    "TOTAL   2\r\n----\f");
  EXPECT_EQ(g.cleaned.size(), 1u);
}

// Another station deletes the record the caller had current, and another,
// once the run has begun: the report goes on without them and the remembered
// record, gone, is forgotten rather than ending the program.
TEST_F(ReportEngine, ARecordDeletedByAnotherStationDuringTheRunIsNotFatal) {
  sSingleMulti = "M";
  vendors(5);
  int32_t here = 0;
  OPEN_(VENDORS, Mem.VendorsOpen, here, VEN, "VENDORS");
  VENDORS.get(int64_t{3});
  ASSERT_EQ(rt::errorCode(), 0);
  desc.startPass = [&](screens::ReportRun&) {
    OtherStation<VendorsRecord> other(data::vendorsDef());
    for (int64_t rec : {3, 4}) {
      other.file.get(rec);
      other.file.remove();
      EXPECT_EQ(rt::errorCode(), 0);
    }
    return screens::Change::None;
  };
  run();
  EXPECT_EQ(disk(), "  VENDOR LIST\r\nCode               PAGE   1\r\nV001  Name V001\r\nV002  Name V002\r\nV005  Name V005\r\n----\f");
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(VEN.CODE.clip(), "");
  CLOSE_(VENDORS, Mem.VendorsOpen, here);
}

// A Disk name that cannot be created stops the run with the reason; nothing
// goes to the printer instead. A cancelled dialog runs nothing.
TEST_F(ReportEngine, AnOutputThatCannotBeCreatedOrACancelledDialogPrintsNothing) {
  vendors(2);
  g.device = "NODIR/OUT.TXT";
  keys({0, key::Enter});   // the message waits for a key
  desc.endPass = [](screens::ReportRun&) {
    ADD_FAILURE() << "the body ran";
    return screens::Change::None;
  };
  run();
  ASSERT_FALSE(snaps().empty());
  EXPECT_NE(snaps().back().text.find("Cannot create NODIR/OUT.TXT"), std::string::npos) << snaps().back().text;
  EXPECT_FALSE(fs::exists(fs::path(dir()) / "printer.out"));
  EXPECT_TRUE(g.cleaned.empty());   // no output was made
  EXPECT_FALSE(keysLeft());

  g = Calls{.accept = false};
  run();
  EXPECT_EQ(g.dialogs, 1);
  EXPECT_TRUE(g.cleaned.empty());
  EXPECT_FALSE(fs::exists(fs::path(dir()) / "OUT.TXT"));
  EXPECT_EQ(Mem.VendorsOpen, 0);
}

}  // namespace
