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
constexpr int kListRow = 7, kLines = 6;
constexpr int kBoxLeft = 6, kBoxRight = 11;

// A text centred in the window's width (on a border row: between the corners).
LayoutText centred(int row, std::string text, int attr = -1) {
  const int col = (kCols - static_cast<int>(text.size())) / 2 + 1;
  return {row, col, std::move(text), attr};
}

// A legend entry: the key's name in the key colour, then what it does.
void legend(std::vector<LayoutText>& texts, int row, int col, std::string keyName, std::string rest) {
  const int width = static_cast<int>(keyName.size());
  texts.push_back({row, col, std::move(keyName), kLabel});
  texts.push_back({row, col + width, std::move(rest)});
}

}  // namespace

screens::TableDesc codeTable(const CodeTableSpec& spec) {
  screens::TableDesc d;
  d.name = spec.name;
  d.file = spec.file;
  d.key = spec.key;
  d.keyField = spec.codeField;
  d.pageRows = kLines;

  screens::WindowLayout& w = d.window;
  w.row = kTableRow;
  w.col = spec.col;
  w.rows = 16;
  w.cols = kCols;
  w.attr = kWindow;
  w.frame = rt::FrameStyle::Double;
  w.boxes = {{.row = 4, .col = kBoxLeft, .rows = 10, .cols = kBoxRight - kBoxLeft + 1,
              .style = rt::FrameStyle::Single}};
  w.rules = {{.row = 6, .col = kBoxLeft, .cols = kBoxRight - kBoxLeft + 1, .style = rt::FrameStyle::Single}};
  w.texts = {centred(1, spec.title), {3, 5, spec.locatorLabel, kLabel}, {5, 7, "Code", kLabel}};
  for (const LayoutText& t : spec.headings) w.texts.push_back(t);
  const std::string print = spec.printLegend;
  legend(w.texts, 12, 14, print.substr(0, 2), print.substr(2));
  legend(w.texts, 14, 4, "^M", "ultiple Adds");
  legend(w.texts, 14, 22, "Del", " to Delete");
  legend(w.texts, 14, 39, "Ins", " to Add");

  d.help = spec.help;
  d.listRow = kListRow;
  d.barCol = 7;
  d.barWidth = 4;
  d.listAttr = kWindow;
  d.columns = {{.col = 8, .field = spec.codeField, .picture = "@s2"}};
  d.locatorRow = 3;
  d.locatorCol = spec.locatorCol;
  d.locatorPicture = "@s2";
  d.locatorUpper = spec.locatorUpper;
  d.upMarkRow = kListRow;
  d.downMarkRow = kListRow + kLines - 1;
  d.markLeftCol = kBoxLeft;
  d.markRightCol = kBoxRight;
  d.details = spec.details;
  d.form = spec.form;
  // The listing reads the codes as they are now: the page is read again after it.
  d.hotKeys = {{rt::key::F(5), [listing = spec.listing](screens::TableRun& run) {
                  if (const zeph::Procedure print = zeph::findProcedure(listing)) {
                    print();
                    return Change::Refill;
                  }
                  run.notice("Printing is not available yet");
                  return Change::None;
                }}};
  d.at = spec.at;
  return d;
}

screens::FormDesc codeForm(CodeFormSpec spec) {
  screens::FormDesc f;
  f.name = spec.name;
  f.file = spec.file;
  f.key = spec.key;

  screens::WindowLayout& w = f.window;
  w.row = kFormRow;
  w.col = spec.col;
  w.rows = spec.rows;
  w.cols = kCols;
  w.attr = kWindow;
  w.frame = rt::FrameStyle::Double;
  w.texts = {centred(2, spec.heading)};
  for (LayoutText& t : spec.labels) w.texts.push_back(std::move(t));

  f.help = std::move(spec.help);
  f.leaveRow = 4;
  f.leaveCol = 44;
  f.saveRow = spec.promptRow;
  f.saveCol = 42;
  if (!spec.fields.empty()) spec.fields.front().isKey = true;
  f.fields = std::move(spec.fields);
  screens::FormField prompt;
  prompt.def = rt::PauseDef{.row = spec.promptRow, .col = 15, .text = "  Press ENTER to Continue  ", .attr = kPrompt};
  f.fields.push_back(std::move(prompt));
  f.messageRow = 4;
  f.messageCol = 14;
  f.messageWidth = 30;
  f.messageAttr = kMessage;
  f.at = spec.at;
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
