// The report-destination dialog as the user meets it: each destination with
// what it sets, cancelling, the file names the one name check refuses, a
// 32-character printer name kept whole, the temporary file of Screen removed
// when it goes unused, the cursor kept off fields the destination does not
// use, and the viewer's menu without Screen.
#include "printing/get_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "printing/random_file.h"
#include "runtime/keys.h"
#include "services/report_names.h"
#include "printer_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace key = rt::key;
constexpr int kReject = 279, kAccept = 280;
const std::string kThirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";

// Screen positions of the dialog's window positions.
int DR(int r) { return printing::kDeviceRow + r - 1; }
int DC(int c) { return printing::kDeviceCol + c - 1; }

std::string trimmed(std::string s) {
  s = rt::clip(s);
  return s.substr(std::min(s.size(), s.find_first_not_of(' ')));
}

// The temporary report files in the current directory.
std::vector<std::string> temporaryFiles() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string().starts_with("$TR")) out.push_back(e.path().filename().string());
  return out;
}

class GetDevice : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    addPrinter({"LASER", "LPT2"});
    Rpt.PrinterName = "LASER";
    int next = 12345;
    setRandomFileDraw([next]() mutable { return next++; });
  }
  void TearDown() override {
    setRandomFileDraw({});
    PrinterTest::TearDown();
  }
  // The dialog as a report calls it: destination 1, copies 1, Mem.Device as given.
  uint8_t ask(bool fromViewer = false, std::string device = "") {
    destination_ = 1;
    copies_ = 1;
    Mem.Device = std::move(device);
    uint8_t r = 9;
    runProcedure([&] { r = GETDEVICE_(destination_, copies_, fromViewer); });
    return r;
  }
  // Keys with a text typed among them.
  void script(const std::vector<int>& before, std::string_view text, const std::vector<int>& after) {
    for (int k : before) keys({k});
    typeText(text);
    for (int k : after) keys({k});
  }
  uint8_t destination_ = 0;
  int16_t copies_ = 0;
};

TEST_F(GetDevice, EachDestinationSetsTheDeviceAndCopies) {
  const struct {
    const char* what;
    std::vector<int> before;
    std::string text;
    std::vector<int> after;
    uint8_t destination;
    int16_t copies;
    std::string device;   // a regular expression
  } cases[] = {
      {"Disk", {'D'}, "REPORT.DA", {key::Enter, key::Enter}, 3, 1, "REPORT\\.DA"},
      {"Disk, blanks before the name", {'D'}, "  out.txt", {key::Enter, key::Enter}, 3, 1, "out\\.txt"},
      {"Disk, F10 on the name", {'D'}, "OUT.TXT", {kAccept}, 3, 1, "OUT\\.TXT"},
      {"Printer, the last one offered, 3 copies", {'P', key::Enter}, "3", {key::Enter, key::Enter}, 1, 3, "LPT2"},
      {"Printer, F10 on copies", {'P', key::Enter}, "12", {kAccept}, 1, 12, "LPT2"},
      {"Printer by Tab, F10 on the name", {key::Tab}, "", {kAccept}, 1, 1, "LPT2"},
      {"Screen", {'S', key::Enter}, "", {}, 2, 1, "\\$TR\\d{5}\\.TMP"},
      {"Screen, then Disk with the bar", {'S', key::Up, key::Right, key::Enter}, "A.TXT",
       {key::Enter, key::Enter}, 3, 1, "A\\.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    script(c.before, c.text, c.after);   // a wait for one more key would fail the test
    EXPECT_EQ(ask(), 1);
    EXPECT_EQ(destination_, c.destination);
    EXPECT_EQ(copies_, c.copies);
    EXPECT_TRUE(std::regex_match(Mem.Device, std::regex(c.device))) << Mem.Device;
    EXPECT_EQ(Rpt.PrnCtlOpen, 0) << "closed again";
    // Screen keeps its reservation for the run; nothing else leaves one.
    EXPECT_EQ(temporaryFiles().size(), c.destination == 2 ? 1u : 0u);
    if (c.destination == 2) {
      EXPECT_TRUE(isRandomFileReserved(Mem.Device));
      releaseRandomFile(Mem.Device);
    }
  }
}

TEST_F(GetDevice, TheDialogShowsTheChoiceAndScreenShowsCon) {
  keys({0, 'S', 0, key::Enter});
  EXPECT_EQ(ask(), 1);
  ASSERT_EQ(snaps().size(), 2u);
  const Snapshot& before = snap(0);
  EXPECT_EQ(before.at(DR(1), DC(3), 44), " Please choose a destination for the report ") << before.text;
  EXPECT_EQ(before.at(DR(3), DC(5), 12), "Destination\u2502");
  EXPECT_EQ(before.at(DR(3), DC(26), 22), "Printer Screen Disk   ");
  EXPECT_EQ(trimmed(before.at(DR(4), DC(5), 6)), "Name");
  EXPECT_EQ(before.at(DR(5), DC(5), 6), "Copies");
  const Snapshot& after = snap(1);
  EXPECT_EQ(after.at(DR(3), DC(17), 7), "Screen ") << after.text;
  EXPECT_EQ(trimmed(after.at(DR(4), DC(17), 32)), "CON");
  EXPECT_EQ(trimmed(after.at(DR(5), DC(17), 3)), "1");
  releaseRandomFile(Mem.Device);
}

TEST_F(GetDevice, CancelLeavesEverythingAsItWasAndRemovesTheUnusedReservation) {
  const struct {
    const char* what;
    std::vector<int> keys;
  } cases[] = {
      {"RejectKey on the menu", {kReject}},
      {"Esc on the menu", {key::Esc}},
      {"RejectKey after Screen", {'S', kReject}},
      {"Screen, Disk, then RejectKey on the name", {'S', key::Up, 'D', kReject}},
      {"RejectKey on copies", {'P', key::Enter, kReject}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    script(c.keys, "", {});
    EXPECT_EQ(ask(false, "KEPT.TXT"), 0);
    EXPECT_FALSE(keysLeft());
    EXPECT_EQ(destination_, 1);
    EXPECT_EQ(copies_, 1);
    EXPECT_EQ(Mem.Device, "KEPT.TXT");
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_EQ(Rpt.PrnCtlOpen, 0);
  }
}

TEST_F(GetDevice, LeavingScreenRemovesItsFileAndPickingItAgainKeepsOne) {
  // Screen, then Printer: the file goes when Printer is picked, before the
  // dialog is accepted.
  keys({'S', key::Up, 'P', key::Enter, key::Enter, key::Enter});
  EXPECT_EQ(ask(), 1);
  EXPECT_EQ(Mem.Device, "LPT2");
  EXPECT_TRUE(temporaryFiles().empty());
  EXPECT_FALSE(fs::exists("$TR12345.TMP"));

  // Screen twice: one reservation, the one kept.
  keys({'S', key::Up, 'S', key::Enter});
  EXPECT_EQ(ask(), 1);
  EXPECT_EQ(temporaryFiles(), std::vector<std::string>{Mem.Device});
  releaseRandomFile(Mem.Device);
}

TEST_F(GetDevice, ScreenWithNoTemporaryNameLeftSaysWhyAndStaysOnTheMenu) {
  std::ofstream("$TR12345.TMP") << "another station's";
  setRandomFileDraw([] { return 12345; });   // every draw taken
  keys({'S', 0, 'D', 0, kReject});
  EXPECT_EQ(ask(), 0);
  ASSERT_EQ(snaps().size(), 2u);
  const Snapshot& s = snap(0);
  EXPECT_NE(trimmed(s.at(DR(2), DC(10), 30)), "") << s.text;
  EXPECT_EQ(trimmed(s.at(DR(3), DC(17), 7)), "") << "no destination chosen";
  EXPECT_EQ(trimmed(s.at(DR(4), DC(17), 32)), "");
  EXPECT_EQ(s.cursorRow, 0) << "the menu waits, cursor hidden";
  EXPECT_EQ(snap(1).at(DR(3), DC(17), 7), "Disk   ") << "another destination can be picked";
  EXPECT_EQ(temporaryFiles(), std::vector<std::string>{"$TR12345.TMP"});
}

TEST_F(GetDevice, RefusedFileNamesShowTheCheckAndKeepTheCursorOnTheName) {
  for (const std::string name : {"report.dat", "A.Dat", "VENDORS.DAT-wal", "VENDORS.DAT.lck", "+x", "PRN",
                                 "lpt1.txt", "ERROR.LOG", "HELP.HLP", "$TR12345.TMP"}) {
    SCOPED_TRACE(name);
    const std::string why(diskNameRefusal(name));
    ASSERT_FALSE(why.empty());
    const int beepsBefore = beeps();
    const size_t first = snaps().size();
    script({'D'}, name, {key::Enter, 0, key::Up, 0, kReject});
    EXPECT_EQ(ask(), 0);
    ASSERT_EQ(snaps().size(), first + 2);
    const Snapshot& s = snap(first);
    EXPECT_EQ(s.at(DR(2), DC(10), 30), rt::center(why, 30)) << s.text;
    EXPECT_EQ(s.cursorRow, DR(4));
    EXPECT_EQ(s.cursorCol, DC(17));
    EXPECT_GT(beeps(), beepsBefore);
    EXPECT_EQ(trimmed(snap(first + 1).at(DR(2), DC(10), 30)), "") << "the message goes with the next key";
  }
}

TEST_F(GetDevice, APrinterNameOf32CharactersIsShownAndKeptWhole) {
  addPrinter({kThirty + "XY", "LPT1"});
  addPrinter({kThirty + "XZ", "LPT3"});
  // Offered as the last one chosen.
  Rpt.PrinterName = kThirty + "XZ";
  keys({'P', 0, key::Enter, key::Enter, key::Enter});
  EXPECT_EQ(ask(), 1);
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_EQ(snap(0).at(DR(4), DC(17), 32), kThirty + "XZ") << snap(0).text;
  EXPECT_EQ(Mem.Device, "LPT3");
  EXPECT_EQ(Rpt.PrinterName, kThirty + "XZ");

  // Typed: the two names differ only in their last two characters.
  script({'P', key::CtrlEnd}, kThirty + "XY", {key::Enter, key::Enter, key::Enter});
  EXPECT_EQ(ask(), 1);
  EXPECT_EQ(Mem.Device, "LPT1");
  EXPECT_EQ(Rpt.PrinterName, kThirty + "XY");
}

TEST_F(GetDevice, TheCursorStaysOffFieldsTheDestinationDoesNotUse) {
  // Disk: Up from the final stop goes to the name, not to copies; copies stays 1.
  script({'D'}, "A.TXT", {key::Enter, key::Up, 0, kReject});
  EXPECT_EQ(ask(), 0);
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_EQ(snap(0).cursorRow, DR(4)) << snap(0).text;
  EXPECT_EQ(snap(0).cursorCol, DC(17));
  // Screen: Up from the final stop goes back to the menu; printer and copies
  // are never entered.
  keys({'S', key::Up, 'D', 0, kReject});
  EXPECT_EQ(ask(), 0);
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_EQ(snap(1).at(DR(3), DC(17), 7), "Disk   ") << snap(1).text;
  EXPECT_EQ(snap(1).cursorRow, DR(4));
  // Printer: Up from copies goes to the printer's name.
  keys({'P', key::Enter, key::Up, 0, kReject});
  EXPECT_EQ(ask(), 0);
  ASSERT_EQ(snaps().size(), 3u);
  EXPECT_EQ(snap(2).cursorRow, DR(4));
  EXPECT_EQ(trimmed(snap(2).at(DR(4), DC(17), 32)), "LASER");
  // Copies of 0 are refused.
  script({'P', key::Enter}, "0", {key::Enter, 0, kReject});
  EXPECT_EQ(ask(), 0);
  ASSERT_EQ(snaps().size(), 4u);
  EXPECT_EQ(trimmed(snap(3).at(DR(2), DC(10), 30)), "Copies must be 1 or more");
  EXPECT_EQ(snap(3).cursorRow, DR(5));
}

TEST_F(GetDevice, WithoutAskPrinterTheLastPrinterIsTakenAtOnce) {
  Rpt.AskPrinter = 0;
  keys({'P', kReject});
  EXPECT_EQ(ask(), 1);
  EXPECT_TRUE(keysLeft());
  EXPECT_EQ(destination_, 1);
  EXPECT_EQ(Mem.Device, "LPT2");
}

TEST_F(GetDevice, FromTheViewerScreenIsNotOffered) {
  keys({0, 'S', 'D', 0, kReject});
  EXPECT_EQ(ask(true), 0);
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_EQ(snap(0).at(DR(3), DC(26), 22), "Printer Disk          ") << snap(0).text;
  EXPECT_EQ(snap(1).at(DR(3), DC(17), 7), "Disk   ") << "S picked nothing, D picked Disk";
  EXPECT_TRUE(temporaryFiles().empty());
}

}  // namespace
