// A report written to a ".pdf" name, read back with poppler's tools: its text
// (pdftotext) is the Disk text of the same report, page for page; bold codes
// make bold text (pdftohtml); box lines join (pdftoppm's raster).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/cairo_library.h"
#include "runtime/cp437.h"
#include "runtime/dos_names.h"
#include "runtime/errors.h"
#include "runtime/pdf_writer.h"
#include "runtime/report.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Pages of lines, trailing blanks dropped, the common indentation of all pages
// taken away (pdftotext puts the page margin in front of every line).
using Pages = std::vector<std::vector<std::string>>;
Pages pagesOf(const std::string& utf8) {
  Pages pages(1);
  std::string line;
  auto endLine = [&] {
    size_t end = line.find_last_not_of(' ');
    pages.back().push_back(end == std::string::npos ? "" : line.substr(0, end + 1));
    line.clear();
  };
  for (char c : utf8) {
    if (c == '\n') endLine();
    else if (c == '\f') {
      if (!line.empty()) endLine();
      pages.emplace_back();
    } else line.push_back(c);
  }
  if (!line.empty()) endLine();
  if (pages.back().empty()) pages.pop_back();
  size_t indent = std::string::npos;
  for (auto& page : pages) {
    while (!page.empty() && page.back().empty()) page.pop_back();
    for (auto& l : page)
      if (!l.empty()) indent = std::min(indent, l.find_first_not_of(' '));
  }
  for (auto& page : pages)
    for (auto& l : page) l = l.empty() ? l : l.substr(indent);
  return pages;
}

// The Disk text as a reader sees it: NULs and CRs gone, glyphs as on screen.
Pages diskPages(const std::string& cp437) {
  std::string clean;
  for (char c : cp437)
    if (c != '\0' && c != '\r') clean.push_back(c);
  std::string utf8;
  for (char c : clean)
    if (c == '\n' || c == '\f') utf8.push_back(c);
    else rt::cp437::appendUtf8(utf8, rt::cp437::screenChar(static_cast<uint8_t>(c)));
  return pagesOf(utf8);
}

// pdftotext's fixed-pitch layout, with the pitch the PDF's first word has.
Pages pdfPages(const fs::path& pdf) {
  std::string boxes = run("pdftotext -bbox '" + pdf.string() + "' -");
  std::smatch m;
  std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]+)</word>");
  if (!std::regex_search(boxes, m, word)) return {};
  std::string w = m[3];
  size_t chars = 0;
  for (unsigned char c : w) chars += (c & 0xC0) != 0x80;
  double pitch = (std::stod(m[2]) - std::stod(m[1])) / static_cast<double>(chars);
  return pagesOf(run("pdftotext -layout -fixed " + std::to_string(pitch) + " '" + pdf.string() + "' -"));
}

class PdfReport : public testing::Test {
 protected:
  void SetUp() override {
    if (run("command -v pdftotext pdftohtml pdftoppm").empty()) GTEST_SKIP() << "poppler-utils missing";
    before_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("zeph_pdf_" + std::to_string(getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    rt::clearError();
  }
  void TearDown() override {
    rt::endReportPass();
    fs::current_path(before_);
    fs::remove_all(dir_);
  }
  fs::path before_, dir_;
};

// One pass of a small statement: a title block, a paged body of three pages
// and the cancel banner, with the bold code around the company name.
void statementPass(const std::string& device, const std::string& boldOn, const std::string& boldOff) {
  rt::ReportLayout titleBlock;
  rt::Report title(titleBlock);
  ASSERT_TRUE(title.open(device)) << rt::errorText();
  ASSERT_TRUE(title.print({"\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
                           "\xBA  " + boldOn + "ACME SUPPLY" + boldOff + "   \xBA   Statement",
                           "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC"}));
  ASSERT_TRUE(title.close()) << rt::errorText();
  rt::ReportLayout layout;
  layout.pageLength = 8;
  layout.pageHeader = rt::samePage({"Invoice   Date        Amount Due", "\xC4\xC4\xC4\xC4\xC4\xC4\xC4 \xC4\xC4\xC4"});
  layout.pageFooter = [](int page) { return rt::ReportSection{"", "Page " + std::to_string(page) + "  \xAB\xBD caf\x82", "\f"}; };
  rt::Report body(layout);
  ASSERT_TRUE(body.open("+" + device)) << rt::errorText();
  for (int i = 1; i <= 7; ++i)
    ASSERT_TRUE(body.print({"INV" + std::to_string(1000 + i) + "   01/0" + std::to_string(i) + "/26      " +
                            std::to_string(100 * i) + ".00"}));
  ASSERT_TRUE(body.close()) << rt::errorText();
  rt::Report banner(rt::ReportLayout{});
  ASSERT_TRUE(banner.open("+" + device));
  ASSERT_TRUE(banner.print({"**********************", "*  REPORT CANCELLED  *", "**********************", "\f"}));
  ASSERT_TRUE(banner.close()) << rt::errorText();
}

TEST_F(PdfReport, ThePdfReadsAsTheDiskTextPageForPage) {
  const rt::PdfCodes codes = rt::pdfCodes();
  const std::string diskCode(30, '\0');  // codes as prepared for Disk output
  statementPass("STMT.TXT", diskCode, diskCode);
  statementPass("Stmt.PDF", codes.boldOn, codes.boldOff);  // any case of ".pdf"
  ASSERT_TRUE(rt::endReportPass());

  ASSERT_EQ(slurp("Stmt.PDF").rfind("%PDF-", 0), 0u) << "not a PDF";
  Pages want = diskPages(slurp("STMT.TXT"));
  ASSERT_EQ(want.size(), 4u);  // title block and page 1, pages 2 and 3, the banner
  Pages got = pdfPages(dir_ / "Stmt.PDF");
  EXPECT_EQ(got, want);
  EXPECT_NE(run("pdfinfo Stmt.PDF").find("Pages:           4"), std::string::npos);
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_TRUE(e.path().filename() == "STMT.TXT" || e.path().filename() == "Stmt.PDF")
        << "left behind: " << e.path().filename();
}

TEST_F(PdfReport, BoldCodesMakeBoldTextAndNoCodeIsDrawn) {
  statementPass("B.pdf", rt::pdfCodes().boldOn, rt::pdfCodes().boldOff);
  std::string xml = run("pdftohtml -xml -i -stdout B.pdf");
  std::set<std::string> bold;
  std::regex b("<b>([^<]*)</b>");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), b); it != std::sregex_iterator(); ++it)
    bold.insert((*it)[1]);
  EXPECT_EQ(bold, (std::set<std::string>{"ACME SUPPLY"})) << xml;
  // Other codes of the record (here the marker of code 12) are taken out, not drawn.
  std::string text;
  {
    rt::Report r(rt::ReportLayout{});
    ASSERT_TRUE(r.open("C.pdf"));
    ASSERT_TRUE(r.print({"A" + rt::pdfCodes().others.back() + "B"}));
    ASSERT_TRUE(r.close());
  }
  EXPECT_EQ(pdfPages(dir_ / "C.pdf"), (Pages{{"AB"}}));
}

// Dark pixels of page 1 as rows of a gray raster (P5 PGM from pdftoppm).
std::vector<std::string> raster(const fs::path& pdf) {
  run("pdftoppm -r 150 -gray -f 1 -l 1 '" + pdf.string() + "' page");
  std::string pgm;
  for (const auto& e : fs::directory_iterator(pdf.parent_path()))
    if (e.path().extension() == ".pgm") pgm = slurp(e.path());
  std::istringstream in(pgm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  std::vector<std::string> rows(static_cast<size_t>(h));
  for (auto& r : rows) {
    std::string px(static_cast<size_t>(w), '\0');
    in.read(px.data(), w);
    r.resize(px.size());
    for (size_t i = 0; i < px.size(); ++i) r[i] = static_cast<unsigned char>(px[i]) < 128 ? '#' : '.';
  }
  return rows;
}

TEST_F(PdfReport, BoxLinesJoinAcrossRowsAndColumns) {
  {
    rt::Report r(rt::ReportLayout{});
    ASSERT_TRUE(r.open("BOX.pdf"));
    rt::ReportSection box = {"\xDA" + std::string(20, '\xC4') + "\xBF"};
    for (int i = 0; i < 10; ++i) box.push_back("\xB3" + std::string(20, ' ') + "\xB3");
    box.push_back("\xC0" + std::string(20, '\xC4') + "\xD9");
    ASSERT_TRUE(r.print(box));
    ASSERT_TRUE(r.close());
  }
  std::vector<std::string> rows = raster(dir_ / "BOX.pdf");
  ASSERT_FALSE(rows.empty());
  size_t top = rows.size(), bottom = 0, left = std::string::npos, right = 0;
  for (size_t y = 0; y < rows.size(); ++y) {
    size_t l = rows[y].find('#');
    if (l == std::string::npos) continue;
    top = std::min(top, y), bottom = y;
    left = std::min(left, l), right = std::max(right, rows[y].rfind('#'));
  }
  ASSERT_LT(top, bottom);
  // A line's ends may stop a pixel short of the other line's outer edge.
  auto columnUnbroken = [&](size_t x) {
    for (size_t y = top + 2; y + 2 <= bottom; ++y)
      if (rows[y][x] != '#') return false;
    return true;
  };
  auto rowUnbroken = [&](size_t y) { return rows[y].substr(left + 2, right - left - 3).find('.') == std::string::npos; };
  bool leftSide = false, rightSide = false, topSide = false, bottomSide = false;
  for (size_t x = left; x < left + 6; ++x) leftSide |= columnUnbroken(x);
  for (size_t x = right; x + 6 > right; --x) rightSide |= columnUnbroken(x);
  for (size_t y = top; y < top + 6; ++y) topSide |= rowUnbroken(y);
  for (size_t y = bottom; y + 6 > bottom; --y) bottomSide |= rowUnbroken(y);
  EXPECT_TRUE(leftSide && rightSide) << "a vertical line has gaps between rows";
  EXPECT_TRUE(topSide && bottomSide) << "a horizontal line has gaps between columns";
}

// The drawing library is loaded when a PDF is made; one that cannot be loaded,
// or that lacks a function, is an error naming what is missing.
TEST(CairoLibrary, LoadsTheSystemsAndRefusesMissingOrIncompleteOnes) {
  std::string why;
  const rt::CairoCalls* calls = rt::cairoCalls(why);
  ASSERT_NE(calls, nullptr) << why;
  EXPECT_NE(calls->show_page, nullptr);
  EXPECT_STREQ(calls->status_to_string(CAIRO_STATUS_SUCCESS), "no error has occurred");

  struct Case {
    const char* soname;
    const char* says;
  } cases[] = {{"libcairo-not-installed.so.2", "libcairo-not-installed.so.2"},
               {"libm.so.6", "libm.so.6 has no cairo_pdf_surface_create_for_stream"}};
  for (const Case& c : cases) {
    rt::CairoCalls loaded{};
    EXPECT_FALSE(rt::loadCairo(c.soname, loaded, why)) << c.soname;
    EXPECT_EQ(why.rfind("PDF output needs libcairo: ", 0), 0u) << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_EQ(loaded.create, nullptr);
  }
}

}  // namespace
