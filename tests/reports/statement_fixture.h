// A fixture for the statements and their dialogs: the screen-data fixture with
// empty ORDERAP, INFO and ADS files, helpers that store invoices, companies and
// the statement lines through a station of the test's own, and stand-ins for
// the destination calls: the dialog answers Disk "OUT.TXT" (or what the test
// sets), the destination is prepared with visible bold codes, the clean-up
// records the status line as the pass ended.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/records.h"
#include "runtime/dates.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/report.h"
#include "services/globals.h"
#include "services/report_destination.h"
#include "support/screen_data.h"

namespace statement_test {

struct Invoice {
  int64_t order = 0;
  int64_t invoiceNum = 0;
  std::string vendor{};
  int64_t age = 0;             // days before today
  int64_t dueCents = 0;
  int64_t totalCents = 0;
  int64_t paidCents = 0;
  std::string company{};
};

struct Destination {
  uint8_t destination = 3;
  int16_t copies = 1;
  std::string device = "OUT.TXT";
  bool accept = true;
  int dialogs = 0, cancels = 0;
  std::vector<std::string> statusAtClean{};
};
inline Destination g_dest;
inline rt::HeadlessScreen* g_screen = nullptr;

// The bold codes the stand-in destination prepares: ESC E / ESC F padded with
// NULs to the 30 bytes of a code, as a printer's codes are.
inline std::string padded(std::string code) {
  code.resize(30, '\0');
  return code;
}

class StatementTest : public ScreenDataTest {
 protected:
  void SetUp() override {
    ScreenDataTest::SetUp();
    for (const rt::FileDef* def : {&data::orderapDef(), &data::infoDef(), &data::adsDef()}) {
      rt::FileDef d = *def;
      d.creatable = true;   // INFO comes with the package; the test makes its own
      rt::Record rec(d);
      rt::RecordFile f(d, rec);
      f.create();
      ASSERT_EQ(rt::errorCode(), 0) << d.name << ": " << rt::errorText();
      f.close();
    }
    g_dest = Destination{};
    g_screen = &headless();
    zeph::ReportDestination d;
    d.getDevice = [](uint8_t& dest, int16_t& copies, bool) {
      ++g_dest.dialogs;
      dest = g_dest.destination;
      copies = g_dest.copies;
      Mem.Device = g_dest.device;
      return g_dest.accept;
    };
    d.setDest = [](uint8_t) {
      PC_.BOLDON = padded("\x1b" "E");
      PC_.BOLDOFF = padded("\x1b" "F");
      return true;
    };
    d.showCancel = [] {
      ++g_dest.cancels;
      rt::Report banner(rt::ReportLayout{});
      banner.open("+" + Mem.Device);
      banner.print({"*  REPORT CANCELLED  *"});
      banner.close();
    };
    d.cleanRpt = [](uint8_t) {
      const std::string row = rt::clip(g_screen->rowText(25));
      g_dest.statusAtClean.push_back(row.substr(std::min(row.size(), row.find_first_not_of(' '))));
    };
    zeph::setReportDestination(d);
  }
  void TearDown() override {
    rt::endReportPass();
    zeph::setReportDestination({});
    ScreenDataTest::TearDown();
  }

  static int64_t daysAgo(int64_t n) { return rt::today() - n; }

  void addInvoices(const std::vector<Invoice>& invoices) {
    OrderapRecord rec;
    rt::RecordFile f(data::orderapDef(), rec);
    f.open(rt::OpenMode::Shared);
    f.begin();
    for (const Invoice& i : invoices) {
      rec.clear();
      rec.ORDER = i.order;
      rec.INVOICENUM = i.invoiceNum;
      rec.CUS_CODE = i.vendor;
      rec.DATE = daysAgo(i.age);
      rec.AMTDUE.setScaled(i.dueCents);
      rec.TOTAL.setScaled(i.totalCents ? i.totalCents : i.dueCents + i.paidCents);
      rec.AMTPAID.setScaled(i.paidCents);
      rec.COMPCODE = i.company;
      f.add();
      EXPECT_EQ(rt::errorCode(), 0) << i.order << ": " << rt::errorText();
    }
    f.commit();
    f.close();
  }

  void addCompany(std::string code, std::string name, std::string address, std::string city, std::string state,
                  int64_t zip) {
    InfoRecord rec;
    rt::RecordFile f(data::infoDef(), rec);
    f.open(rt::OpenMode::Shared);
    rec.clear();
    rec.CODE = code;
    rec.NAME = name;
    rec.ADDRESS = address;
    rec.CITY = city;
    rec.STATE = state;
    rec.ZIP = zip;
    f.add();
    EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
    f.close();
  }

  void setLines(const std::array<std::string, 5>& lines) {
    AdsRecord rec;
    rt::RecordFile f(data::adsDef(), rec);
    f.open(rt::OpenMode::Shared);
    rec.clear();
    rec.LINE1 = lines[0];
    rec.LINE2 = lines[1];
    rec.LINE3 = lines[2];
    rec.LINE4 = lines[3];
    rec.LINE5 = lines[4];
    f.add();
    EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
    f.close();
  }

  // The Disk output as a disk file keeps it (the NUL padding of the codes
  // removed), ESC shown as "^[".
  std::string output(const std::string& name = "OUT.TXT") const {
    std::ifstream in(std::filesystem::path(dir()) / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string out;
    for (char c : s.str()) {
      if (c == '\0') continue;
      if (c == '\x1b') out += "^[";
      else out += c;
    }
    return out;
  }
  static std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
      if (c == '\n') {
        if (!cur.empty() && cur.back() == '\r') cur.pop_back();
        out.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

}  // namespace statement_test
