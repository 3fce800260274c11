/*
 * Finds fields, keys and side columns by name and checks that a file definition's byte layout
 * holds together. Lookups ignore ASCII case and return an index into the matching vector, or -1.
 * The layout check stops at the first problem, and its order matters: each field is tested alone
 * before the stored fields are sorted and walked, and keys and side columns come last. Nothing
 * here changes the definition.
 */
#include "runtime/file_def.h"

#include <algorithm>
#include <cctype>

namespace rt {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  // Names are ASCII; each buffer looks all its views' fields up by name.
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

int expectedSize(const FieldDef& f) {
  switch (f.type) {
    case FieldType::Byte: return 1;
    case FieldType::Short: return 2;
    case FieldType::Long: return 4;
    case FieldType::Real: return 8;
    // Half a byte per digit and one for the sign, rounded up to whole bytes: DECIMAL(11,2) gives
    // (11 + 2 + 2) / 2 = 7.
    case FieldType::Decimal: return (f.digits + f.decimals + 2) / 2;
    case FieldType::String:
    // These types imply no size of their own, so the declared size is returned and the size check
    // passes.
    case FieldType::Group: return f.size;
  }
  return f.size;
}

}  // namespace

int FileDef::fieldIndex(std::string_view n, int from) const {
  const size_t count = fields.size();
  // A start outside the table falls back to 0. With 5 fields and from = 3 the order is 3, 4, 0, 1,
  // 2; with no fields the loop never reaches the modulo.
  const size_t start = from > 0 && static_cast<size_t>(from) < count ? static_cast<size_t>(from) : 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t i = (start + k) % count;
    if (sameName(fields[i].name, n)) return static_cast<int>(i);
  }
  return -1;
}

int FileDef::keyIndex(std::string_view n) const {
  // The name must be longer than the prefix so that a separator can be read after it.
  // "VEN:VEND_KEY" loses "VEN:", but a name that merely begins with the prefix letters is left
  // whole.
  if (n.size() > prefix.size() && sameName(n.substr(0, prefix.size()), prefix) &&
      (n[prefix.size()] == ':' || n[prefix.size()] == '.'))
    n.remove_prefix(prefix.size() + 1);
  for (size_t i = 0; i < keys.size(); ++i)
    if (sameName(keys[i].name, n)) return static_cast<int>(i);
  return -1;
}

int FileDef::sideColumnIndex(std::string_view n) const {
  for (size_t i = 0; i < sideColumns.size(); ++i)
    if (sameName(sideColumns[i].name, n)) return static_cast<int>(i);
  return -1;
}

std::string FileDef::layoutProblem() const {
  std::vector<std::pair<int, int>> spans;  // stored fields: offset, index
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& f = fields[i];
    if (f.size <= 0 || f.offset < 0 || f.offset + f.size > recordSize)
      return name + ": field " + f.name + " lies outside the record";
    if (f.size != expectedSize(f))
      return name + ": field " + f.name + " has size " + std::to_string(f.size) +
             ", its type needs " + std::to_string(expectedSize(f));
    if (f.type == FieldType::Decimal && f.digits + f.decimals > 18)
      return name + ": field " + f.name + " has more than 18 digits";
    // Groups overlay stored fields and would show up as overlaps, so they stay out of the walk.
    if (f.type != FieldType::Group) spans.emplace_back(f.offset, static_cast<int>(i));
  }
  std::sort(spans.begin(), spans.end());
  // The first byte not yet covered. After a field at offset 0 of size 8 it is 8, so a next offset
  // of 6 is an overlap and 10 is a gap of 2 bytes.
  int at = 0;
  for (const auto& [offset, i] : spans) {
    if (offset < at) return name + ": field " + fields[i].name + " overlaps the field before it";
    if (offset > at)
      return name + ": a gap of " + std::to_string(offset - at) + " bytes before field " +
             fields[i].name;
    at = offset + fields[i].size;
  }
  // Fields outside the record and gaps between them are already ruled out, so what remains is
  // unclaimed bytes at the end. Without stored fields the record size must be 0.
  if (at != recordSize)
    return name + ": fields add up to " + std::to_string(at) + " bytes, the record has " +
           std::to_string(recordSize);
  for (const KeyDef& k : keys) {
    if (k.fields.empty()) return name + ": key " + k.name + " has no fields";
    // The range tests come first, because the index is then used to look up the field's type.
    for (int f : k.fields)
      if (f < 0 || f >= static_cast<int>(fields.size()) ||
          fields[f].type == FieldType::Group)
        return name + ": key " + k.name + " names a field that is not stored";
  }
  for (size_t i = 0; i < sideColumns.size(); ++i) {
    const std::string& c = sideColumns[i].name;
    // The lookup returns the first match, so a repeated name gives an index below i and is
    // reported. RECNO is refused in any mix of case.
    if (c.empty() || sameName(c, "RECNO") || fieldIndex(c) >= 0 ||
        sideColumnIndex(c) != static_cast<int>(i))
      return name + ": side column \"" + c + "\" needs a name of its own";
  }
  return {};
}

std::string typeName(const FieldDef& f) {
  switch (f.type) {
    case FieldType::String: return "STRING(" + std::to_string(f.size) + ")";
    case FieldType::Byte: return "BYTE";
    case FieldType::Short: return "SHORT";
    case FieldType::Long: return "LONG";
    case FieldType::Real: return "REAL";
    case FieldType::Decimal:
      return "DECIMAL(" + std::to_string(f.digits) + "," + std::to_string(f.decimals) + ")";
    case FieldType::Group: return "GROUP(" + std::to_string(f.size) + ")";
  }
  // Reached only by a value that is none of the enumerators.
  return "?";
}

}  // namespace rt
