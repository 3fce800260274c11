// The report-output procedures of the printing subsystem: RANDOMFILE_'s
// reserved names and SHOWCANCEL_'s banner joining the pass's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "printing/random_file.h"
#include "printing/show_cancel.h"
#include "runtime/dos_names.h"
#include "runtime/errors.h"
#include "runtime/report.h"
#include "services/globals.h"
#include "support/frame_fixture.h"
#include "support/program_end.h"
#include "support/station_process.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The device settings are shared by the whole process, so each test works on a saved copy that is
// put back afterwards; otherwise the printer command one test sets would reach the next.
class ReportOutput : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    saved_ = rt::deviceSettings();
  }
  void TearDown() override {
    // A draw may hold references to a test's own locals, which are gone by now, so it is dropped
    // before anything can draw again.
    setRandomFileDraw({});
    rt::endReportPass();
    rt::deviceSettings() = saved_;
    FrameTest::TearDown();
  }
  // Draws the numbers given, in turn, the last one for ever.
  void draws(std::vector<int> numbers) {
    // The index stops at the last element: {11111, 11111, 22222} yields 11111, 11111, 22222, 22222
    // and so on. The list must not be empty, since size() - 1 would then wrap round and the read
    // go out of range.
    setRandomFileDraw([numbers, i = size_t(0)]() mutable { return numbers[std::min(i++, numbers.size() - 1)]; });
  }
  rt::DeviceSettings saved_;
};

TEST_F(ReportOutput, RandomFileReservesANameNoOtherStationHas) {
  std::ofstream("$TR11111.TMP") << "another station's report";
  // The first two draws meet the file already on disk; the third is free. The error code checked
  // below must be 0, so the collisions leave no error behind.
  draws({11111, 11111, 22222});
  const std::string name = RANDOMFILE_();
  EXPECT_EQ(name, "$TR22222.TMP");
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_TRUE(fs::exists(name) && fs::file_size(name) == 0) << "reserved by creating it";
  EXPECT_TRUE(isRandomFileReserved(name));
  EXPECT_FALSE(isRandomFileReserved("$TR11111.TMP"));
  EXPECT_EQ(slurp("$TR11111.TMP"), "another station's report");

  // Removal: only this station's own, once.
  EXPECT_FALSE(releaseRandomFile("$TR11111.TMP"));
  EXPECT_TRUE(fs::exists("$TR11111.TMP"));
  EXPECT_TRUE(releaseRandomFile(name));
  EXPECT_FALSE(fs::exists(name));
  EXPECT_FALSE(isRandomFileReserved(name));
  EXPECT_FALSE(releaseRandomFile(name));

  // A fresh draw every time: the same number twice gives another name.
  draws({33333, 33333, 44444});
  // The first call takes 33333 at once. The second draws 33333 again, finds the file just reserved
  // and moves on to 44444.
  EXPECT_EQ(RANDOMFILE_(), "$TR33333.TMP");
  EXPECT_EQ(RANDOMFILE_(), "$TR44444.TMP");
}

// Two stations drawing the very same numbers at the same moment: each name goes
// to one of them only.
TEST_F(ReportOutput, TwoStationsNeverShareAScreenReportName) {
  auto station = [](char which) {
    return [which](testsupport::Channel& ch) {
      int next = 10000;
      setRandomFileDraw([&] { return next++; });
      // Waiting for the signal lets both stations exist before either draws. The return values
      // tell the failures apart in join(): 1 for a wrong signal, 2 for no name reserved.
      if (ch.hear() != 'g') return 1;
      std::ofstream out(std::string("names.") + which);
      for (int i = 0; i < 40; ++i) {
        std::string name = RANDOMFILE_();
        if (name.empty()) return 2;
        out << name << "\n";
      }
      return 0;
    };
  };
  testsupport::Station a(station('a')), b(station('b'));
  a.say('g');
  b.say('g');
  ASSERT_EQ(a.join(), 0);
  ASSERT_EQ(b.join(), 0);
  std::set<std::string> all;
  for (const char* file : {"names.a", "names.b"}) {
    std::ifstream in(file);
    int count = 0;
    for (std::string name; std::getline(in, name); ++count) EXPECT_TRUE(all.insert(name).second) << name << " twice";
    EXPECT_EQ(count, 40) << file;
  }
  EXPECT_EQ(all.size(), 80u);
  // Both count up from 10000, so 80 different names with none skipped end at 10079. The set sorts
  // as text, which matches number order because every number has five digits.
  EXPECT_EQ(*all.rbegin(), "$TR10079.TMP") << "the stations took turns over the same numbers";
}

TEST_F(ReportOutput, RandomFileGivesUpAfterItsTriesWithAnError) {
  std::ofstream("$TR11111.TMP") << "taken";
  int drawn = 0;
  setRandomFileDraw([&] { return ++drawn, 11111; });
  EXPECT_EQ(RANDOMFILE_(), "");
  EXPECT_EQ(rt::errorCode(), rt::FileExists);
  EXPECT_EQ(drawn, kRandomFileTries);
  // Only the file made above is in the directory, so the failed tries left nothing behind.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator{}), 1);
}

// A pass on the printer: title block, body, Esc, banner: one job of all three.
TEST_F(ReportOutput, TheCancelBannerGoesOutInThePassesPrintJob) {
  // Each run of this command makes a new file through mktemp, so the number of job files is the
  // number of print jobs.
  rt::deviceSettings().printer = "|f=$(mktemp '" + dir() + "/job.XXXXXX') && cat > \"$f\"";
  for (const char* device : {"PRN", "CANCEL.TXT"}) {
    Mem.Device = device;
    rt::Report title(rt::ReportLayout{});
    ASSERT_TRUE(title.open(Mem.Device));
    ASSERT_TRUE(title.print({"TITLE"}));
    ASSERT_TRUE(title.close());
    rt::Report body(rt::ReportLayout{});
    // The plus sign continues the output the title began, although that report has already been
    // closed.
    ASSERT_TRUE(body.open("+" + Mem.Device));
    ASSERT_TRUE(body.print({"BODY"}));
    ASSERT_TRUE(body.close());
    EXPECT_EQ(runExpectingEnd([] { SHOWCANCEL_(); }), std::nullopt) << rt::errorText();
    EXPECT_EQ(Mem.Device, device) << "the banner leaves Mem.Device as it was";
    ASSERT_TRUE(rt::endReportPass());
  }
  // The single form feed comes after the banner, so neither the title's close nor the body's may
  // add one.
  const std::string want =
      "TITLE\r\nBODY\r\n**********************\r\n*  REPORT CANCELLED  *\r\n**********************\r\n\f";
  std::vector<std::string> jobs;
  for (auto& e : fs::directory_iterator("."))
    if (e.path().filename().string().rfind("job.", 0) == 0) jobs.push_back(slurp(e.path()));
  // Comparing with a one-element list also fails if the pass was split over several jobs.
  EXPECT_EQ(jobs, std::vector<std::string>{want});
  EXPECT_EQ(slurp("CANCEL.TXT"), want);
}

TEST_F(ReportOutput, ABannerThatCannotBeWrittenEndsTheRunThroughTheErrorCheck) {
  // The 0 is an idle interval, and the x answers the error message that waits for a key.
  keys({0, 'x'});
  Mem.Device = "NO_SUCH_DIR/OUT.TXT";
  EXPECT_EQ(runExpectingEnd([] { SHOWCANCEL_(); }), 1);
  EXPECT_NE(slurp("ERROR.LOG").find("SHWCNCL_/28"), std::string::npos);
}

}  // namespace
