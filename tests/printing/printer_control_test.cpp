// The printer-control file as the reports use it: the three preparations of
// the codes (printer, screen, disk), which never touch the file; the size
// guard; OPENPC_/CLOSEPC_ nesting; the device a port prints on; and the port
// write, which holds, waits for another station, re-reads and sets only the
// port.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "printing/printer_control.h"
#include "printing/printer_port.h"
#include "runtime/keys.h"
#include "runtime/pdf_writer.h"
#include "runtime/report.h"
#include "runtime/storage_place.h"
#include "support/holding_station.h"
#include "support/program_end.h"
#include "support/test_storage.h"
#include "printer_fixture.h"

namespace {

using printing::codeField;
const std::string kThirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";   // a code of all 30 bytes, stored by another program

class PrinterControl : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    addPrinter({"LASER", "LPT1", {{6, "\x1b" "E"}, {7, "\x1b" "F"}, {12, kThirty}}});
    readIntoBuffer("LASER");
  }
  void TearDown() override {
    closeBuffer();
    PrinterTest::TearDown();
  }
};

TEST_F(PrinterControl, EachPreparationFillsEveryCodeForItsDestinationAndLeavesTheFileAlone) {
  const std::vector<uint8_t> before = *stored("LASER");
  const std::string nuls(30, '\0');
  // Printer: the code clipped of its blanks, NUL-padded; a full code whole.
  INITPC_PRN_();
  EXPECT_EQ(PC_.BOLDON.get(), padded("\x1b" "E", 30, '\0'));
  EXPECT_EQ(PC_.BOLDOFF.get(), padded("\x1b" "F", 30, '\0'));
  EXPECT_EQ(PC_.CUSTOM1.get(), kThirty) << "a 30-character code goes out whole, no NUL";
  EXPECT_EQ(PC_.CPI_10.get(), nuls);
  EXPECT_EQ(PC_.NAME.clip(), "LASER");
  EXPECT_EQ(PC_.PORT.clip(), "LPT1");
  // Screen: the markers the viewer and the PDF writer know.
  INITPC_VIEW_();
  for (int k = 1; k <= 19; ++k) {
    const std::string v = codeField(PC_, k).get();
    EXPECT_EQ(v, std::string(1, static_cast<char>(k)) + std::string(29, '\xFF')) << k;
  }
  EXPECT_EQ(PC_.BOLDON.get(), rt::pdfCodes().boldOn);
  EXPECT_EQ(PC_.BOLDOFF.get(), rt::pdfCodes().boldOff);
  // Disk: NULs only.
  INITPC_DISK_();
  for (int k = 1; k <= 19; ++k) EXPECT_EQ(codeField(PC_, k).get(), nuls) << k;
  EXPECT_EQ(*stored("LASER"), before) << "a preparation changes the buffer only";
}

TEST_F(PrinterControl, PreparedCodesAreToldFromStoredOnes) {
  EXPECT_EQ(printing::firstPreparedCode(PC_), 0) << "as stored";
  PC_.CPI_10 = std::string("\x1b\x00\x01", 3);   // a NUL inside a stored code is a code
  EXPECT_EQ(printing::firstPreparedCode(PC_), 0);
  INITPC_PRN_();
  EXPECT_EQ(printing::firstPreparedCode(PC_), 1) << "NUL padding";
  readIntoBuffer("LASER");
  INITPC_VIEW_();
  EXPECT_EQ(printing::firstPreparedCode(PC_), 1) << "markers";
  readIntoBuffer("LASER");
  PC_.ITALICSON = printing::marker(8);
  EXPECT_EQ(printing::firstPreparedCode(PC_), 8);
  PC_.ITALICSON = std::string(1, '\x14') + std::string(29, '\xFF');   // 20 is no code number
  EXPECT_EQ(printing::firstPreparedCode(PC_), 0);
}

TEST_F(PrinterControl, AnotherRecordSizeEndsTheProgramBeforeAnyPreparation) {
  const std::string boldOn = PC_.BOLDON.get();
  for (void (*prepare)() : {INITPC_PRN_, INITPC_VIEW_, INITPC_DISK_}) {
    Rpt.PrnCtlSize = 600;
    keys({0, rt::key::Enter});
    EXPECT_EQ(runExpectingEnd(prepare), 1);
    ASSERT_FALSE(snaps().empty());
    EXPECT_NE(snaps().back().text.find("You have changed the PrnCtl_ file!"), std::string::npos) << snaps().back().text;
    EXPECT_EQ(PC_.BOLDON.get(), boldOn);
  }
}

TEST_F(PrinterControl, OnlyThePortsLpt1ToLpt3NameTheirDeviceEverythingElsePrintsOnPrn) {
  const std::pair<const char*, const char*> cases[] = {
      {"LPT1", "LPT1"}, {"LPT2", "LPT2"}, {"lpt3", "LPT3"}, {" LPT2", "LPT2"}, {"None", "PRN"},
      {"", "PRN"},      {"LPT4", "PRN"},  {"LPT0", "PRN"},  {"COM1", "PRN"},  {"/tmp", "PRN"}, {"PRN", "PRN"}};
  for (const auto& [port, device] : cases) EXPECT_EQ(printing::printerDevice(port), device) << port;
}

TEST_F(PrinterControl, OpenpcOpensOnceWithThePrinterFilesPolicyAndClosesOnlyWhatItOpened) {
  closeBuffer();
  testdefs::removeStoredFile(data::prnCtlDef());
  Mem.CreatePolicy = 1;   // would ask; the printer file's own policy (0) creates it silently
  int32_t outer = 0, inner = 0;
  OPENPC_(outer);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(Rpt.PrnCtlOpen, 1);
  EXPECT_EQ(Mem.CreatePolicy, 1) << "put back";
  OPENPC_(inner);
  EXPECT_EQ(inner, 0);
  CLOSEPC_(inner);
  EXPECT_EQ(Rpt.PrnCtlOpen, 1) << "the inner close closes nothing";
  CLOSEPC_(outer);
  EXPECT_EQ(Rpt.PrnCtlOpen, 0);
  EXPECT_TRUE(rt::fileStored(data::prnCtlDef()));
  EXPECT_TRUE(screenText().find("not found") == std::string::npos) << screenText();
}

// ---------------------------------------------------------------- the port write

class PortWrite : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    sSingleMulti = "M";   // shared, so another station can hold the record
    addPrinter({"LASER", "", {{6, "\x1b" "E"}, {12, kThirty}}});
  }
  void TearDown() override {
    PrnCtl_.close();
    Rpt.PrnCtlOpen = 0;
    PrinterTest::TearDown();
  }
  static HoldingStation::Target laser() {
    return {&data::prnCtlDef(), PrnCtlRecord::NAMEKEY, [](rt::Record& r) { r.setString(0, "LASER"); }};
  }
  static void openShared() {
    PrnCtl_.open(rt::OpenMode::Shared);
    Rpt.PrnCtlOpen = 1;
  }
};

// The buffer may hold anything (here codes prepared for the screen and another
// name's leftovers): the write re-reads the record and sets only the port.
TEST_F(PortWrite, SetsOnlyThePortOfTheRecordAsStoredAndLeavesTheBufferAsStored) {
  openShared();
  PC_.clear();
  PC_.NAME = "LASER";
  PrnCtl_.get(PrnCtlRecord::NAMEKEY);
  INITPC_VIEW_();
  EXPECT_EQ(printing::storePrinterPort("LASER", "LPT2"), printing::PortWrite::Stored);
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(storedPort("LASER"), "LPT2");
  EXPECT_EQ(storedCode("LASER", 6), padded("\x1b" "E")) << "the stored codes, not the markers";
  EXPECT_EQ(storedCode("LASER", 12), kThirty);
  EXPECT_EQ(PC_.BOLDON.get(), padded("\x1b" "E"));
  EXPECT_EQ(PrnCtl_.held(), 0) << "released";
}

TEST_F(PortWrite, WaitsForAnotherStationsHoldAndWritesAfterItAndWhatItWroteMeanwhile) {
  printing::setPortHoldWait(5);
  HoldingStation station(laser(), 400, [](rt::Record& r, rt::RecordFile& f) {
    r.setString(PC_.BOLDOFF.index(), "OFF");   // its own change, kept
    f.put();
  }, 0);
  ASSERT_TRUE(station.held());
  openShared();
  EXPECT_EQ(printing::storePrinterPort("LASER", "LPT3"), printing::PortWrite::Stored);
  EXPECT_EQ(station.join(), 0);
  EXPECT_EQ(storedPort("LASER"), "LPT3");
  EXPECT_EQ(rt::clip(storedCode("LASER", 7)), "OFF") << "the other station's change survives";
}

TEST_F(PortWrite, ARecordStillHeldAfterTheWaitOrGoneIsToldAndNothingIsWritten) {
  printing::setPortHoldWait(0.3);
  {
    HoldingStation station(laser(), 800);
    ASSERT_TRUE(station.held());
    openShared();
    EXPECT_EQ(printing::storePrinterPort("LASER", "LPT1"), printing::PortWrite::Held);
    EXPECT_EQ(rt::errorCode(), 0) << "a message for the caller, not an error for CHKERR";
    EXPECT_EQ(storedPort("LASER"), "");
    PrnCtl_.close();
  }
  openShared();
  EXPECT_EQ(printing::storePrinterPort("LASERJET", "LPT1"), printing::PortWrite::Gone);
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(printers(), 1);
}

}  // namespace
