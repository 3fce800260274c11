// PRODCARRY (ZEPH18): the products the highlighted vendor carries, as a
// description for the table engine. The list is the vendor's own key range of
// PRO.VENCARY (the products whose distributor is the vendor's code, in the
// key's order), so opening it and paging through it read the vendor's products
// and at most the one record that ends the range, however large PRODUCTS is.
//
// What is particular here:
//  - Always a lookup: Enter (and AcceptKey with Browse.AcceptSelects) leaves
//    with Mem.Action 0 and the product in the PRODUCTS buffer, Esc with 4.
//  - Nothing is added, changed or deleted: Ins, Del, Ctrl-C and Ctrl-M are not
//    answered; with no products the table says "There are no records
//    available" and leaves.
//  - PRO.DISTRIBUTOR holds 35 characters and VEN.CODE 8: the vendor's code is
//    compared blank-padded to the distributor's width, so "V1" never lists the
//    products of "V10".
//  - A blank vendor code (F5 on an empty vendor table) names no vendor: the
//    window shows an empty list and says so without reading PRODUCTS.
//  - The units on hand show a negative count with its minus sign after the
//    digits.
#include <string>

#include "data/records.h"
#include "runtime/expr.h"
#include "runtime/screen.h"
#include "screens/table.h"
#include "services/globals.h"
#include "services/messages.h"
#include "vendors/vendors.h"

namespace {

using screens::Change;

constexpr uint8_t kWindow = rt::attr(15, 1);   // bright white on blue
constexpr int kLabel = rt::attr(14, 1);        // yellow on blue
constexpr int kValue = rt::attr(11, 1);        // light cyan on blue

screens::WindowLayout productsWindow() {
  screens::WindowLayout w;
  w.row = 3;
  w.col = 3;
  w.rows = 20;
  w.cols = 69;
  w.attr = kWindow;
  w.frame = rt::FrameStyle::Double;
  w.boxes = {
      {.row = 4, .col = 2, .rows = 14, .cols = 24, .style = rt::FrameStyle::Single},    // the list
      {.row = 6, .col = 27, .rows = 9, .cols = 41, .style = rt::FrameStyle::Single},    // the product
  };
  w.rules = {{.row = 6, .col = 2, .cols = 24, .style = rt::FrameStyle::Single}};
  w.texts = {
      {1, 22, "[ Vendor Products Carried ]"},
      {5, 4, "Product Code", kLabel},
      {8, 28, "Description:", kLabel},
      {10, 28, "Main", kLabel},
      {10, 33, "Price:", kLabel},
      {10, 51, "Taxable:", kLabel},
      {12, 28, "On-Hand Units:", kLabel},
      {18, 4, "Esc", kLabel},
      {18, 8, "- When you finish viewing"},
  };
  return w;
}

std::vector<rt::DisplayDef> productDetails() {
  return {
      {.row = 8, .col = 41, .picture = "@s24", .value = rt::Binding(PRO.DESC), .attr = kValue},
      {.row = 10, .col = 40, .picture = "@n$,9.2", .value = rt::Binding(PRO.PRICE), .attr = kValue},
      {.row = 10, .col = 60, .picture = "@s1", .value = rt::Binding(PRO.TAXABLE), .attr = kValue},
      {.row = 12, .col = 43, .picture = "@n8-", .value = rt::Binding(PRO.QNTAV), .attr = kValue},
  };
}

// The products of the vendor whose code (blank-padded to PRO.DISTRIBUTOR's
// width) is `code`: one value of the key, all of its duplicates.
screens::KeyRange vendorRange(const std::string& code) {
  const int field = PRO.DISTRIBUTOR.index();
  return {
      .setLow = [field, code](rt::Record& r) { r.setString(field, code); },
      .setHigh = [field, code](rt::Record& r) { r.setString(field, code); },
      .contains = [field, code](const rt::Record& r) { return r.getString(field) == code; },
  };
}

screens::TableDesc productsTable(const std::string& code) {
  screens::TableDesc d;
  d.name = "PRODCARRY";
  d.files = {{&VENDORS, &Mem.VendorsOpen, "VENDORS"}};
  d.file = {&PRODUCTS, &Mem.ProductsOpen, "PRODUCTS"};
  d.key = ProductsRecord::VENCARY;
  d.keyField = PRO.DISTRIBUTOR.index();
  d.pageRows = 10;
  d.range = vendorRange(code);
  d.window = productsWindow();
  d.help = "INVCARRY";
  d.listRow = 7;
  d.barCol = 3;
  d.barWidth = 22;
  d.listAttr = kWindow;
  d.columns = {{.col = 4, .field = PRO.ITEM.index(), .picture = "@s20"}};
  d.upMarkRow = 7;
  d.downMarkRow = 15;
  d.markLeftCol = 2;
  d.markRightCol = 25;
  d.details = productDetails();
  d.addAllowed = d.changeAllowed = d.deleteAllowed = false;
  d.answersInsert = d.answersCopy = d.answersDelete = d.answersMultiAdd = false;
  d.onEntry = [] {
    Mem.Action = 4;
    return Change::None;
  };
  d.afterOpen = [code](screens::TableRun&) {
    if (rt::clip(code).empty()) {
      NORECS();
      return Change::Leave;
    }
    // The lookup starts at the file's current record, or at the buffer's key
    // value when there is none: the vendor's first product.
    PRODUCTS.forgetCurrent();
    PRO.clear();
    PRO.DISTRIBUTOR = code;
    return Change::None;
  };
  d.at = {.lineRead = "ZEPH18/382",
          .forwardRead = "ZEPH18/484",
          .backwardRead = "ZEPH18/514",
          .positionBefore = "ZEPH18/506",
          .positionAfter = "ZEPH18/488",
          .currentRecord = "ZEPH18/562",
          .boundsFirst = "ZEPH18/670",
          .boundsLast = "ZEPH18/679"};
  return d;
}

}  // namespace

void PRODCARRY() {
  // Taken before the files open: a file opened afresh starts with a cleared buffer.
  std::string code = VEN.CODE.get();
  code.resize(static_cast<size_t>(PRO.DISTRIBUTOR.def().size), ' ');
  screens::runTable(productsTable(code));
}
