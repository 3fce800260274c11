// TAXTBLE (ZEPH31) and TAXFORM (ZEPH32): the tax codes of TAXCODE, in code
// order, with their descriptions and rates.
#include "data/records.h"
#include "codes/code_screens.h"
#include "codes/codes.h"
#include "runtime/screen.h"
#include "services/globals.h"

namespace codes {
namespace {

using rt::opt::Insert;
using rt::opt::LeftJustify;
using rt::opt::NumLock;
using rt::opt::Required;
using rt::opt::Upper;
using screens::Change;

// A rate of 0 is a decision, not an oversight: it passes only when it was typed
// (or cleared) while the cursor was on the rate. A rate left at 0, and F10's run
// through the fields, which types nothing, keep the cursor there.
Change rateRule(screens::FormRun& run, int fieldNo) {
  if (TAX.PERCENT.scaled() != 0 || run.screen().changed()) return Change::None;
  rt::screen().beep();
  run.notice("A rate of 0 must be typed: type 0 and press Enter");
  run.select(fieldNo);
  return Change::None;
}

const screens::FormDesc& taxForm() {
  static const screens::FormDesc d = [] {
    screens::FormField rate = entry(6, 34, "@n6.4", TAX.PERCENT, NumLock | Insert, "TAX3");
    rate.rule = rateRule;
    return codeForm({
        .name = "TAXFORM",
        .file = {&TAXCODE, &Mem.TaxOpen, "TAXCODE"},
        .key = TaxcodeRecord::TAXKEY,
        .rows = 12,
        .col = kTaxFormCol,
        .heading = "Update Taxcode",
        .help = "TAXUP",
        .labels = {{6, 10, "Taxcode:", kLabel}, {6, 28, "Rate:", kLabel}, {8, 5, "Description :", kLabel}},
        .fields = {entry(6, 18, "@s2", TAX.TAXCODE, Required | Upper | LeftJustify, "TAX1"), rate,
                   entry(8, 18, "@s25", TAX.DESCRIP, Required | Upper | LeftJustify, "TAX2")},
        .promptRow = 10,
        .at = {.rejectReread = "ZEPH32/164",
               .escReread = "ZEPH32/196",
               .hold = "ZEPH32/281",
               .reread = "ZEPH32/282",
               .write = "ZEPH32/334",
               .keyTest = "ZEPH32/219"},
    });
  }();
  return d;
}

const screens::TableDesc& taxTable() {
  static const screens::TableDesc d = codeTable({
      .name = "TAXTBLE",
      .file = {&TAXCODE, &Mem.TaxOpen, "TAXCODE"},
      .key = TaxcodeRecord::TAXKEY,
      .codeField = TAX.TAXCODE.index(),
      .col = kTaxTableCol,
      .title = "[Tax Code Table]",
      .locatorLabel = "Tax Code Locator:",
      .locatorCol = 23,
      .locatorUpper = true,   // tax codes are typed and stored in capitals
      .headings = {{6, 13, "[Tax Code Description]"}, {6, 41, "[Rate]"}},
      .details = {{.row = 8, .col = 14, .picture = "@s25", .value = rt::Binding(TAX.DESCRIP), .attr = kValue},
                  {.row = 8, .col = 42, .picture = "@n6.4", .value = rt::Binding(TAX.PERCENT), .attr = kValue}},
      .printLegend = "F5 - Print Codes",
      .help = "TAXTBL",
      .listing = "PRINTTA",
      .form = TAXFORM,
      .at = {.lineRead = "ZEPH31/371",
             .forwardRead = "ZEPH31/476",
             .backwardRead = "ZEPH31/502",
             .positionBefore = "ZEPH31/494",
             .positionAfter = "ZEPH31/473",
             .currentRecord = "ZEPH31/550",
             .boundsFirst = "ZEPH31/657",
             .boundsLast = "ZEPH31/665"},
  });
  return d;
}

}  // namespace

void TAXTBLE() { screens::runTable(taxTable()); }
void TAXFORM() { screens::runForm(taxForm()); }

}  // namespace codes
