// The mailing labels (LABEL) on the report run: five lines a label in code
// order, the city line with its ZIP as #####-#### (leading zeros kept, an
// extension of 0000 dropped), tagged-only printing of the vendor print
// module's table, and pages of 58 lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/vendor_reports.h"
#include "services/globals.h"
#include "vendor_list_fixture.h"

namespace vendor_reports_test {
namespace {

std::vector<std::string> label(const std::string& name, const std::string& address, const std::string& city) {
  const auto at3 = [](const std::string& s) { return s.empty() ? s : "  " + s; };
  return {"", at3(name), at3(address), at3(city), ""};
}

class Labels : public VendorReportTest {
 protected:
  void run() { runProcedure(reports::LABEL); }
  // Each label's city line (the 4th of its 5), the page's closing lines left out.
  std::vector<std::string> cityLines() {
    std::vector<std::string> out;
    const std::vector<std::string> all = lines();
    for (size_t i = 3; i < all.size(); i += 5) out.push_back(all[i].size() > 2 ? all[i].substr(2) : "");
    return out;
  }
};

// No title: the first label starts the output; the page ends with a line end
// and a form feed.
TEST_F(Labels, FiveLinesALabelInCodeOrder) {
  add({{.code = "ZEN", .name = "Zenith Tools", .address = "9 Elm St", .city = "Chicago", .state = "IL", .zip = 606011234},
       {.code = "ACME", .name = "Acme Supply", .address = "1 Main St", .city = "Boston", .state = "MA", .zip = 21340000}});
  Mem.TagOnly = "N";
  Mem.Action = 2;
  run();
  std::vector<std::string> want = label("Acme Supply", "1 Main St", "Boston, MA  02134");
  for (const std::string& l : label("Zenith Tools", "9 Elm St", "Chicago, IL  60601-1234")) want.push_back(l);
  want.push_back("");
  want.push_back("\f");
  EXPECT_EQ(lines(), want);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(g_seen.cleaned, std::vector<uint8_t>{3});
}

// The city line: "City, ST  ZIP", or "City,  ZIP" without a state; the ZIP with
// its leading zeros, the extension only when it is not 0000, nothing without a
// ZIP.
TEST_F(Labels, TheCityLineKeepsTheZipWhole) {
  struct Case {
    std::string city, state;
    int64_t zip;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"Boston", "MA", 21340000, "Boston, MA  02134"},
      {"Newark", "NJ", 71021234, "Newark, NJ  07102-1234"},
      {"Hanover", "", 37551234, "Hanover,  03755-1234"},
      {"Stowe", "VT", 0, "Stowe, VT"},
      {"Portland", "", 0, "Portland,"},
      {"Westchester Junction", "NY", 105011000, "Westchester Junction, NY  10501-1000"},
  };
  std::vector<Vendor> vendors;
  for (size_t i = 0; i < cases.size(); ++i)
    vendors.push_back({.code = "V" + std::to_string(i), .name = "N", .city = cases[i].city, .state = cases[i].state,
                       .zip = cases[i].zip});
  add(vendors);
  Mem.TagOnly = "N";
  run();
  std::vector<std::string> want;
  for (const Case& c : cases) want.push_back(c.line);
  std::vector<std::string> got = cityLines();
  got.resize(want.size());
  EXPECT_EQ(got, want);
}

// Tagged only: the vendors the print module tagged (table 1), not table 2,
// which nothing fills; "N" prints every vendor without asking.
TEST_F(Labels, TaggedOnlyReadsTheVendorPrintModulesTags) {
  const std::vector<int32_t> p = add({{.code = "A", .name = "Alpha"}, {.code = "B", .name = "Beta"},
                                      {.code = "C", .name = "Gamma"}});
  tag(1, p[1]);
  tag(2, p[0]);
  Mem.TagOnly = "Y";
  run();
  std::vector<std::string> want = label("Beta", "", ",");
  want.push_back("");
  want.push_back("\f");
  EXPECT_EQ(lines(), want);
  EXPECT_EQ(g_seen.listed, std::vector<int>{1});

  g_seen.listed.clear();
  Mem.TagOnly = "N";
  run();
  EXPECT_EQ(lines().size(), 3u * 5 + 2);
  EXPECT_TRUE(g_seen.listed.empty());
}

// Pages of 58 lines: eleven labels and the two closing lines, then the next page.
TEST_F(Labels, ElevenLabelsAPage) {
  std::vector<Vendor> vendors;
  for (int i = 10; i < 25; ++i) vendors.push_back({.code = "V" + std::to_string(i), .name = "Vendor " + std::to_string(i)});
  add(vendors);
  Mem.TagOnly = "N";
  run();
  const std::vector<std::string> all = lines();
  ASSERT_EQ(all.size(), 15u * 5 + 2 * 2);
  EXPECT_EQ(all[11 * 5 + 1], "\f");
  EXPECT_EQ(all[11 * 5 + 2 + 1], "  Vendor 21");
  EXPECT_EQ(all.back(), "\f");
}

}  // namespace
}  // namespace vendor_reports_test
