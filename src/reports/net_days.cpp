// DAYS (ZEPH20) and DAYS2 (ZEPH26): dialogs on the form engine with no file of
// their own (statements.h). The save field runs the statement; nothing is
// written, and leaving never asks "Save Changes?".
#include <string>

#include "data/records.h"
#include "reports/statements.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/screen.h"
#include "screens/form.h"
#include "services/chkerr.h"
#include "services/globals.h"

namespace reports {
namespace {

using screens::Change;
using screens::FormField;

constexpr uint8_t kBody = rt::attr(15, 1);          // white on blue
constexpr uint8_t kTitle = rt::attr(14, 1);         // yellow on blue
constexpr uint8_t kHeading = rt::attr(11, 1);       // light cyan on blue
constexpr uint8_t kValue = rt::attr(15, 1);
constexpr uint8_t kPause = rt::attr(15, 4, true);   // blinking white on red
const char* const kPauseText = "  Press Enter to Continue  ";

// The rule is optional: DAYS hangs a step on its invisible field, DAYS2 passes none.
FormField invisible(int row, int col, std::function<Change(screens::FormRun&, int)> rule = {}) {
  FormField f{.def = screens::InvisibleDef{.row = row, .col = col}};
  f.rule = std::move(rule);
  return f;
}

// The value is a binding to a field of NET or VEN, so what appears is whatever the form's refresh
// last read into that record.
FormField shown(int row, int col, std::string picture, rt::Binding value) {
  return {.def = rt::DisplayDef{.row = row, .col = col, .picture = std::move(picture), .value = std::move(value),
                                .attr = kValue}};
}

FormField pause(int row, int col, std::string help) {
  return {.def = rt::PauseDef{.row = row, .col = col, .text = kPauseText, .help = std::move(help), .attr = kPause}};
}

// The terms record of `code` in NET, or NET blank when there is none.
void readTerms(const std::string& code, std::string_view location) {
  // The code goes back in after the clear because it is the key of the read below, and because the
  // refresh steps compare NET.CODE with the code they want.
  NET.clear();
  NET.CODE = code;
  if (rt::clip(code).empty()) return;   // the key leaves blank codes out
  NETCODE.get(NetcodeRecord::TERMCODE);
  // A code that is not on file is an ordinary outcome, not a file error. For "XX" without a
  // record, NET ends with CODE "XX", blank TERMS and DAYS 0; as CODE matches, the next refresh
  // does not read again.
  if (rt::errorCode() == rt::RecordNotFound) {
    rt::clearError();
    NET.clear();
    NET.CODE = code;
    return;
  }
  CHKERR(location);
}

// The report of the save field, called as the transactions menu would.
Change runReport(void (*report)()) {
  // Mem.Action is 2 while the report runs and 0 afterwards, whatever the report left in it.
  Mem.Action = 2;
  report();
  Mem.Action = 0;
  return Change::Done;
}

// The typed code goes into Mem.TermsCode, refresh turns it into the NET record and Mem.NetDays,
// and save runs STATENET.
screens::FormDesc daysForm() {
  screens::FormDesc f;
  f.name = "DAYS";
  f.files = {{&NETCODE, &Mem.NetOpen, "NETCODE"}};
  f.window = {.row = 12, .col = 16, .rows = 9, .cols = 50, .attr = kBody, .frame = rt::FrameStyle::Single};
  f.window.texts = {{2, 11, "Pick"},
                    {2, 16, "Vendo", kTitle},
                    {2, 21, "r Due NetTerms Code"},
                    {4, 7, "Code", kHeading},
                    {4, 17, "Description", kHeading},
                    {4, 41, "Days", kHeading}};
  f.help = "NETDAYS";
  f.leaveRow = 7;
  f.leaveCol = 45;
  f.saveRow = 8;
  f.saveCol = 40;
  FormField code{.def = rt::EntryDef{.row = 6, .col = 8, .picture = "@s2", .value = rt::Binding(Mem.TermsCode),
                                     .options = rt::opt::LeftJustify, .help = "NETDAYS1"}};
  // Unlike the vendor entry of DAYS2, this entry has no Upper option, so small letters arrive as
  // typed; alsoInCapitals covers them.
  code.code = screens::CodeCheck{.table = {&NETCODE, &Mem.NetOpen, "NETCODE"},
                                 .key = NetcodeRecord::TERMCODE,
                                 .codeField = NET.CODE.index(),
                                 .lookupProcedure = "TERMS",
                                 .what = "Terms code",
                                 .location = "ZEPH20/88",
                                 .alsoInCapitals = true};
  // The invisible field stands before the code entry so that its rule has set Mem.TermsCode by the
  // time the entry is reached.
  f.fields = {
      invisible(6, 5,
                [](screens::FormRun&, int) {
                  Mem.TermsCode = "XX";   // not a code, so the terms list opens unless one is typed
                  // The rule has changed a value that another field shows, hence the redraw.
                  return Change::Redraw;
                }),
      code,
      shown(6, 17, "@s20", NET.TERMS),
      shown(6, 42, "@n3", NET.DAYS),
      pause(8, 13, "NETDAYS"),
  };
  f.refresh = [](screens::FormRun&) {
    // The file is read only when the code differs from the one in NET: with "10" in NET and "30"
    // typed there is one read, and none at the next refresh. Both sides are clipped, so trailing
    // blanks make no difference.
    if (NET.CODE.clip() != rt::clip(Mem.TermsCode)) readTerms(Mem.TermsCode, "ZEPH20/61");
    Mem.NetDays = static_cast<int32_t>(NET.DAYS.get());
    return Change::None;
  };
  f.save = [](screens::FormRun&) { return runReport(STATENET); };
  return f;
}

// Only the vendor is typed here. Refresh follows the chain from Mem.StatementVendor to VEN, from
// VEN.NETCODE to NET, and from NET.DAYS to Mem.NetDays.
screens::FormDesc days2Form() {
  screens::FormDesc f;
  f.name = "DAYS2";
  f.files = {{&NETCODE, &Mem.NetOpen, "NETCODE"}, {&VENDORS, &Mem.VendorsOpen, "VENDORS"}};
  f.window = {.row = 9, .col = 9, .rows = 9, .cols = 68, .attr = kBody, .frame = rt::FrameStyle::Single};
  f.window.texts = {{2, 18, "Pick Vendor"},
                    {2, 30, "for", kTitle},
                    {2, 34, "NetTerms"},
                    {2, 43, "Due", kTitle},
                    {4, 5, "Vendor Code   Terms Code   Description", kHeading},
                    {4, 56, "Days", kHeading}};
  f.help = "NETDAYS2";
  f.leaveRow = 7;
  f.leaveCol = 58;
  f.saveRow = 8;
  f.saveCol = 48;
  FormField vendor{.def = rt::EntryDef{.row = 6, .col = 6, .picture = "@s8",
                                       .value = rt::Binding(Mem.StatementVendor),
                                       .options = rt::opt::Upper | rt::opt::LeftJustify, .help = "NETDAYS21"}};
  vendor.code = screens::CodeCheck{.table = {&VENDORS, &Mem.VendorsOpen, "VENDORS"},
                                   .key = VendorsRecord::VEND_KEY,
                                   .codeField = VEN.CODE.index(),
                                   .lookupProcedure = "VENDOR2",
                                   .what = "Vendor",
                                   .location = "ZEPH26/97"};
  f.fields = {
      vendor,
      shown(6, 22, "@s2", VEN.NETCODE),
      shown(6, 32, "@s20", NET.TERMS),
      shown(6, 57, "@n3", NET.DAYS),
      invisible(6, 61),
      pause(8, 21, "NETDAYS2"),
  };
  f.refresh = [](screens::FormRun&) {
    const std::string typed = rt::clip(Mem.StatementVendor);
    // An unchanged vendor is not read again. An emptied entry clears VEN without a read, which
    // also blanks its terms code for the step below.
    if (VEN.CODE.clip() != typed) {
      VEN.clear();
      VEN.CODE = typed;
      if (!typed.empty()) {
        VENDORS.get(VendorsRecord::VEND_KEY);
        if (rt::errorCode() == rt::RecordNotFound) {
          // CHKERR below runs after this branch too, so the error must be cleared here or an
          // unknown vendor would count as a file error.
          rt::clearError();
          VEN.clear();
          // Keeping the typed code makes the comparison above match next time, so an unknown
          // vendor is looked up once and not at every refresh.
          VEN.CODE = typed;
        }
        CHKERR("ZEPH26/66");
      }
    }
    // This must follow the vendor step, which may have changed VEN.NETCODE. The test for a blank
    // code covers a vendor without terms: readTerms then empties NET and returns before touching
    // the file, so the days become 0.
    if (NET.CODE.clip() != VEN.NETCODE.clip() || NET.CODE.clip().empty()) readTerms(VEN.NETCODE.clip(), "ZEPH26/71");
    Mem.NetDays = static_cast<int32_t>(NET.DAYS.get());   // 0 when the vendor's terms are not on file
    return Change::None;
  };
  f.save = [](screens::FormRun&) { return runReport(CUSTNET); };
  return f;
}

}  // namespace

void DAYS() {
  // Built at the first call and kept. It holds bindings, not values, so later runs still show the
  // current data.
  static const screens::FormDesc d = daysForm();
  screens::runForm(d);
}

void DAYS2() {
  // This form has no step that resets Mem.StatementVendor, so the entry starts from the code held
  // there, whereas DAYS starts over from "XX".
  static const screens::FormDesc d = days2Form();
  screens::runForm(d);
}

}  // namespace reports
