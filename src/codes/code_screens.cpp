/*
 * Builds the table and form descriptions shared by the code screens. codeTable and codeForm each
 * take a setup holding what differs, combine it with the fixed layout constants and return a
 * finished description; neither draws anything or opens a file. Callers make the form's fields
 * with entry and pass them in the setup. The one piece of behaviour attached here is the F5
 * handler, which runs later, when the table calls it.
 */
#include "codes/code_screens.h"

#include <utility>

#include "codes/codes.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "services/procedures.h"

namespace codes {
namespace {

using screens::Change;
using screens::LayoutText;

constexpr int kCols = 56;
constexpr int kMessage = rt::attr(15, 4, true);   // blinking bright white on red, as on every form
constexpr int kPrompt = rt::attr(14, 1, true);    // blinking yellow on blue
// The list fills rows 7 to 12, between the rule on row 6 and the box's bottom border on row 13.
// Changing kLines means changing the box height in codeTable too.
constexpr int kListRow = 7, kLines = 6;
constexpr int kBoxLeft = 6, kBoxRight = 11;

// A text centred in the window's width (on a border row: between the corners).
LayoutText centred(int row, std::string text, int attr = -1) {
  // A 14-character text starts at (56 - 14) / 2 + 1 = 22, leaving 21 columns on either side; an
  // odd remainder puts the spare column on the right.
  const int col = (kCols - static_cast<int>(text.size())) / 2 + 1;
  return {row, col, std::move(text), attr};
}

// A legend entry: the key's name in the key colour, then what it does.
void legend(std::vector<LayoutText>& texts, int row, int col, std::string keyName, std::string rest) {
  // Measured before the move below, which may leave keyName empty.
  const int width = static_cast<int>(keyName.size());
  texts.push_back({row, col, std::move(keyName), kLabel});
  texts.push_back({row, col + width, std::move(rest)});
}

}  // namespace

screens::TableDesc codeTable(const CodeTableSetup& setup) {
  screens::TableDesc d;
  d.name = setup.name;
  d.file = setup.file;
  d.key = setup.key;
  d.keyField = setup.codeField;
  d.pageRows = kLines;

  screens::WindowLayout& w = d.window;
  w.row = kTableRow;
  w.col = setup.col;
  w.rows = 16;
  w.cols = kCols;
  w.attr = kWindow;
  w.frame = rt::FrameStyle::Double;
  w.boxes = {{.row = 4, .col = kBoxLeft, .rows = 10, .cols = kBoxRight - kBoxLeft + 1,
              .style = rt::FrameStyle::Single}};
  w.rules = {{.row = 6, .col = kBoxLeft, .cols = kBoxRight - kBoxLeft + 1, .style = rt::FrameStyle::Single}};
  w.texts = {centred(1, setup.title), {3, 5, setup.locatorLabel, kLabel}, {5, 7, "Code", kLabel}};
  for (const LayoutText& t : setup.headings) w.texts.push_back(t);
  const std::string print = setup.printLegend;
  // The first two characters are taken as the key's name, so "F5 - Print Codes" splits into "F5"
  // and " - Print Codes". A legend shorter than two characters makes substr throw.
  legend(w.texts, 12, 14, print.substr(0, 2), print.substr(2));
  legend(w.texts, 14, 4, "^M", "ultiple Adds");
  legend(w.texts, 14, 22, "Del", " to Delete");
  legend(w.texts, 14, 39, "Ins", " to Add");

  d.help = setup.help;
  d.listRow = kListRow;
  d.barCol = 7;
  d.barWidth = 4;
  d.listAttr = kWindow;
  d.columns = {{.col = 8, .field = setup.codeField, .picture = "@s2"}};
  d.locatorRow = 3;
  d.locatorCol = setup.locatorCol;
  d.locatorPicture = "@s2";
  d.locatorUpper = setup.locatorUpper;
  d.upMarkRow = kListRow;
  d.downMarkRow = kListRow + kLines - 1;
  d.markLeftCol = kBoxLeft;
  d.markRightCol = kBoxRight;
  d.details = setup.details;
  d.form = setup.form;
  // The listing reads the codes as they are now: the page is read again after it.
  d.hotKeys = {{rt::key::F(5), [listing = setup.listing](screens::TableRun& run) {
                  // Looked up at each key press, not when the table is built. The handler holds
                  // only a string_view, so the name's characters must outlive the description.
                  if (const zeph::Procedure print = zeph::findProcedure(listing)) {
                    print();
                    return Change::Refill;
                  }
                  run.notice("Printing is not available yet");
                  return Change::None;
                }}};
  d.at = setup.at;
  return d;
}

screens::FormDesc codeForm(CodeFormSetup setup) {
  screens::FormDesc f;
  f.name = setup.name;
  f.file = setup.file;
  f.key = setup.key;

  screens::WindowLayout& w = f.window;
  w.row = kFormRow;
  w.col = setup.col;
  w.rows = setup.rows;
  w.cols = kCols;
  w.attr = kWindow;
  w.frame = rt::FrameStyle::Double;
  w.texts = {centred(2, setup.heading)};
  for (LayoutText& t : setup.labels) w.texts.push_back(std::move(t));

  f.help = std::move(setup.help);
  f.leaveRow = 4;
  f.leaveCol = 44;
  f.saveRow = setup.promptRow;
  f.saveCol = 42;
  // Marked before the list is moved away; the code must therefore come first in the setup's
  // fields.
  if (!setup.fields.empty()) setup.fields.front().isKey = true;
  f.fields = std::move(setup.fields);
  screens::FormField prompt;
  prompt.def = rt::PauseDef{.row = setup.promptRow, .col = 15, .text = "  Press ENTER to Continue  ", .attr = kPrompt};
  f.fields.push_back(std::move(prompt));
  f.messageRow = 4;
  f.messageCol = 14;
  // Columns 14 to 43, ending just before the leaving point at column 44.
  f.messageWidth = 30;
  f.messageAttr = kMessage;
  f.at = setup.at;
  return f;
}

screens::FormField entry(int row, int col, std::string picture, rt::Binding value, unsigned options,
                         std::string help) {
  screens::FormField f;
  f.def = rt::EntryDef{.row = row, .col = col, .picture = std::move(picture), .value = std::move(value),
                       .options = options, .help = std::move(help)};
  return f;
}

}  // namespace codes
