// GETPRNCTL__: the printer table.
#include "data/records.h"
#include "printing/printer_control.h"
#include "printing/printer_screens.h"
#include "runtime/screen.h"
#include "screens/table.h"
#include "services/globals.h"

namespace printing {
namespace {

constexpr int kWindow = rt::attr(15, 1);   // bright white on blue
constexpr int kTitle = rt::attr(14, 1);    // yellow on blue
constexpr int kLines = 11;                 // rows 4 to 14

screens::TableDesc printerTable() {
  screens::TableDesc d;
  d.name = "GETPRNCTL__";
  d.file = {&PrnCtl_, &Rpt.PrnCtlOpen, "PrnCtl_"};
  d.key = PrnCtlRecord::NAMEKEY;
  // Columns and key are given by field index, not by value, so the table can read them for each
  // record it lists.
  d.keyField = PC_.NAME.index();
  d.pageRows = kLines;
  // The rules on rows 3 and 15 enclose rows 4 to 14, exactly the eleven lines of kLines. A change
  // to kLines needs the lower rule and the window height changed too.
  d.window = {.row = kTableRow, .col = kTableCol, .rows = 17, .cols = 49, .attr = kWindow,
              .frame = rt::FrameStyle::Double,
              .rules = {{.row = 3, .col = 1, .cols = 49, .style = rt::FrameStyle::Single},
                        {.row = 15, .col = 1, .cols = 49, .style = rt::FrameStyle::Single}},
              .texts = {{2, 21, "Printers", kTitle}}};
  d.help = "PRNTBL";
  d.listRow = 4;
  d.barCol = 5;
  // The bar spans columns 5 to 43, which covers the name (6 to 37) and the port (39 to 42) and
  // leaves the marks in columns 3 and 45 outside it.
  d.barWidth = 39;
  d.listAttr = kWindow;
  d.columns = {{.col = 6, .field = PC_.NAME.index(), .picture = "@s32"},
               {.col = 39, .field = PC_.PORT.index(), .picture = "@s4"}};
  d.upMarkRow = 4;
  d.downMarkRow = 4 + kLines - 1;
  d.markLeftCol = 3;
  d.markRightCol = 45;
  // Read once, when the description is built: switching Rpt.PrinterUpdates takes effect the next
  // time the table is opened.
  const bool updates = Rpt.PrinterUpdates != 0;
  d.addAllowed = d.changeAllowed = d.deleteAllowed = updates;
  d.answersInsert = d.answersCopy = d.answersDelete = d.answersMultiAdd = updates;
  d.form = UPDPRNCTL__;
  d.settings = [](BrowseGroup& b) { b.AskWhenEmpty = 1; };
  d.at = {.lineRead = "GETPC__/142",
          .forwardRead = "GETPC__/188",
          .backwardRead = "GETPC__/214",
          .positionBefore = "GETPC__/206",
          .positionAfter = "GETPC__/185",
          .currentRecord = "GETPC__/262",
          .boundsFirst = "GETPC__/369",
          .boundsLast = "GETPC__/403"};
  return d;
}

}  // namespace
}  // namespace printing

void GETPRNCTL__() { screens::runTable(printing::printerTable()); }
