// TERMS (ZEPH29) and TERMSUPD (ZEPH30): the payment terms of NETCODE, in code
// order, with their descriptions and due days. Codes are stored as typed.
#include "data/records.h"
#include "codes/code_screens.h"
#include "codes/codes.h"
#include "services/globals.h"

namespace codes {
namespace {

using rt::opt::AutoExit;
using rt::opt::Insert;
using rt::opt::LeftJustify;
using rt::opt::NumLock;
using rt::opt::Overwrite;
using rt::opt::Required;
using rt::opt::Upper;

const screens::FormDesc& termsForm() {
  // The label colons line up on column 21: "Payment Code :" is 14 characters from column 8, "Due
  // Days:" is 9 from column 13, and the entries start at 23 after one blank. A longer label has to
  // start further left. The record's DISCOUNT and EXTRA fields have no entry here, so the user
  // neither sees nor types them in this form.
  static const screens::FormDesc d = codeForm({
      .name = "TERMSUPD",
      .file = {&NETCODE, &Mem.NetOpen, "NETCODE"},
      .key = NetcodeRecord::TERMCODE,
      .rows = 16,
      .col = kTermsFormCol,
      .heading = "Update Payment Code",
      .help = "FORM",   // no topic of its own: how a form is worked
      .labels = {{6, 8, "Payment Code :", kLabel}, {8, 8, "Description  :", kLabel}, {10, 13, "Due Days:", kLabel}},
      .fields = {entry(6, 23, "@s2", NET.CODE, Required | LeftJustify | AutoExit, "NET1"),
                 entry(8, 23, "@s20", NET.TERMS, Required | Upper | LeftJustify | Overwrite, "NET2"),
                 entry(10, 23, "@n3", NET.DAYS, Required | NumLock | Insert, "NET3")},
      .promptRow = 14,
      .at = {.rejectReread = "ZEPH30/158",
             .escReread = "ZEPH30/190",
             .hold = "ZEPH30/275",
             .reread = "ZEPH30/276",
             .write = "ZEPH30/328",
             .keyTest = "ZEPH30/213"},
  });
  return d;
}

const screens::TableDesc& termsTable() {
  // Each value starts one column right of its heading, 17 under 16 and 45 under 44, which puts it
  // below the first letter instead of the bracket. The 20 characters of the description fill
  // columns 17 to 36, leaving 37 to 44 clear before the days. The values are bound to NET, the
  // buffer TERMSUPD edits too.
  static const screens::TableDesc d = codeTable({
      .name = "TERMS",
      .file = {&NETCODE, &Mem.NetOpen, "NETCODE"},
      .key = NetcodeRecord::TERMCODE,
      .codeField = NET.CODE.index(),
      .col = kTermsTableCol,
      .title = "Payment Terms Table",
      .locatorLabel = "Terms Code Locator:",
      .locatorCol = 25,
      .locatorUpper = false,   // codes are stored as typed: "n3" is found as "n3"
      .headings = {{6, 16, "[Terms Description]"}, {6, 44, "[Days]"}},
      .details = {{.row = 8, .col = 17, .picture = "@s20", .value = rt::Binding(NET.TERMS), .attr = kValue},
                  {.row = 8, .col = 45, .picture = "@n3", .value = rt::Binding(NET.DAYS), .attr = kValue}},
      .printLegend = "F5 Print Codes",
      .help = "NETTBL",
      .listing = "PRINTPT",
      .form = TERMSUPD,
      .at = {.lineRead = "ZEPH29/369",
             .forwardRead = "ZEPH29/474",
             .backwardRead = "ZEPH29/500",
             .positionBefore = "ZEPH29/492",
             .positionAfter = "ZEPH29/471",
             .currentRecord = "ZEPH29/548",
             .boundsFirst = "ZEPH29/655",
             .boundsLast = "ZEPH29/663"},
  });
  return d;
}

}  // namespace

void TERMS() { screens::runTable(termsTable()); }
// Table and form share Mem.NetOpen, the one flag that tells whether NETCODE is open.
void TERMSUPD() { screens::runForm(termsForm()); }

}  // namespace codes
