// UPDPRNCTL__: the printer form.
#include <string>
#include <vector>

#include "data/records.h"
#include "printing/printer_control.h"
#include "printing/printer_screens.h"
#include "runtime/screen.h"
#include "screens/form.h"
#include "services/globals.h"

namespace printing {
namespace {

using rt::opt::LeftJustify;
using rt::opt::Required;

constexpr int kWindow = rt::attr(15, 1);          // bright white on blue
constexpr int kLabel = rt::attr(14, 1);           // yellow on blue
constexpr int kMessage = rt::attr(15, 4, true);   // blinking bright white on red, as on every form
constexpr int kFirstCodeField = 4;                // fields 1 leave, 2 name, 3 port
constexpr char kLonger = '\xAF';                  // "»": the stored code goes on past the field

// Where code k is typed: the row and column of its entry field.
struct CodePlace { int row, col; };
// Indexed by k - 1 in the order of codeField(): code 7, Bold Off, is at row 15, column 45. The
// texts in labels() are placed to match, so a field and its label have to move together.
constexpr CodePlace kPlaces[kCodeCount] = {
    {8, 17},  {9, 17},  {10, 17}, {12, 17}, {13, 17}, {15, 17}, {15, 45}, {16, 17}, {16, 45}, {17, 17},
    {17, 45}, {20, 17}, {20, 45}, {21, 17}, {21, 45}, {22, 17}, {22, 45}, {23, 17}, {23, 45}};

// A code as the form shows it: its first 20 characters. What the field gives
// back replaces the code only when it differs from those 20, so a longer
// stored code survives every visit that does not change it.
rt::Binding visiblePart(int k) {
  return rt::Binding::text(
      [k] { return codeField(PC_, k).get().substr(0, kVisibleCodeSize); },
      [k](std::string_view typed) {
        rt::StringField& f = codeField(PC_, k);
        std::string shown(typed.substr(0, kVisibleCodeSize));
        // Padded to 20 so that it compares equal to the blank-filled stored part; without this a
        // short code would look changed on every visit, and a longer code could not be told from
        // an edited one.
        shown.resize(kVisibleCodeSize, ' ');
        if (shown != f.get().substr(0, kVisibleCodeSize)) f = shown;
      });
}

rt::Binding longerMark(int k) {
  // Clipping first means only real characters count: a code of exactly 20 shows a blank, one whose
  // last character is the 25th shows the mark. The setter does nothing because the mark is display
  // only.
  return rt::Binding::text([k] { return std::string(1, codeField(PC_, k).clip().size() > kVisibleCodeSize ? kLonger : ' '); },
                           [](std::string_view) {});
}

screens::FormField entry(int row, int col, std::string picture, rt::Binding value, unsigned options,
                         std::string help) {
  screens::FormField f;
  f.def = rt::EntryDef{.row = row, .col = col, .picture = std::move(picture), .value = std::move(value),
                       .options = options, .help = std::move(help)};
  return f;
}

std::vector<screens::LayoutText> labels() {
  std::vector<screens::LayoutText> t = {
      {1, 37, " Printer "},
      {4, 4, "Printer Name", kLabel}, {5, 4, "Port", kLabel},
      {8, 4, "Chars", kLabel},        {8, 14, "10", kLabel},  {9, 6, "Per", kLabel},   {9, 14, "12", kLabel},
      {10, 8, "Inch", kLabel},        {10, 14, "15", kLabel}, {12, 4, "Lines", kLabel}, {12, 15, "6", kLabel},
      {13, 5, "Per Inch", kLabel},    {13, 15, "8", kLabel},
      {15, 4, "Bold", kLabel},        {15, 14, "On", kLabel}, {15, 41, "Off", kLabel},
      {16, 4, "Italics", kLabel},     {16, 14, "On", kLabel}, {16, 41, "Off", kLabel},
      {17, 4, "Underline", kLabel},   {17, 14, "On", kLabel}, {17, 41, "Off", kLabel},
      {20, 4, "Custom", kLabel},      {20, 15, "1", kLabel},  {20, 43, "2", kLabel},
      {21, 15, "3", kLabel},          {21, 43, "4", kLabel},  {22, 15, "5", kLabel},   {22, 43, "6", kLabel},
      {23, 15, "7", kLabel},          {23, 43, "8", kLabel},
      {7, 54, "Important!", kLabel},
      {8, 41, "Printer control codes must be char-"},
      {9, 41, "acters only.  If only the ASCII code"},
      {10, 41, "is known, depress the "}, {10, 63, "Alt", kLabel}, {10, 66, " key, type"},
      {11, 41, "the code using the numeric keypad,"},
      {12, 41, "then release the "}, {12, 58, "Alt", kLabel}, {12, 61, " key."},
  };
  for (int row : {4, 11, 18}) t.push_back({row, 16, "\xB3", kLabel});   // "│"
  return t;
}

screens::FormDesc printerForm() {
  screens::FormDesc f;
  f.name = "UPDPRNCTL__";
  // The same file, open flag and name that OPENPC_ passes to OPEN_, so the form and the reports
  // share one record of whether the file is open.
  f.file = {&PrnCtl_, &Rpt.PrnCtlOpen, "PrnCtl_"};
  f.key = PrnCtlRecord::NAMEKEY;
  // The inner box covers rows 6 to 13 and columns 39 to 78 and frames the "Important!" text on
  // rows 7 to 12. The longer marks beside it are in column 37 (17 + 20), just clear of its left
  // edge.
  f.window = {.row = 1, .col = 1, .rows = 25, .cols = 80, .attr = kWindow, .frame = rt::FrameStyle::Double,
              .boxes = {{.row = 6, .col = 39, .rows = 8, .cols = 40, .style = rt::FrameStyle::Single}},
              .texts = labels()};
  f.help = "PRNUP";
  f.leaveRow = 2;
  f.leaveCol = 50;
  f.saveRow = 22;
  f.saveCol = 65;
  f.messageRow = 2;
  f.messageCol = 26;
  f.messageWidth = 30;
  f.messageAttr = kMessage;

  // The name is bound straight to PC_.NAME, the field NAMEKEY reads by, and is marked as the key
  // below. It shows 32 characters, is left-justified and may not be left empty.
  screens::FormField name = entry(4, 17, "@s32", rt::Binding(PC_.NAME), Required | LeftJustify, "PRN1");
  name.isKey = true;
  f.fields.push_back(std::move(name));
  screens::FormField port;
  // The port can only be one of these four texts. "None" is stored as a word, and printerDevice()
  // turns it into "PRN".
  port.def = rt::ChoiceDef{.items = {{"LPT1", 5, 23}, {"LPT2", 5, 28}, {"LPT3", 5, 33}, {"None", 5, 38}},
                           .value = rt::Binding(PC_.PORT), .help = "PRN2"};
  f.fields.push_back(std::move(port));
  // Fields are added in code order, and the refusal in beforeWrite relies on that order to find
  // the field of code k.
  for (int k = 1; k <= kCodeCount; ++k) {
    const CodePlace p = kPlaces[k - 1];
    // The help topics follow on from PRN1 for the name and PRN2 for the port: code 1 has PRN3 and
    // code 19 has PRN21.
    f.fields.push_back(entry(p.row, p.col, "@s20", visiblePart(k), 0, "PRN" + std::to_string(k + 2)));
    screens::FormField more;
    // The mark goes in the column right after the 20 characters of the entry: 37 for the left
    // column of codes, 65 for the right one.
    more.def = rt::DisplayDef{.row = p.row, .col = p.col + kVisibleCodeSize, .picture = "@s1", .value = longerMark(k)};
    f.fields.push_back(std::move(more));
  }
  // Codes prepared for a report (markers, NUL padding) are not this printer's
  // codes: they are never written.
  f.beforeWrite = [](screens::FormRun& run) {
    // Request 3 passes without the check, whatever the codes hold. For the others the first
    // prepared field decides; 0 means there is none and the write goes on.
    const int k = run.request() == 3 ? 0 : firstPreparedCode(PC_);
    if (k == 0) return true;
    run.select(kFirstCodeField + k - 1);
    run.notice(std::string(codeName(k)) + " holds report output, not a code: type the code again");
    rt::screen().beep();
    // False holds the write back. The user has to replace the code named in the notice, and the
    // next attempt then reports the next prepared one, if there is one.
    return false;
  };
  f.at = {.rejectReread = "UPDPC__/104",
          .escReread = "UPDPC__/118",
          .hold = "UPDPC__/196",
          .reread = "UPDPC__/197",
          .write = "UPDPC__/237",
          .keyTest = "UPDPC__/152"};
  return f;
}

}  // namespace
}  // namespace printing

// The description is built anew on each call, while the values it binds live in the shared buffer
// PC_.
void UPDPRNCTL__() { screens::runForm(printing::printerForm()); }
