// Printers on file for the printer tests: a drive root with an empty PRNCTL_
// (on top of ScreenDataTest's files), helpers to store printers as another
// program would and to read them back.
#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/records.h"
#include "printing/printer_control.h"
#include "printing/printer_port.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "screens/form.h"
#include "services/globals.h"
#include "support/screen_data.h"

struct Printer {
  std::string name, port;
  std::map<int, std::string> codes{};   // code number -> stored bytes
};

class PrinterTest : public ScreenDataTest {
 protected:
  void SetUp() override {
    ScreenDataTest::SetUp();
    PrnCtl_.close();
    rt::clearError();
    PrnCtlRecord rec;
    rt::RecordFile f(data::prnCtlDef(), rec);
    f.create();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    f.close();
  }
  void TearDown() override {
    PrnCtl_.close();
    rt::clearError();
    printing::setPortHoldWait(printing::kPortHoldWaitSeconds);
    screens::setHeldRecordWait(screens::kHeldRecordWaitSeconds);
    ScreenDataTest::TearDown();
  }

  static void addPrinter(const Printer& p) {
    PrnCtlRecord rec;
    rt::RecordFile f(data::prnCtlDef(), rec);
    f.open(rt::OpenMode::Shared);
    rec.clear();
    rec.NAME = p.name;
    rec.PORT = p.port;
    for (const auto& [k, v] : p.codes) printing::codeField(rec, k) = v;
    f.add();
    EXPECT_EQ(rt::errorCode(), 0) << p.name << ": " << rt::errorText();
    rt::clearError();
    f.close();
  }

  // The printer of that name as stored: its 606 bytes (nullopt when none).
  static std::optional<std::vector<uint8_t>> stored(const std::string& name) {
    PrnCtlRecord rec;
    rt::RecordFile f(data::prnCtlDef(), rec);
    f.open(rt::OpenMode::Shared);
    rec.clear();
    rec.NAME = name;
    f.get(PrnCtlRecord::NAMEKEY);
    std::optional<std::vector<uint8_t>> out;
    if (rt::errorCode() == 0) out = rec.bytes();
    rt::clearError();
    f.close();
    return out;
  }
  static std::string storedField(const std::string& name, int offset, int size) {
    const auto b = stored(name);
    if (!b) return "(none)";
    return std::string(b->begin() + offset, b->begin() + offset + size);
  }
  static std::string storedPort(const std::string& name) { return rt::clip(storedField(name, 32, 4)); }
  static std::string storedCode(const std::string& name, int k) { return storedField(name, 36 + 30 * (k - 1), 30); }
  static int64_t printers() {
    PrnCtlRecord rec;
    rt::RecordFile f(data::prnCtlDef(), rec);
    f.open(rt::OpenMode::Shared);
    const int64_t n = f.records();
    f.close();
    rt::clearError();
    return n;
  }

  // Reads a printer into PC_ through the program's own open of PrnCtl_.
  static void readIntoBuffer(const std::string& name) {
    PrnCtl_.open(sSingleMulti == "M" ? rt::OpenMode::Shared : rt::OpenMode::Exclusive);
    Rpt.PrnCtlOpen = 1;
    PC_.clear();
    PC_.NAME = name;
    PrnCtl_.get(PrnCtlRecord::NAMEKEY);
    ASSERT_EQ(rt::errorCode(), 0) << name << ": " << rt::errorText();
  }
  static void closeBuffer() {
    PrnCtl_.close();
    Rpt.PrnCtlOpen = 0;
    rt::clearError();
  }
};

inline std::string padded(std::string s, size_t n = 30, char fill = ' ') {
  s.resize(n, fill);
  return s;
}
