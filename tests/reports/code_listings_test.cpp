// The code listings over real code files, printed to the standard printer
// captured in a file, with stand-ins for the destination dialog and SETDEST_
// (which puts a printer's bold codes in PC_ as INITPC_PRN_ leaves them).
#include "reports/code_listings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "data/open_files.h"
#include "data/records.h"
#include "runtime/dos_names.h"
#include "runtime/errors.h"
#include "runtime/report.h"
#include "services/globals.h"
#include "services/report_destination.h"
#include "support/screen_data.h"

namespace {

namespace fs = std::filesystem;

// A printer's bold codes as prepared for it: the stored code, then NULs to 30 bytes.
const std::string kBoldOn = std::string("\x1b" "E") + std::string(28, '\0');
const std::string kBoldOff = std::string("\x1b" "F") + std::string(28, '\0');

struct Dialog {
  int16_t copies = 1;
  int calls = 0;
};
Dialog g;

zeph::ReportDestination standIns() {
  zeph::ReportDestination d;
  d.getDevice = [](uint8_t& dest, int16_t& copies, bool) {
    ++g.calls;
    dest = 1;
    copies = g.copies;
    return true;
  };
  d.setDest = [](uint8_t) {
    if (Mem.Device.empty()) Mem.Device = "PRN";
    PC_.BOLDON = kBoldOn;
    PC_.BOLDOFF = kBoldOff;
    return true;
  };
  return d;
}

// One line of the expected output: texts at their columns (1-based), blanks
// between, then the line end.
std::string line(std::vector<std::pair<int, std::string>> texts = {}) {
  std::string l;
  for (auto& [col, text] : texts) {
    l.resize(static_cast<size_t>(col - 1), ' ');
    l += text;
  }
  return l + "\r\n";
}
std::string rule(int n) { return std::string(static_cast<size_t>(n), '\xC4'); }

std::string taxTitle() {
  return line({{31, kBoldOn + "   T a x c o d e s" + kBoldOff}}) + line();
}
std::string taxHeader() {
  return line({{17, "Code"}, {28, "Description"}, {57, "Rate"}}) +
         line({{15, rule(9)}, {28, rule(24)}, {56, rule(7)}}) + line();
}
std::string termsTitle() { return line({{30, "T e r m s     C o d e s"}}) + line(); }
std::string termsHeader() {
  return line({{18, "Code"}, {33, "Description"}, {53, "Due Days"}}) +
         line({{17, rule(7)}, {31, rule(15)}, {53, rule(8)}});
}
std::string termsFooter(int page) {
  char n[8];
  std::snprintf(n, sizeof n, "%3d", page);
  return line() + line({{43, "PAGE"}, {48, n}}) + "\f";
}
std::string shipTitle() {
  return line({{24, kBoldOn + "  S h i p p i n g    C o d e s" + kBoldOff}}) + line();
}
std::string shipHeader() {
  return line({{18, "Code"}, {43, "Description"}}) + line({{15, rule(11)}, {35, rule(29)}});
}
const std::string kPlainFooter = "\r\n\r\n\f";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One listing and the code file it reads.
struct Listing {
  const char* name;
  void (*proc)();
  rt::RecordFile* file;
  uint8_t* openFlag;
  rt::Record* buffer;
  std::function<std::string()> code;   // the code in the buffer
};
const Listing kTax{"PRINTTA", reports::PRINTTA, &TAXCODE, &Mem.TaxOpen, &TAX, [] { return TAX.TAXCODE.clip(); }};
const Listing kTerms{"PRINTPT", reports::PRINTPT, &NETCODE, &Mem.NetOpen, &NET, [] { return NET.CODE.clip(); }};
const Listing kShip{"PRINTSV", reports::PRINTSV, &SHIP, &Mem.ShipOpen, &SHI, [] { return SHI.CODE.clip(); }};

class CodeListings : public ScreenDataTest {
 protected:
  void SetUp() override {
    ScreenDataTest::SetUp();
    g = Dialog{};
    saved_ = rt::deviceSettings();
    rt::deviceSettings().printer = (fs::path(dir()) / "printer.out").string();
    zeph::setReportDestination(standIns());
  }
  void TearDown() override {
    rt::endReportPass();
    zeph::setReportDestination({});
    rt::deviceSettings() = saved_;
    ScreenDataTest::TearDown();
  }
  // Records added in one transaction through the program's own buffer.
  void add(const Listing& l, const std::function<void(int)>& fill, int n) {
    int32_t here = 0;
    OPEN_(*l.file, *l.openFlag, here, *l.buffer, l.name);
    l.file->begin();
    for (int i = 0; i < n; ++i) {
      l.buffer->clear();
      fill(i);
      l.file->add();
    }
    l.file->commit();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    CLOSE_(*l.file, *l.openFlag, here);
  }
  // The listing as its table calls it: the file open, one record in the buffer.
  void runFrom(const Listing& l, int64_t current) {
    int32_t here = 0;
    OPEN_(*l.file, *l.openFlag, here, *l.buffer, l.name);
    if (current > 0) l.file->get(current);
    runProcedure(l.proc);
    CLOSE_(*l.file, *l.openFlag, here);
  }
  std::string printed() { return slurp(fs::path(dir()) / "printer.out"); }

  rt::DeviceSettings saved_;
};

// Two codes added out of order come out in code order, each field at its
// column through its picture, between the title (with the printer's bold codes
// whole, NULs included) and the page footer; the record the table had in its
// buffer is there again afterwards.
TEST_F(CodeListings, EachListingPrintsItsLayoutInCodeOrderAndPutsTheTablesRecordBack) {
  struct Case {
    const Listing* listing;
    std::function<void(int)> fill;   // record 1 first in the file, last in code order
    std::string want;
    std::string current;             // record 1's code
  };
  const Case cases[] = {
      {&kTax,
       [](int i) {
         TAX.TAXCODE = i == 0 ? "TX" : "CA";
         TAX.DESCRIP = i == 0 ? "TEXAS" : "CALIFORNIA SALES TAX RATE";
         TAX.PERCENT = i == 0 ? 0.0625 : 0.0825;
       },
       taxTitle() + taxHeader() + line({{18, "CA"}, {28, "CALIFORNIA SALES TAX RATE"}, {57, "0.0825"}}) +
           line({{18, "TX"}, {28, "TEXAS"}, {57, "0.0625"}}) + kPlainFooter,
       "TX"},
      {&kTerms,
       [](int i) {
         NET.CODE = i == 0 ? "30" : "10";
         NET.TERMS = i == 0 ? "NET 30 DAYS" : "2% 10 NET 30 DAYS XY";
         NET.DAYS = i == 0 ? 30 : 100;
       },
       termsTitle() + termsHeader() + line({{19, "10"}, {29, "2% 10 NET 30 DAYS XY"}, {55, "100"}}) +
           line({{19, "30"}, {29, "NET 30 DAYS"}, {56, "30"}}) + termsFooter(1),
       "30"},
      {&kShip,
       [](int i) {
         SHI.CODE = i == 0 ? "UP" : "FX";
         SHI.SHIPPER = i == 0 ? "UPS GROUND" : "FEDERAL EXPRESS PRIO";
       },
       shipTitle() + shipHeader() + line({{19, "FX"}, {40, "FEDERAL EXPRESS PRIO"}}) +
           line({{19, "UP"}, {40, "UPS GROUND"}}) + kPlainFooter,
       "UP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listing->name);
    fs::remove(fs::path(dir()) / "printer.out");
    add(*c.listing, c.fill, 2);
    runFrom(*c.listing, 1);
    EXPECT_EQ(printed(), c.want);
    EXPECT_EQ(g.calls, 1);
    EXPECT_EQ(Mem.Device, "PRN");
    EXPECT_EQ(c.listing->code(), c.current);
    EXPECT_EQ(*c.listing->openFlag, 0);
    EXPECT_EQ(rt::screen().openWindowCount(), 0);
    g.calls = 0;
  }
}

// An empty code file still prints the title, one page header and the footer.
TEST_F(CodeListings, AnEmptyFilePrintsTheTitleOnePageHeaderAndTheFooter) {
  const std::pair<const Listing*, std::string> cases[] = {
      {&kTax, taxTitle() + taxHeader() + kPlainFooter},
      {&kTerms, termsTitle() + termsHeader() + termsFooter(1)},
      {&kShip, shipTitle() + shipHeader() + kPlainFooter},
  };
  for (const auto& [listing, want] : cases) {
    SCOPED_TRACE(listing->name);
    fs::remove(fs::path(dir()) / "printer.out");
    runFrom(*listing, 0);
    EXPECT_EQ(printed(), want);
  }
}

// 52 lines to a page: the terms listing (2 header and 3 footer lines) takes 47
// codes a page and numbers its pages; the tax listing (3 and 3) takes 46 and
// does not.
TEST_F(CodeListings, PagesOfFiftyTwoLinesNumberedOnlyInTheTermsListing) {
  const auto two = [](int i) { return std::string{char('A' + i / 26), char('A' + i % 26)}; };
  add(kTerms, [&](int i) { NET.CODE = two(i); NET.DAYS = i; }, 48);
  add(kTax, [&](int i) { TAX.TAXCODE = two(i); TAX.DESCRIP = "X"; }, 48);

  runFrom(kTerms, 0);
  std::string want = termsTitle() + termsHeader();
  for (int i = 0; i < 48; ++i) {
    if (i == 47) want += termsFooter(1) + termsHeader();
    char days[4];
    std::snprintf(days, sizeof days, "%3d", i);
    want += line({{19, two(i)}, {55, days}});
  }
  want += termsFooter(2);
  EXPECT_EQ(printed(), want);

  fs::remove(fs::path(dir()) / "printer.out");
  runFrom(kTax, 0);
  want = taxTitle() + taxHeader();
  for (int i = 0; i < 48; ++i) {
    if (i == 46) want += kPlainFooter + taxHeader();
    want += line({{18, two(i)}, {28, "X"}, {57, "0.0000"}});
  }
  want += kPlainFooter;
  EXPECT_EQ(printed(), want);
}

// Copies print the whole listing again, title included, into the same output;
// with the run-again option the question comes before every later pass.
TEST_F(CodeListings, CopiesAndTheRunAgainOptionRepeatTheWholeListing) {
  add(kShip, [](int) { SHI.CODE = "UP"; SHI.SHIPPER = "UPS"; }, 1);
  const std::string pass = shipTitle() + shipHeader() + line({{19, "UP"}, {40, "UPS"}}) + kPlainFooter;
  struct Case {
    int16_t copies;
    uint8_t runAgain;
    std::vector<int> answers;
    int passes;
  };
  for (const Case& c : {Case{2, 0, {}, 2}, Case{1, 1, {'Y', 'N'}, 2}, Case{3, 1, {'N'}, 1}}) {
    SCOPED_TRACE(std::to_string(c.copies) + " copies, run again " + std::to_string(c.runAgain));
    fs::remove(fs::path(dir()) / "printer.out");
    g.copies = c.copies;
    Rpt.RunAgain = c.runAgain;
    for (int k : c.answers) keys({0, k});
    runFrom(kShip, 0);
    std::string want;
    for (int i = 0; i < c.passes; ++i) want += pass;
    EXPECT_EQ(printed(), want);
    EXPECT_FALSE(keysLeft());
  }
}

}  // namespace
