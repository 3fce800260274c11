// VENDOR (ZEPH06) and VENDOR2 (ZEPH17): the vendor file in vendor-code order, as
// descriptions for the table engine. Both show the same window; they differ in
// their form, permissions, entry access level, legend and location strings.
#include <string>

#include "data/records.h"
#include "runtime/dates.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "screens/table.h"
#include "services/globals.h"
#include "vendors/hot_keys.h"
#include "vendors/vendors.h"

namespace {

using screens::Change;
using screens::LayoutBox;
using screens::LayoutRule;
using screens::LayoutText;

constexpr uint8_t kWindow = rt::attr(15, 1);   // bright white on blue
constexpr int kLabel = rt::attr(14, 1);        // yellow on blue
constexpr int kValue = rt::attr(11, 1);        // light cyan on blue

// The legend is the one part of the window that differs between the two tables. It is taken by
// value, so its texts can be moved out below.
screens::WindowLayout tableWindow(std::vector<LayoutText> legend) {
  screens::WindowLayout w;
  w.row = vendors::kTableRow;
  w.col = vendors::kTableCol;
  w.rows = 22;
  w.cols = 63;
  w.attr = kWindow;
  w.frame = rt::FrameStyle::Double;
  // The list box covers rows 4 to 17 (4 + 14 - 1), so the full-width rule on row 17 runs along its
  // bottom edge. The legend has rows 18 to 20 beneath it.
  w.boxes = {
      {.row = 4, .col = 3, .rows = 14, .cols = 14, .style = rt::FrameStyle::Single},
      {.row = 6, .col = 18, .rows = 5, .cols = 43, .style = rt::FrameStyle::Single},
  };
  w.rules = {
      {.row = 6, .col = 3, .cols = 14, .style = rt::FrameStyle::Single},
      {.row = 17, .col = 1, .cols = 63, .style = rt::FrameStyle::Single},
  };
  w.texts = {
      {1, 16, "[  Vendor Maintenance Table  ]"},
      {3, 4, "Vendor", kLabel},
      {3, 11, "Locator:", kLabel},
      {5, 4, "Vendor  Code", kLabel},
      {6, 31, "[Billing Address]"},
      {13, 27, "Phone:", kLabel},
      {14, 27, "Fax  :", kLabel},
  };
  for (LayoutText& t : legend) w.texts.push_back(std::move(t));
  return w;
}

// The values are bound to the VEN buffer rather than copied, so the area shows whichever vendor
// record the buffer holds when it is drawn.
std::vector<rt::DisplayDef> vendorDetails() {
  return {
      {.row = 7, .col = 21, .picture = "@s35", .value = rt::Binding(VEN.NAME), .attr = kValue},
      {.row = 8, .col = 21, .picture = "@s30", .value = rt::Binding(VEN.ADDRESS), .attr = kValue},
      {.row = 9, .col = 21, .picture = "@s20", .value = rt::Binding(VEN.CITY), .attr = kValue},
      {.row = 9, .col = 42, .picture = "@s2", .value = rt::Binding(VEN.STATE), .attr = kValue},
      {.row = 9, .col = 45, .picture = "@p#####-####", .value = rt::Binding(VEN.ZIP), .attr = kValue},
      {.row = 13, .col = 34, .picture = "@p(###) ###-####", .value = rt::Binding(VEN.PHONE1), .attr = kValue},
      {.row = 14, .col = 34, .picture = "@p(###) ###-####", .value = rt::Binding(VEN.FAX), .attr = kValue},
  };
}

// What both tables share: file, key, list, locator, marks, detail area, hot keys.
screens::TableDesc vendorTableBase(std::string_view name, std::vector<LayoutText> legend) {
  // Returned by value: each caller gets its own description to adjust, and nothing set for one
  // table reaches the other. The location strings are left for the caller to fill in.
  screens::TableDesc d;
  d.name = name;
  d.file = {&VENDORS, &Mem.VendorsOpen, "VENDORS"};
  d.key = VendorsRecord::VEND_KEY;
  d.keyField = VEN.CODE.index();
  // Ten lines from listRow 7 fill rows 7 to 16, exactly the space between the rule on row 6 and
  // the box's bottom edge on row 17. Change these numbers together.
  d.pageRows = 10;
  d.window = tableWindow(std::move(legend));
  d.help = "VENDTBL";
  d.listRow = 7;
  // The bar covers columns 5 to 14 and the 8-character code columns 6 to 13, which leaves one
  // blank on each side.
  d.barCol = 5;
  d.barWidth = 10;
  d.listAttr = kWindow;
  d.columns = {{.col = 6, .field = VEN.CODE.index(), .picture = "@s8"}};
  d.locatorRow = 3;
  d.locatorCol = 20;
  d.locatorPicture = "@s8";
  d.locatorUpper = true;   // vendor codes are typed and stored in capitals
  d.upMarkRow = 7;
  d.downMarkRow = 15;
  d.markLeftCol = 3;
  d.markRightCol = 16;
  d.details = vendorDetails();
  // Both change what the page shows (a balance, products): the page is read again.
  d.hotKeys = {
      {rt::key::F(5), [](screens::TableRun&) {
         vendors::callOrNotAvailable("PRODCARRY", "Products Carried");
         return Change::Refill;
       }},
      {rt::key::F(8), [](screens::TableRun&) {
         vendors::callOrNotAvailable("BALUPDATE", "Update Balance");
         return Change::Refill;
       }},
  };
  return d;
}

const screens::TableDesc& vendorTable() {
  static const screens::TableDesc d = [] {
    screens::TableDesc t = vendorTableBase("VENDOR", {
        {18, 5, "INS - To Add", kLabel},
        {18, 36, "F1 - Help", kLabel},
        {19, 5, "^M  - Multiple Adds", kLabel},
        {19, 36, "F5 - Products Carried", kLabel},
        {20, 5, "DEL - To Delete", kLabel},
        {20, 36, "F8 - Update Balance", kLabel},
    });
    // The form is given as a function, so the table needs to know nothing of its fields. The
    // chooser below sets none.
    t.form = VENDOR_UPD;
    // This reads Mem.Action as the caller left it on entry. VENDOR_UPD dates a new vendor again
    // after its own open, so an add made from within the table does not depend on this hook.
    t.onEntry = [] {
      if (Mem.Action == 1) VEN.DATE = rt::today();
      return Change::None;
    };
    t.at = {.lineRead = "ZEPH06/471",
            .forwardRead = "ZEPH06/576",
            .backwardRead = "ZEPH06/602",
            .positionBefore = "ZEPH06/594",
            .positionAfter = "ZEPH06/573",
            .currentRecord = "ZEPH06/650",
            .boundsFirst = "ZEPH06/757",
            .boundsLast = "ZEPH06/765"};
    return t;
  }();
  return d;
}

const screens::TableDesc& vendorChooser() {
  static const screens::TableDesc d = [] {
    screens::TableDesc t = vendorTableBase("VENDOR2", {
        {18, 5, "F1 - Help", kLabel},
        {19, 5, "F5 - Products Carried", kLabel},
        {20, 5, "F8 - Update Balance", kLabel},
    });
    // Two kinds of switch are used: the Allowed ones withhold the permission, the answers ones
    // make the table ignore the key itself.
    t.changeAllowed = false;
    t.deleteAllowed = false;
    t.chooser = true;
    t.answersDelete = false;
    t.answersMultiAdd = false;
    // The address is stored, not the level. The description is built only once, so a copied value
    // would stay at whatever the level was on the first call.
    t.access.entry = &Access.LookupEntry;
    t.at = {.lineRead = "ZEPH17/403",
            .forwardRead = "ZEPH17/508",
            .backwardRead = "ZEPH17/534",
            .positionBefore = "ZEPH17/526",
            .positionAfter = "ZEPH17/505",
            .currentRecord = "ZEPH17/582",
            .boundsFirst = "ZEPH17/622",
            .boundsLast = "ZEPH17/630"};
    return t;
  }();
  return d;
}

}  // namespace

void VENDOR() { screens::runTable(vendorTable()); }
void VENDOR2() { screens::runTable(vendorChooser()); }
