// The vendor list (CUSTLIST) on the report run: its layout byte for byte,
// every kept vendor printed (also under an equal name), tagged-only printing
// of tag table 1 through the tag lookups, and its pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/vendor_reports.h"
#include "services/globals.h"
#include "vendor_list_fixture.h"

namespace vendor_reports_test {
namespace {

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }
std::string chars(int n, char c) { return std::string(static_cast<size_t>(n), c); }
std::string padded(const std::string& s, int n) { return s + blanks(n - static_cast<int>(s.size())); }

const std::vector<std::string> kHead = {
    blanks(19) + "[B]" + blanks(27) + "     V  e  n  d  o  r        L  i  s  t" + "[/B]",
    blanks(21) + chars(39, '\xCD'),
    " Vendor Name" + blanks(26) + "Phone #" + blanks(7) + "Contact",
    " " + chars(34, '\xC4') + blanks(2) + chars(13, '\xC4') + "-" + chars(30, '\xC4') + "-",
};

// One vendor's line of the list.
std::string listLine(const std::string& name, const std::string& phone, const std::string& contact) {
  std::string l = " " + padded(name, 35) + " " + padded(phone, 14) + " " + contact;
  return l.erase(l.find_last_not_of(' ') + 1);
}

std::vector<std::string> withHead(std::vector<std::string> body) {
  std::vector<std::string> all = kHead;
  all.insert(all.end(), body.begin(), body.end());
  return all;
}

class VendorList : public VendorReportTest {
 protected:
  std::vector<int32_t> fourVendors() {
    return add({{.code = "ZEN", .name = "Zenith Tools", .phone = 3125550100, .contact = "Max Ott"},
                {.code = "BEST2", .name = "Best Parts", .phone = 2125550000, .contact = "Al Berg"},
                {.code = "ACME", .name = "Acme Supply", .phone = 6175551234, .contact = "Jo Smith"},
                {.code = "BEST1", .name = "Best Parts", .contact = "Bo Lind"}});
  }
  void run() { runProcedure(reports::CUSTLIST); }
};

// In name order (equal names by record number), each vendor's line followed by
// an empty one; the second "Best Parts" is a vendor of its own and gets its line.
// A vendor without a telephone number shows blanks there. A form feed ends the page.
TEST_F(VendorList, EveryVendorInNameOrderEqualNamesIncluded) {
  fourVendors();
  Mem.TagOnly = "N";
  Mem.Action = 2;
  run();
  EXPECT_EQ(lines(), withHead({listLine("Acme Supply", "(617) 555-1234", "Jo Smith"), "",
                               listLine("Best Parts", "(212) 555-0000", "Al Berg"), "",
                               listLine("Best Parts", "", "Bo Lind"), "",
                               listLine("Zenith Tools", "(312) 555-0100", "Max Ott"), "", "\f"}));
  EXPECT_TRUE(g_seen.listed.empty());   // "N" asks the tag file nothing
  EXPECT_EQ(g_seen.cleaned, std::vector<uint8_t>{3});
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(Mem.VendorsOpen, 0);
}

// Blank (the start) and "Y" print the vendors tagged in table 1 only, its tags
// read once for the run; tags of another table do not count. The tag file is
// opened for the run and closed after it.
TEST_F(VendorList, TaggedOnlyPrintsTheTagsOfTableOne) {
  const std::vector<int32_t> p = fourVendors();   // ZEN, BEST2, ACME, BEST1
  tag(1, p[0]);
  tag(1, p[3]);
  tag(2, p[2]);   // the labels' old table: not the vendor list's
  for (const char* answer : {"", "Y"}) {
    SCOPED_TRACE(std::string("TagOnly '") + answer + "'");
    g_seen.listed.clear();
    g_seen.opens = g_seen.closes = 0;
    Mem.TagOnly = answer;
    run();
    EXPECT_EQ(lines(), withHead({listLine("Best Parts", "", "Bo Lind"), "",
                                 listLine("Zenith Tools", "(312) 555-0100", "Max Ott"), "", "\f"}));
    EXPECT_EQ(g_seen.listed, std::vector<int>{1});
    EXPECT_EQ(g_seen.opens, 1);
    EXPECT_EQ(g_seen.closes, 1);
    EXPECT_EQ(g_seen.openTagFiles, 0);
  }
  // Each run reads the tags as they are when it starts.
  tag(1, p[2]);
  run();
  EXPECT_EQ(lines(), withHead({listLine("Acme Supply", "(617) 555-1234", "Jo Smith"), "",
                               listLine("Best Parts", "", "Bo Lind"), "",
                               listLine("Zenith Tools", "(312) 555-0100", "Max Ott"), "", "\f"}));
}

// Tagged only and nothing tagged: the title, one page header and the footer.
TEST_F(VendorList, NoTagsPrintsTheFrameOnly) {
  fourVendors();
  run();
  EXPECT_EQ(lines(), withHead({"\f"}));
  EXPECT_EQ(g_seen.listed, std::vector<int>{1});
}

// Pages of 54 lines: two of header, a vendor's two lines as long as they fit
// with the form feed after them (25 vendors), the header again on the next page.
TEST_F(VendorList, PagesOfFiftyFourLines) {
  std::vector<Vendor> many;
  for (int i = 1; i <= 30; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    many.push_back({.code = "V" + n, .name = "Vendor " + n});
  }
  add(many);
  Mem.TagOnly = "N";
  run();
  const std::vector<std::string> all = lines();
  std::vector<size_t> headers, feeds;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == kHead[2]) headers.push_back(i);
    if (all[i].find('\f') != std::string::npos) feeds.push_back(i);
  }
  ASSERT_EQ(headers.size(), 2u);
  ASSERT_EQ(feeds.size(), 2u);
  EXPECT_EQ(feeds[0] - headers[0] + 1, 2u + 25 * 2 + 1);
  EXPECT_EQ(all[headers[0] + 2], listLine("Vendor 01", "", ""));
  EXPECT_EQ(all[headers[1] + 2], listLine("Vendor 26", "", ""));
  EXPECT_EQ(all[feeds[1] - 2], listLine("Vendor 30", "", ""));
}

}  // namespace
}  // namespace vendor_reports_test
