// Building a report section line by line at the columns the reader sees: texts,
// fields with pictures, boxes of single or double lines, and printer codes.
//
// A printer code (a PC_ code field, 30 bytes once prepared for the destination:
// the printer's code padded with NULs, a screen marker, or NULs for a disk file)
// takes no column on paper or screen. So everything placed on the same line at
// or after a code's column is moved 30 bytes on in the line the report writes;
// what the user sees stays at the columns given. Codes at the same column keep
// the order they were added in.
#pragma once
#include <string>
#include <vector>

#include "runtime/binding.h"
#include "runtime/record.h"
#include "screens/report.h"

namespace reports {

enum class BoxLine { Single, Double };

class SectionBuilder {
 public:
  explicit SectionBuilder(int lines) : lines_(lines) {}

  SectionBuilder& text(int line, int col, std::string text);
  SectionBuilder& field(int line, int col, std::string picture, rt::Binding value);
  // A value formatted now, as a text: what stays the same for a whole pass.
  SectionBuilder& fixed(int line, int col, const std::string& picture, const rt::Binding& value);
  // The code field's bytes (30 once prepared) at `col`, as they are now, taking no column.
  SectionBuilder& code(int line, int col, const rt::StringField& code);
  // A frame from (top, left) to (bottom, right), corners included.
  SectionBuilder& box(int top, int left, int bottom, int right, BoxLine style);

  screens::ReportSectionDef build() const;

 private:
  struct Item {
    int line = 0, col = 0;
    int codeBytes = 0;           // a code: the bytes it takes, no column
    std::string text{};          // a text
    std::string picture{};       // a field or a code
    rt::Binding value{};
    bool isField = false;
  };
  int lines_;
  std::vector<Item> items_;
};

}  // namespace reports
