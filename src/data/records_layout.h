// Building blocks for the layout tables in records_*.cpp: one short call per field
// or key, so each table reads like the layout it describes. Internal to src/data.
//
// Offsets are written out as the layouts give them (not computed), so the layout
// tests can prove that each table adds up without gaps. A key naming a field that
// the file does not have is a fault in a table compiled into the program: it stops
// the program at the first use of the definition, which every test run reaches.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/file_def.h"

namespace data::layout {

inline rt::FieldDef text(std::string name, int offset, int size) {
  return {std::move(name), rt::FieldType::String, offset, size};
}
// DECIMAL(digits, decimals): (digits + decimals + 2) / 2 bytes.
inline rt::FieldDef decimal(std::string name, int offset, int digits, int decimals = 0,
                            rt::FieldRole role = rt::FieldRole::Plain) {
  return {std::move(name), rt::FieldType::Decimal, offset, (digits + decimals + 2) / 2,
          digits, decimals, role};
}
inline rt::FieldDef byteField(std::string name, int offset) {
  return {std::move(name), rt::FieldType::Byte, offset, 1};
}
inline rt::FieldDef shortField(std::string name, int offset) {
  return {std::move(name), rt::FieldType::Short, offset, 2};
}
inline rt::FieldDef longField(std::string name, int offset,
                              rt::FieldRole role = rt::FieldRole::Plain) {
  return {std::move(name), rt::FieldType::Long, offset, 4, 0, 0, role};
}
inline rt::FieldDef realField(std::string name, int offset,
                              rt::FieldRole role = rt::FieldRole::Plain) {
  return {std::move(name), rt::FieldType::Real, offset, 8, 0, 0, role};
}
inline rt::FieldDef group(std::string name, int offset, int size) {
  return {std::move(name), rt::FieldType::Group, offset, size};
}

constexpr rt::FieldRole kDay = rt::FieldRole::DayNumber;

// Key kinds, combined with |: kUnique or kDuplicates, optionally kBlanksLeftOut.
enum KeyKind : unsigned { kDuplicates = 0, kUnique = 1, kBlanksLeftOut = 2 };

// A key over the named fields (names without prefix, exactly as in `fields`).
rt::KeyDef key(const std::vector<rt::FieldDef>& fields, std::string name,
               std::initializer_list<std::string_view> components, unsigned kind);

}  // namespace data::layout
