// PRINTTA, PRINTPT and PRINTSV: three report descriptions that differ only in
// their file, key, location strings and layout (code_listings.h).
#include "reports/code_listings.h"

#include <string>
#include <string_view>

#include "data/records.h"
#include "screens/report.h"
#include "screens/report_tags.h"
#include "services/globals.h"

namespace reports {
namespace {

using screens::Change;
using screens::ReportDesc;
using screens::ReportField;
using screens::ReportSectionDef;

// A rule of n "─" (code page 437).
std::string rule(int n) { return std::string(static_cast<size_t>(n), '\xC4'); }

// A printer code field of PC_ at its place in a line: all 30 bytes.
ReportField code(int col, const rt::StringField& f) {
  return {.line = 1, .col = col, .picture = "@s30", .value = f};
}

// What the three listings share: the whole file in key order, the report access
// level and run-again option as they are at the call, 52 lines to a page. They
// open the tag file with their files and ask tag table 0, "no tagging": every
// record is kept whatever the tag file says (an empty file still gets its page
// header and footer from the report run).
ReportDesc listing(ReportDesc d) {
  d.access = &Access.Report;
  d.runAgain = Rpt.RunAgain != 0;
  d.pageLength = 52;
  d.tags = screens::reportTags(0, {});
  return d;
}

// Two empty lines, then the form feed.
const ReportSectionDef kPlainFooter{.lines = 3, .formFeed = true};

ReportDesc taxListing() {
  return listing({
      .name = "PRINTTA",
      .file = {&TAXCODE, &Mem.TaxOpen, "TAXCODE"},
      .at = {.read = "ZEPH13/129", .reread = "ZEPH13/164"},
      .key = TaxcodeRecord::TAXKEY,
      .title = {.lines = 2,
                .texts = {{1, 61, "   T a x c o d e s"}},
                .fields = {code(31, PC_.BOLDON), code(79, PC_.BOLDOFF)}},
      .pageHeader = {.lines = 3,
                     .texts = {{1, 17, "Code"}, {1, 28, "Description"}, {1, 57, "Rate"},
                               {2, 15, rule(9)}, {2, 28, rule(24)}, {2, 56, rule(7)}}},
      .detail = {.lines = 1,
                 .fields = {{.line = 1, .col = 18, .picture = "@s2", .value = TAX.TAXCODE},
                            {.line = 1, .col = 28, .picture = "@s25", .value = TAX.DESCRIP},
                            {.line = 1, .col = 57, .picture = "@n6.4", .value = TAX.PERCENT}}},
      .pageFooter = kPlainFooter,
  });
}

ReportDesc termsListing() {
  return listing({
      .name = "PRINTPT",
      .file = {&NETCODE, &Mem.NetOpen, "NETCODE"},
      .at = {.read = "ZEPH04/128", .reread = "ZEPH04/163"},
      .key = NetcodeRecord::TERMCODE,
      .title = {.lines = 2, .texts = {{1, 30, "T e r m s     C o d e s"}}},
      .pageHeader = {.lines = 2,
                     .texts = {{1, 18, "Code"}, {1, 33, "Description"}, {1, 53, "Due Days"},
                               {2, 17, rule(7)}, {2, 31, rule(15)}, {2, 53, rule(8)}}},
      .detail = {.lines = 1,
                 .fields = {{.line = 1, .col = 19, .picture = "@s2", .value = NET.CODE},
                            {.line = 1, .col = 29, .picture = "@s20", .value = NET.TERMS},
                            {.line = 1, .col = 55, .picture = "@n3", .value = NET.DAYS}}},
      // An empty line, the page number, then the form feed.
      .pageFooter = {.lines = 3,
                     .texts = {{2, 43, "PAGE"}},
                     .fields = {{.line = 2, .col = 48, .picture = "@n3", .pageNumber = true}},
                     .formFeed = true},
  });
}

ReportDesc shipListing() {
  return listing({
      .name = "PRINTSV",
      .file = {&SHIP, &Mem.ShipOpen, "SHIP"},
      .at = {.read = "ZEPH16/128", .reread = "ZEPH16/163"},
      .key = ShipRecord::SHIPCODE,
      .title = {.lines = 2,
                .texts = {{1, 54, "  S h i p p i n g    C o d e s"}},
                .fields = {code(24, PC_.BOLDON), code(84, PC_.BOLDOFF)}},
      .pageHeader = {.lines = 2,
                     .texts = {{1, 18, "Code"}, {1, 43, "Description"}, {2, 15, rule(11)}, {2, 35, rule(29)}}},
      .detail = {.lines = 1,
                 .fields = {{.line = 1, .col = 19, .picture = "@s2", .value = SHI.CODE},
                            {.line = 1, .col = 40, .picture = "@s20", .value = SHI.SHIPPER}}},
      .pageFooter = kPlainFooter,
  });
}

}  // namespace

void PRINTTA() { screens::runReport(taxListing()); }
void PRINTPT() { screens::runReport(termsListing()); }
void PRINTSV() { screens::runReport(shipListing()); }

}  // namespace reports
