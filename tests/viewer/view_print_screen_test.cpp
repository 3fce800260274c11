// The viewer's P key: the marked range (or all) printed to Disk as clean text
// or to a printer with its real codes; the names Disk refuses; an empty range;
// Esc while reading to the end.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "data/records.h"
#include "runtime/dos_names.h"
#include "view_screen_fixture.h"

namespace {

namespace key = rt::key;

// What the stand-in destination dialog answers.
struct Answer {
  uint8_t destination = 3;
  int16_t copies = 1;
  std::string device = "OUT.TXT";
  int calls = 0;
  bool fromViewer = false;
};
Answer& answer() {
  static Answer a;
  return a;
}

class ViewPrintTest : public ViewScreenTest {
 protected:
  void SetUp() override {
    ViewScreenTest::SetUp();
    answer() = {};
    savedDevices_ = rt::deviceSettings();
    zeph::ReportDestination calls;
    calls.getDevice = [](uint8_t& destination, int16_t& copies, bool fromViewer) {
      answer().fromViewer = fromViewer;
      ++answer().calls;
      destination = answer().destination;
      copies = answer().copies;
      Mem.Device = answer().device;
      return true;
    };
    zeph::setReportDestination(calls);
    std::memset(PC_.data(), 0, static_cast<size_t>(PC_.size()));  // Disk: every code 30 NULs
  }
  void TearDown() override {
    rt::deviceSettings() = savedDevices_;
    ViewScreenTest::TearDown();
  }
  static bool exists(const std::string& name) { return std::filesystem::exists(name); }
  bool saidOnRow25(const std::string& text) const {
    for (size_t i = 0; i < shotCount(); ++i)
      if (rowOf(shot(i), 25).find(text) != std::string::npos) return true;
    return false;
  }

  rt::DeviceSettings savedDevices_;
};

// T on row 4 (line 3), B on row 6 (line 5).
const ViewScreenTest::K kMark3To5 =
    ViewScreenTest::K{'T', key::Down, key::Down, key::Enter, 'B'}.times(key::Up, 18) + key::Enter;

TEST_F(ViewPrintTest, DiskGetsTheMarkedLinesAsCleanTextAndAllWhenNothingIsMarked) {
  const std::string report = numbered(30, " " + mk(6) + "bold" + mk(7));
  runView(report, kMark3To5 + 'P' + 0);
  EXPECT_EQ(status(shot(shotCount() - 2), "Marked:"), "3-5");
  EXPECT_EQ(slurp("OUT.TXT"), "L003 bold\r\nL004 bold\r\nL005 bold\r\n");
  EXPECT_EQ(slurp("REPORT.TXT"), report);
  EXPECT_EQ(Mem.Device, "");  // as it was before the viewer
  EXPECT_TRUE(answer().fromViewer);  // Printer and Disk only

  // Nothing marked: every line, also those not yet read.
  runView(numbered(300), {'P', 0});
  EXPECT_EQ(slurp("OUT.TXT").size(), 300u * std::strlen("L001 text\r\n"));
}

TEST_F(ViewPrintTest, APrinterGetsTheRealCodesOncePerCopy) {
  rt::deviceSettings().ports[0] = "LPT1.OUT";
  answer().destination = 1;
  answer().device = "LPT1";
  answer().copies = 2;
  std::memcpy(PC_.data() + 36 + 30 * 5, "\x1B" "E", 2);   // code 6, bold on
  std::memcpy(PC_.data() + 36 + 30 * 6, "\x1B" "F", 2);   // code 7, bold off
  runView("head\n" + mk(6) + "TOTAL" + mk(7) + "\n", {'P', 0});
  const std::string once = "head\n\x1B" "E" + std::string(28, '\0') + "TOTAL\x1B" "F" + std::string(28, '\0') + "\n";
  EXPECT_EQ(slurp("LPT1.OUT"), once + once);
}

TEST_F(ViewPrintTest, DiskRefusesTheReportItselfAndTheProgramsNames) {
  const std::string report = numbered(5);
  struct Case {
    const char* device;
    const char* message;
  };
  const Case cases[] = {
      {"REPORT.TXT", "Name is the report on screen"},
      {".\\REPORT.TXT", "Name is the report on screen"},
      {"$TR12345.TMP", "Name is kept for screen output"},
      {"$TI12345.TMP", "Name is kept for screen output"},
      {"VENDORS.DAT", "Name cannot end with \".DAT\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    answer().device = c.device;
    runView(report, {'P', 'x'});  // x ends the message
    EXPECT_TRUE(saidOnRow25(c.message));
    EXPECT_EQ(slurp("REPORT.TXT"), report);
    VIEWCLOSE__();
  }
  EXPECT_FALSE(exists("$TR12345.TMP"));
  EXPECT_FALSE(exists("$TI12345.TMP"));
  EXPECT_FALSE(exists("VENDORS.DAT"));
}

TEST_F(ViewPrintTest, ABottomMarkAboveTheTopPrintsNothingAndSaysSo) {
  // T on row 6 (line 5), B on row 2 (line 1).
  const ViewScreenTest::K keys = ViewScreenTest::K{'T'}.times(key::Down, 4) + key::Enter + 'B';
  runView(numbered(30), keys.times(key::Up, 22) + key::Enter + 'P');
  EXPECT_EQ(message(last()), viewer::kNothingToPrint);
  EXPECT_FALSE(exists("OUT.TXT"));
}

TEST_F(ViewPrintTest, EscWhileReadingToTheEndStopsThePrintAndSaysSo) {
  const std::string text = numbered(60000);
  runView(text, {'P', key::Esc, 0});
  EXPECT_EQ(message(last()), viewer::kPrintingStopped);
  EXPECT_FALSE(exists("OUT.TXT"));
}

TEST_F(ViewPrintTest, WithoutTheDestinationDialogPrintingSaysSo) {
  zeph::setReportDestination({});
  runView(numbered(5), {'P', 'x'});
  EXPECT_TRUE(saidOnRow25("GETDEVICE_ is not available yet"));
  EXPECT_FALSE(exists("OUT.TXT"));
}

}  // namespace

namespace {

TEST_F(ViewPrintTest, AFailedPrintShowsTheError) {
  answer().device = "NO\\SUCH\\DIR.TXT";
  runView(numbered(5), {'P', 0, 'x'});
  EXPECT_TRUE(saidOnRow25("Error:  "));
  EXPECT_EQ(rowOf(last(), 2), "L001 text");
}

}  // namespace

namespace {

// Keys in turn; the one marked late is seen by a look at the keyboard only
// after `looks` looks have found nothing (typed while the work goes on).
class LateKey : public rt::KeySource {
 public:
  LateKey(std::deque<int> keys, int late, int looks) : keys_(std::move(keys)), late_(late), looks_(looks) {}
  int readKey(int timeoutMs) override {
    if (keys_.empty()) {
      if (timeoutMs == 0) return 0;
      throw rt::ScriptExhausted{};
    }
    if (keys_.front() == late_ && timeoutMs == 0 && looks_ > 0) {
      --looks_;
      return 0;
    }
    const int k = keys_.front();
    keys_.pop_front();
    return k;
  }

 private:
  std::deque<int> keys_;
  int late_, looks_;
};

TEST_F(ViewPrintTest, EscWhilePrintingToDiskLeavesWhatWasPrintedAsCleanText) {
  // Larger than one piece of printing (256 KiB): Esc comes after the first.
  const std::string text = numbered(60000);
  ASSERT_GT(text.size(), 2 * viewer::kViewBlock);
  write("REPORT.TXT", text);
  // Ctrl-PgDn reads to the end (Esc not yet typed: the looks find nothing),
  // then P prints, and Esc comes while it does.
  rt::keyboard().setSource(std::make_unique<LateKey>(std::deque<int>{key::CtrlPgDn, 'P', key::Esc, RejectKey},
                                                     key::Esc, 2));
  VIEW_("REPORT.TXT");
  const std::string printed = slurp("OUT.TXT");
  EXPECT_GT(printed.size(), 0u);
  EXPECT_LT(printed.size(), text.size());
  EXPECT_EQ(printed.find('\0'), std::string::npos);
  EXPECT_EQ(printed.substr(0, 11), "L001 text\r\n");
}

}  // namespace
