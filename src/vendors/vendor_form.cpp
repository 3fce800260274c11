// VENDOR_UPD (ZEPH19): one vendor record on a full-screen form, as a description
// for the form engine, with the vendor rules (today's date on add, the balance
// refusal on delete, capitalised names, code fields checked against the code
// tables).
#include <string>

#include "data/records.h"
#include "runtime/dates.h"
#include "runtime/screen.h"
#include "screens/form.h"
#include "services/globals.h"
#include "services/messages.h"
#include "vendors/vendors.h"

namespace {

using rt::opt::AutoExit;
using rt::opt::Insert;
using rt::opt::LeftJustify;
using rt::opt::NumLock;
using rt::opt::Overwrite;
using rt::opt::Required;
using rt::opt::Upper;
using screens::Change;
using screens::FormField;
using screens::LayoutBox;
using screens::LayoutText;

constexpr uint8_t kWindow = rt::attr(15, 1);           // bright white on blue
constexpr int kLabel = rt::attr(14, 1);                // yellow on blue
constexpr int kBalance = rt::attr(12, 1);              // the balance in its own colour: light red
constexpr int kMessage = rt::attr(15, 4, true);        // blinking bright white on red
// PAUSEMSG_ takes foreground and background as two numbers, not as one packed attribute, so the
// blink is carried by adding 16 to the foreground: 14 + 16 = 30.
constexpr uint8_t kBalanceFore = 14 + 16, kBalanceBack = 1;   // blinking yellow on blue

constexpr std::string_view kHasBalance = "VENDOR HAS BALANCE...HIT ANY KEY TO CONTINUE...";

screens::WindowLayout formWindow() {
  screens::WindowLayout w;
  w.row = 1;
  w.col = 1;
  w.rows = 25;
  w.cols = 80;
  w.attr = kWindow;
  w.frame = rt::FrameStyle::Double;
  // The boxes share column and width, so only the top row and height are given. They stack without
  // a gap: rows 5-9, 10-12, 13-15, 16-19 and 20-23. A box that grows by a row pushes down every
  // box, label and field below it.
  const auto box = [](int row, int rows) {
    return LayoutBox{.row = row, .col = 2, .rows = rows, .cols = 78, .style = rt::FrameStyle::Single};
  };
  w.boxes = {box(5, 5), box(10, 3), box(13, 3), box(16, 4), box(20, 4)};
  // Positions count inside the window. The two brackets on row 1 enclose the message area set in
  // vendorForm: column 24, width 30, so 24 to 53 between brackets at 23 and 54. The section titles
  // sit on the top edges of their boxes. A label and its entry in vendorForm have to be moved
  // together.
  w.texts = {
      {1, 23, "["}, {1, 54, "]"},
      {2, 4, "Vendor Code:", kLabel}, {2, 55, "Date:", kLabel},
      {4, 3, "Vendor Status:", kLabel},
      {5, 5, "[Billing Address]"},
      {6, 14, "Name   :", kLabel}, {7, 14, "Address:", kLabel}, {8, 14, "City   :", kLabel},
      {8, 43, "St:", kLabel}, {8, 50, "Zip:", kLabel},
      {10, 5, "[Telephone Information]"},
      {11, 4, "1:", kLabel}, {11, 22, "2:", kLabel}, {11, 40, "3:", kLabel}, {11, 58, "Fax:", kLabel},
      {13, 5, "[Contact Information]"},
      {14, 8, "1:", kLabel}, {14, 43, "2:", kLabel},
      {16, 5, "[Credit Information]"},
      {17, 17, "Shipping  :", kLabel}, {17, 33, "Net Term  :", kLabel}, {17, 51, "Tax Code  :", kLabel},
      {18, 13, "Credit Lmt:", kLabel}, {18, 38, "Balances Due:", kLabel},
      {20, 5, "[Other Information]"},
      {21, 13, "Start Date :", kLabel}, {21, 44, "Birthdate:", kLabel},
      {22, 13, "Client Type:", kLabel}, {22, 44, "Location :", kLabel},
      {24, 20, "F1 - Help", kLabel}, {24, 50, "F10 - Save Changes", kLabel},
  };
  return w;
}

// The attr of -1 stands for no colour of the field's own; the balance is the one entry that passes
// a colour. The capitalise and code settings stay at their defaults here and are added by the
// wrappers below.
FormField entry(int row, int col, std::string picture, rt::Binding value, unsigned options, std::string help,
                int attr = -1) {
  FormField f;
  f.def = rt::EntryDef{.row = row, .col = col, .picture = std::move(picture), .value = std::move(value),
                         .options = options, .help = std::move(help), .attr = attr};
  return f;
}

// The same def member takes either an EntryDef or a ChoiceDef, so entries and choices can stand in
// one field list.
FormField choice(rt::ChoiceDef def) {
  FormField f;
  f.def = std::move(def);
  return f;
}

// Takes the field by value and hands it back changed, so it can be wrapped round entry() inside
// the field list.
FormField capitalised(FormField f) {
  f.capitalise = true;
  return f;
}

// Attaches the check that looks the typed code up in its table; the entry's own options, such as
// Upper, are left as they were.
FormField codeField(FormField f, screens::CodeCheck check) {
  f.code = std::move(check);
  return f;
}

// The description is built on the first call and kept for the rest of the run, so the outer lambda
// executes once. Anything that depends on the current record or request belongs in a hook such as
// afterOpen, which runs for each use of the form.
const screens::FormDesc& vendorForm() {
  static const screens::FormDesc d = [] {
    screens::FormDesc f;
    f.name = "VENDOR_UPD";
    f.file = {&VENDORS, &Mem.VendorsOpen, "VENDORS"};
    f.key = VendorsRecord::VEND_KEY;
    // The three tables that the code fields below are checked against, each given with the same
    // Mem member as in its check.
    f.files = {{&SHIP, &Mem.ShipOpen, "SHIP"}, {&TAXCODE, &Mem.TaxOpen, "TAXCODE"},
                     {&NETCODE, &Mem.NetOpen, "NETCODE"}};
    f.window = formWindow();
    f.help = "VENUP";
    f.leaveRow = 4;
    f.leaveCol = 77;
    f.saveRow = 22;
    f.saveCol = 70;
    const std::string date = "@d10", phone = "@p(###) ###-####";
    // Built apart from the list because isKey has to be set on it before it is copied in.
    FormField code = entry(2, 17, "@s8", VEN.CODE, Required | Upper | LeftJustify, "VEN1");
    code.isKey = true;
    // The order matters, as fieldAfterKey below is a plain number: adding or moving a field near
    // the top means adjusting it. Shipping and terms codes have no Upper option and set
    // alsoInCapitals on their checks instead, while the tax code has Upper and leaves that setting
    // alone.
    f.fields = {
        code,
        entry(2, 61, date, VEN.DATE, NumLock | Overwrite | AutoExit, "VEN17"),
        choice(rt::ChoiceDef{.items = {{data::kVendorActive, 4, 32}, {data::kVendorNonActive, 4, 39}},
                              .value = rt::Binding(VEN.TYPEMUS), .options = Required, .help = "VEN12"}),
        capitalised(entry(6, 23, "@s35", VEN.NAME, Required | LeftJustify, "VEN2")),
        capitalised(entry(7, 23, "@s30", VEN.ADDRESS, Required | LeftJustify, "VEN3")),
        capitalised(entry(8, 23, "@s20", VEN.CITY, Required | LeftJustify | AutoExit, "VEN4")),
        capitalised(entry(8, 47, "@s2", VEN.STATE, Upper | LeftJustify, "VEN5")),
        capitalised(entry(8, 55, "@p#####-####", VEN.ZIP, Overwrite, "VEN6")),
        entry(11, 7, phone, VEN.PHONE1, Required | Insert, "VEN8"),
        entry(11, 25, phone, VEN.PHONE2, 0, "VEN8"),
        entry(11, 43, phone, VEN.PHONE3, Overwrite, "VEN8"),
        entry(11, 63, phone, VEN.FAX, Overwrite, "VEN9"),
        capitalised(entry(14, 11, "@s30", VEN.CONTACT1, Overwrite | LeftJustify, "VEN7")),
        capitalised(entry(14, 46, "@s30", VEN.CONTACT2, Overwrite | LeftJustify, "VEN7")),
        codeField(entry(17, 29, "@s2", VEN.SHIPMETHOD, LeftJustify | Insert, "SHIP1"),
                  {.table = {&SHIP, &Mem.ShipOpen, "SHIP"}, .key = ShipRecord::SHIPCODE,
                   .codeField = SHI.CODE.index(), .lookupProcedure = "SHIP", .what = "Shipping code",
                   .location = "ZEPH19/297", .alsoInCapitals = true}),
        codeField(entry(17, 45, "@s2", VEN.NETCODE, LeftJustify | Insert, "NET1"),
                  {.table = {&NETCODE, &Mem.NetOpen, "NETCODE"}, .key = NetcodeRecord::TERMCODE,
                   .codeField = NET.CODE.index(), .lookupProcedure = "TERMS", .what = "Terms code",
                   .location = "ZEPH19/311", .alsoInCapitals = true}),
        codeField(entry(17, 63, "@s2", VEN.TAXCODE, Upper | LeftJustify | Insert, "TAX1"),
                  {.table = {&TAXCODE, &Mem.TaxOpen, "TAXCODE"}, .key = TaxcodeRecord::TAXKEY,
                   .codeField = TAX.TAXCODE.index(), .lookupProcedure = "TAXTBLE", .what = "Tax code",
                   .location = "ZEPH19/325"}),
        entry(18, 25, "@n$,10.2", VEN.LIMIT, Insert, "VEN15"),
        entry(18, 52, "@n$,-11.2", VEN.DUE, Insert, "VEN16", kBalance),
        entry(21, 26, date, VEN.STARTDATE, NumLock | Overwrite, "VEN13"),
        entry(21, 55, date, VEN.BIRTHDATE, NumLock | Overwrite, "VEN14"),
        entry(22, 26, "@s12", VEN.TYPECONT, Upper | LeftJustify, "VEN11"),
        entry(22, 55, "@s15", VEN.LOCATION, Upper | LeftJustify, "VEN10"),
    };
    f.fieldAfterKey = 4;   // past the date beside the code (Up still reaches it)
    f.messageRow = 1;
    f.messageCol = 24;
    f.messageWidth = 30;
    f.messageAttr = kMessage;
    // The heading fills columns 55 to 76 (55 + 22 - 1), right up to leaveCol at 77.
    f.heading = {.row = 4, .col = 55, .width = 22};
    // A new vendor is dated today; a vendor with a balance is not deleted.
    f.afterOpen = [](screens::FormRun& run) {
      // The date is set here, after the open, because opening a file afresh clears its buffer and
      // would wipe a date set earlier.
      if (run.savedAction() == 1) VEN.DATE = rt::today();
      // Only the sign of the scaled balance matters, so its decimal places need no handling. On a
      // delete, a balance of 12.50 goes on to the refusal, while 0 or -5.00 returns here and the
      // delete proceeds. An add also returns here, with its date already set.
      if (run.savedAction() != 3 || VEN.DUE.scaled() <= 0) return Change::None;
      // The fields are drawn before the pause so that the user sees which vendor and balance the
      // refusal is about; the form leaves straight after the key is hit.
      run.showAll();
      PAUSEMSG_(kHasBalance, "C", Msg.PauseBeep, kBalanceFore, kBalanceBack);
      return Change::Leave;
    };
    f.at = {.rejectReread = "ZEPH19/194",
            .escReread = "ZEPH19/228",
            .hold = "ZEPH19/359",
            .reread = "ZEPH19/360",
            .write = "ZEPH19/417",
            .keyTest = "ZEPH19/269"};
    return f;
  }();
  return d;
}

}  // namespace

void VENDOR_UPD() { screens::runForm(vendorForm()); }
