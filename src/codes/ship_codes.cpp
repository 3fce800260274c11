// SHIP (ZEPH14) and SV_FORM (ZEPH15): the shipping ("ship via") codes of the
// SHIP file, in code order, with their descriptions. Codes are stored as typed.
#include "data/records.h"
#include "codes/code_screens.h"
#include "codes/codes.h"
#include "services/globals.h"

namespace codes {
namespace {

using rt::opt::Insert;
using rt::opt::LeftJustify;
using rt::opt::Overwrite;
using rt::opt::Required;
using rt::opt::Upper;

const screens::FormDesc& shipForm() {
  // The description is built on the first call and the same object is returned from then on, with
  // its entries bound to the one SHI buffer. The file is written ::SHIP because plain SHIP inside
  // this namespace means the table procedure below.
  static const screens::FormDesc d = codeForm({
      .name = "SV_FORM",
      .file = {&::SHIP, &Mem.ShipOpen, "SHIP"},
      .key = ShipRecord::SHIPCODE,
      .rows = 12,
      .col = kShipFormCol,
      .heading = "Update Shipping Code",
      .help = "SHIPUP",
      .labels = {{6, 6, "Shipping Code :", kLabel}, {8, 6, "Description   :", kLabel}},
      .fields = {entry(6, 22, "@s2", SHI.CODE, Required | LeftJustify | Insert, "SHIP1"),
                 entry(8, 22, "@s20", SHI.SHIPPER, Required | Upper | LeftJustify | Overwrite, "SHIP2")},
      .promptRow = 10,
      .at = {.rejectReread = "ZEPH15/152",
             .escReread = "ZEPH15/184",
             .hold = "ZEPH15/262",
             .reread = "ZEPH15/263",
             .write = "ZEPH15/315",
             .keyTest = "ZEPH15/205"},
  });
  return d;
}

const screens::TableDesc& shipTable() {
  // The locator setting goes with the code entry in shipForm. That entry has no Upper, so a code
  // may be stored as "ab", and a locator that turned the typing into "AB" would look for another
  // code. Change both or neither. SV_FORM is handed over as a function and names the same file,
  // open flag and key, so table and form work on one record buffer.
  static const screens::TableDesc d = codeTable({
      .name = "SHIP",
      .file = {&::SHIP, &Mem.ShipOpen, "SHIP"},
      .key = ShipRecord::SHIPCODE,
      .codeField = SHI.CODE.index(),
      .col = kShipTableCol,
      .title = "[Ship Via Table]",
      .locatorLabel = "Ship Code Locator:",
      .locatorCol = 24,
      .locatorUpper = false,   // codes are stored as typed
      .headings = {{6, 16, "[Ship Via Description]"}},
      // 30 columns over the 20-character field: the picture pads the rest.
      .details = {{.row = 8, .col = 17, .picture = "@s30", .value = rt::Binding(SHI.SHIPPER), .attr = kValue}},
      .printLegend = "F5 - Print Codes",
      .help = "SHIPTBL",
      .listing = "PRINTSV",
      .form = SV_FORM,
      .at = {.lineRead = "ZEPH14/367",
             .forwardRead = "ZEPH14/472",
             .backwardRead = "ZEPH14/498",
             .positionBefore = "ZEPH14/490",
             .positionAfter = "ZEPH14/469",
             .currentRecord = "ZEPH14/546",
             .boundsFirst = "ZEPH14/653",
             .boundsLast = "ZEPH14/661"},
  });
  return d;
}

}  // namespace

void SHIP() { screens::runTable(shipTable()); }
// The form's description names its own file and open flag, so it does not take them from the
// table.
void SV_FORM() { screens::runForm(shipForm()); }

}  // namespace codes
