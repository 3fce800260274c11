// The program's wiring of the vendor list and labels: their names in the
// procedure table, and the tag lookups in force answering from the real tag
// file, so that a tagged-only report prints what the vendor print module tagged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "data/records.h"
#include "program/procedure_table.h"
#include "reports/vendor_reports.h"
#include "runtime/errors.h"
#include "runtime/report.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "services/report_destination.h"
#include "services/tag_lookup.h"
#include "support/screen_data.h"
#include "tags/tags.h"

namespace {

class VendorListWiring : public ScreenDataTest {
 protected:
  void SetUp() override {
    ScreenDataTest::SetUp();
    Tag.Mode = "M";
    zeph::installProcedureTable();
  }
  void TearDown() override {
    rt::endReportPass();
    ENDTAGS_();
    TagFile_.close();
    Tag.Open = 0;
    zeph::setReportDestination({});
    zeph::setTagLookup({});
    ScreenDataTest::TearDown();
  }
};

TEST_F(VendorListWiring, TheReportsAreFoundByName) {
  EXPECT_EQ(zeph::findProcedure("CUSTLISTF"), &reports::CUSTLISTF);
  EXPECT_EQ(zeph::findProcedure("REPORT"), &reports::REPORT);
  EXPECT_EQ(zeph::findProcedure("CUSTLIST"), &reports::CUSTLIST);
  EXPECT_EQ(zeph::findProcedure("LABEL"), &reports::LABEL);
}

// The lookups answer GETTAG_ and list TAG_ 8 / 9: this station's tags of the
// table asked, nothing in table 0. The labels, tagged only, print the vendor tagged in table 1 to a
// Disk file made clean text (the program's SETDEST_ and CLEANRPT_; only the
// destination dialog is a stand-in here).
TEST_F(VendorListWiring, TaggedOnlyLabelsPrintTheVendorPrintModulesTags) {
  const int64_t acme = addVendor({.code = "ACME", .name = "Acme Supply", .city = "Boston", .state = "MA", .zip = 21340000});
  const int64_t best = addVendor({.code = "BEST", .name = "Best Parts"});
  SETTAG_(1, static_cast<int32_t>(acme), "1");
  int32_t here = 0;
  zeph::openTags(here);
  EXPECT_TRUE(zeph::isTagged(1, static_cast<int32_t>(acme)));
  EXPECT_FALSE(zeph::isTagged(1, static_cast<int32_t>(best)));
  EXPECT_FALSE(zeph::isTagged(2, static_cast<int32_t>(acme)));
  EXPECT_FALSE(zeph::isTagged(0, static_cast<int32_t>(acme)));
  SETTAG_(1, static_cast<int32_t>(best), "2");
  SETTAG_(3, static_cast<int32_t>(best), "1");
  std::vector<int32_t> listed;
  zeph::listTagged(1, listed);
  EXPECT_EQ(listed, (std::vector<int32_t>{static_cast<int32_t>(acme), static_cast<int32_t>(best)}));
  listed.clear();
  zeph::listTagged(0, listed);
  EXPECT_TRUE(listed.empty());
  TAG_(6, 1, static_cast<int32_t>(best));
  zeph::closeTags(here);
  EXPECT_EQ(Tag.Open, 0);

  zeph::ReportDestination calls = zeph::reportDestination();
  calls.getDevice = [](uint8_t& destination, int16_t& copies, bool) {
    destination = 3;
    copies = 1;
    Mem.Device = "LABELS.TXT";
    return true;
  };
  zeph::setReportDestination(calls);
  Mem.TagOnly = "Y";
  runProcedure(reports::LABEL);
  std::ifstream in(std::filesystem::path(dir()) / "LABELS.TXT", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "\r\n  Acme Supply\r\n\r\n  Boston, MA  02134\r\n\r\n\r\n\f");
  EXPECT_EQ(Tag.Open, 0);
  EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
}

}  // namespace
