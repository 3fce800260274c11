// LABEL: one-up mailing labels, a description for the report run (see
// vendor_reports.h for what it prints).
#include <string>

#include "data/records.h"
#include "data/zip_text.h"
#include "reports/vendor_reports.h"
#include "runtime/expr.h"
#include "screens/report.h"
#include "screens/report_tags.h"
#include "services/globals.h"

namespace reports {
namespace {

// The city line of the vendor in VEN: "City, ST  02134-5678", or "City,  02134"
// without a state.
std::string cityLine() {
  const std::string city = rt::clip(VEN.CITY.get());
  const std::string zip = data::zipText(VEN.ZIP.get());
  const std::string state = rt::clip(VEN.STATE.get());
  return state.empty() ? city + ",  " + zip : city + ", " + state + "  " + zip;
}

screens::ReportDesc describe() {
  static std::string city;   // the city line of the label being printed
  screens::ReportDesc d;
  d.name = "LABEL";
  d.file = {&VENDORS, &Mem.VendorsOpen, "VENDORS"};
  d.access = &Access.Report;
  d.at = {.read = "LABEL/20", .reread = "LABEL/21"};
  d.key = VendorsRecord::VEND_KEY;
  d.tags = screens::reportTags(kVendorTagTable, [] { return Mem.TagOnly != "N"; });
  d.pageLength = 58;
  d.detail = {.lines = 5,
              .fields = {{.line = 2, .col = 3, .picture = "@s35", .value = VEN.NAME},
                         {.line = 3, .col = 3, .picture = "@s30", .value = VEN.ADDRESS},
                         {.line = 4, .col = 3, .picture = "@s40", .value = rt::Binding(city)}}};
  d.pageFooter = {.lines = 2, .formFeed = true};
  d.onRecord = [](screens::ReportRun&) {
    city = cityLine();
    return screens::Change::None;
  };
  return d;
}

}  // namespace

void LABEL() {
  static const screens::ReportDesc report = describe();
  screens::runReport(report);
  Mem.Action = 0;
}

}  // namespace reports
