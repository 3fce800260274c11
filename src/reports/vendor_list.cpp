// CUSTLIST: the vendor list, a description for the report run (see
// vendor_reports.h for what it prints).
#include <string>

#include "data/records.h"
#include "reports/vendor_reports.h"
#include "screens/report.h"
#include "screens/report_tags.h"
#include "services/globals.h"

namespace reports {
namespace {

const std::string kHorizontal = "\xC4";   // ─
const std::string kDouble = "\xCD";       // ═

// `n` counts copies; it equals columns here because both rule characters are one byte. Zero or
// less gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

screens::ReportDesc describe() {
  screens::ReportDesc d;
  d.name = "CUSTLIST";
  d.file = {&VENDORS, &Mem.VendorsOpen, "VENDORS"};
  d.access = &Access.Report;
  d.at = {.read = "CUSTLIST/20", .reread = "CUSTLIST/21"};
  d.key = VendorsRecord::VNAME_KEY;
  // The lambda reads Mem.TagOnly each time it is called, so the setting still counts although the
  // description is built only once.
  d.tags = screens::reportTags(kVendorTagTable, [] { return Mem.TagOnly != "N"; });

  // Columns here are written out with the bold codes counted: the 30 bytes from column 20 end at
  // 49, the 39-character title fills 50 to 88, and the closing code starts at 89. Changing the
  // title's length means moving that last column.
  d.title = {.lines = 2,
             .texts = {{1, 50, "     V  e  n  d  o  r        L  i  s  t"}, {2, 22, repeat(kDouble, 39)}},
             .fields = {{.line = 1, .col = 20, .picture = "@s30", .value = PC_.BOLDON},
                        {.line = 1, .col = 89, .picture = "@s30", .value = PC_.BOLDOFF}}};
  d.pageLength = 54;
  // The second rule is 13 + 1 + 30 + 1 = 45 characters, covering columns 38 to 82, where the phone
  // and contact fields below end.
  d.pageHeader = {.lines = 2,
                  .texts = {{1, 2, "Vendor Name"},
                            {1, 39, "Phone #"},
                            {1, 53, "Contact"},
                            {2, 2, repeat(kHorizontal, 34)},
                            {2, 38, repeat(kHorizontal, 13) + "-" + repeat(kHorizontal, 30) + "-"}}};
  // Every kept vendor: its line, then an empty one.
  d.detail = {.lines = 2,
              .fields = {{.line = 1, .col = 2, .picture = "@s35", .value = VEN.NAME},
                         {.line = 1, .col = 38, .picture = "@p(###) ###-####", .value = VEN.PHONE1},
                         {.line = 1, .col = 53, .picture = "@s30", .value = VEN.CONTACT1}}};
  d.pageFooter = {.lines = 1, .formFeed = true};
  return d;
}

}  // namespace

// The description is built on the first call and reused afterwards.
void CUSTLIST() {
  static const screens::ReportDesc report = describe();
  screens::runReport(report);
  Mem.Action = 0;
}

}  // namespace reports
