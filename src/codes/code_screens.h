// What the three code tables and their forms share, so that each file's
// description gives only what differs: its file, key, labels, detail fields,
// form fields and location strings.
//
// A code table: a window of 16 rows and 56 columns with the title in its top
// border; "<kind> Code Locator:" on row 3; a box at columns 6 to 11 (rows 4 to
// 13) headed "Code" with the list of six lines from row 7 (the code at column
// 8, the bar four columns wide from column 7, the more-above and more-below
// marks on the box's borders beside the first and the last line); the detail
// headings on row 6 and the highlighted code's fields on row 8; the legend on
// rows 12 and 14 with the key names in the key colour.
//
// A code form: a window of 56 columns headed on row 2, the message line on row
// 4 (column 14, 30 wide), the leaving point at row 4 column 44, the fields, the
// "  Press ENTER to Continue  " prompt and the save and confirm points after it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/accept.h"
#include "screens/form.h"
#include "screens/table.h"
#include "screens/window_layout.h"

namespace codes {

inline constexpr int kWindow = rt::attr(15, 1);   // bright white on blue
inline constexpr int kLabel = rt::attr(14, 1);    // yellow on blue
inline constexpr int kValue = rt::attr(11, 1);    // light cyan on blue

// What differs between the code tables.
struct CodeTableSetup {
  std::string_view name;          // "TAXTBLE"
  screens::FileUse file;
  int key = 0;                    // the key on the code
  int codeField = 0;              // the code's field index
  int col = 0;                    // the window's screen column (row kTableRow)
  std::string title;              // in the top border, centred
  std::string locatorLabel;       // "Tax Code Locator:" at row 3, column 5
  int locatorCol = 0;             // where the 2-character locator starts
  bool locatorUpper = false;      // the codes are stored in capitals
  std::vector<screens::LayoutText> headings;   // the detail headings on row 6
  std::vector<rt::DisplayDef> details;         // the highlighted code's fields
  std::string printLegend;        // "F5 - Print Codes" (row 12)
  std::string help;               // "TAXTBL"
  std::string_view listing;       // the F5 procedure, called by name: "PRINTTA"
  std::function<void()> form;     // the code's form
  screens::TableLocations at;
};

screens::TableDesc codeTable(const CodeTableSetup& setup);

// What differs between the code forms.
struct CodeFormSetup {
  std::string_view name;          // "TAXFORM"
  screens::FileUse file;
  int key = 0;                    // the unique key the code must not duplicate
  int rows = 12, col = 0;         // the window's height and screen column (row kFormRow)
  std::string heading;            // "Update Taxcode", centred on row 2
  std::string help;               // the screen's topic
  std::vector<screens::LayoutText> labels;
  std::vector<screens::FormField> fields;   // the code first (the key field)
  int promptRow = 0;              // the prompt at column 15; save and confirm at column 42
  screens::FormLocations at;
};

screens::FormDesc codeForm(CodeFormSetup setup);

// An entry field of a code form.
screens::FormField entry(int row, int col, std::string picture, rt::Binding value, unsigned options,
                         std::string help);

}  // namespace codes
