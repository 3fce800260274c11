/*
 * Collects the texts, fields, printer codes and boxes of one report section at the columns a
 * reader sees, then turns them into a section definition to print. The adding methods append to
 * one shared list and return the builder, so calls chain. build() works out the shifts from the
 * finished list, so a code also moves items that were added before it.
 */
#include "reports/section_builder.h"

#include <map>

#include "runtime/picture.h"

namespace reports {

SectionBuilder& SectionBuilder::text(int line, int col, std::string text) {
  items_.push_back({.line = line, .col = col, .text = std::move(text)});
  return *this;
}

SectionBuilder& SectionBuilder::field(int line, int col, std::string picture, rt::Binding value) {
  items_.push_back({.line = line, .col = col, .picture = std::move(picture), .value = std::move(value), .isField = true});
  return *this;
}

// The picture is applied here and the binding is not kept, so a later change of the value does not
// show.
SectionBuilder& SectionBuilder::fixed(int line, int col, const std::string& picture, const rt::Binding& value) {
  const rt::Picture pic = rt::Picture::parse(picture);
  return text(line, col, value.isText() ? pic.format(std::string_view(value.getText())) : pic.format(value.getNumber()));
}

SectionBuilder& SectionBuilder::code(int line, int col, const rt::StringField& code) {
  std::string bytes = code.get();
  items_.push_back({.line = line, .col = col, .codeBytes = static_cast<int>(bytes.size()), .text = std::move(bytes)});
  return *this;
}

// `right` must be greater than `left`, or the inner width is negative before its unsigned cast.
// Columns 1 to 44 give 42 inner characters.
SectionBuilder& SectionBuilder::box(int top, int left, int bottom, int right, BoxLine style) {
  const bool dbl = style == BoxLine::Double;
  const char h = dbl ? '\xCD' : '\xC4', v = dbl ? '\xBA' : '\xB3';
  const std::string inner(static_cast<size_t>(right - left - 1), h);
  text(top, left, std::string(1, dbl ? '\xC9' : '\xDA') + inner + (dbl ? '\xBB' : '\xBF'));
  for (int l = top + 1; l < bottom; ++l) {
    text(l, left, std::string(1, v));
    text(l, right, std::string(1, v));
  }
  text(bottom, left, std::string(1, dbl ? '\xC8' : '\xC0') + inner + (dbl ? '\xBC' : '\xD9'));
  return *this;
}

screens::ReportSectionDef SectionBuilder::build() const {
  screens::ReportSectionDef s;
  s.lines = lines_;
  std::map<int, std::string> lines;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    // The bytes of the codes before this item on its line.
    int shift = 0;
    for (size_t j = 0; j < items_.size(); ++j) {
      const Item& c = items_[j];
      if (j == i || c.codeBytes == 0 || c.line != it.line) continue;
      // With 30-byte codes at columns 18 and 65, a title at 18 is written at 48 and the second
      // code at 95.
      if (c.col < it.col || (c.col == it.col && (it.codeBytes == 0 || j < i))) shift += c.codeBytes;
    }
    if (it.isField) {
      s.fields.push_back({.line = it.line, .col = it.col + shift, .picture = it.picture, .value = it.value});
      continue;
    }
    // The texts of a line go into one text, as the writer would lay them (a
    // later one over an earlier), so a section is a few pieces to print.
    std::string& l = lines[it.line];
    // A text moves as a whole by the codes at or before its first column, so one that runs across
    // a code's column must be added in two pieces.
    const size_t at = static_cast<size_t>(it.col + shift - 1);
    if (l.size() < at + it.text.size()) l.resize(at + it.text.size(), ' ');
    l.replace(at, it.text.size(), it.text);
  }
  for (auto& [line, text] : lines) s.texts.push_back({.line = line, .col = 1, .text = std::move(text)});
  return s;
}

}  // namespace reports
