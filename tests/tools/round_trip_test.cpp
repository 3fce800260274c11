// Every field of every file survives import and export unchanged: a CSV with every
// field set (full width, extreme numbers, code-page-437 letters, quotes, commas,
// the glyphs of control bytes), one with every field blank, imported and exported
// again, gives back the same bytes.
#include <gtest/gtest.h>

#include "data/records_defs.h"
#include "tool_runner.h"

namespace {

using tooltest::TempDir;

std::string csvField(const std::string& v, bool alone) {
  bool quote = (alone && v.empty()) || v.find_first_of(",\"\r\n") != std::string::npos ||
               (!v.empty() && (v.front() == ' ' || v.back() == ' '));
  if (!quote) return v;
  std::string q = "\"";
  for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string digits(int n, char first) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + (first - '0' + i) % 10);
  return s;
}

// The value of field `f` in row 0 (largest values, full width), 1 (negative and
// odd characters) or 2 (blank), in the canonical form export writes.
std::string value(const rt::FieldDef& f, int row) {
  using rt::FieldType;
  if (f.role == rt::FieldRole::Secret) return "";   // never carried in the clear (ImportErrors)
  if (row == 2) {
    if (f.role == rt::FieldRole::DayNumber || f.type == FieldType::String) return "";
    if (f.type == FieldType::Decimal && f.decimals > 0) return "0." + std::string(f.decimals, '0');
    return "0";
  }
  if (f.role == rt::FieldRole::DayNumber) return row == 0 ? "2024-02-29" : "1801-01-01";
  switch (f.type) {
    case FieldType::String: {
      // Row 0 fills the field: letters, a code-page-437 letter and a box glyph, a
      // comma and a quote. Row 1: the glyphs of a line feed (◙) and an Escape (←),
      // which are stored as those control bytes, a tab, a leading blank.
      const char* pool0[] = {"A", "é", "x", ",", "░", "\"", "Z", "9"};
      const char* pool1[] = {" ", "b", "\u25D9", "Ç", "\u2190", "\t", "q"};
      std::string s;
      for (int i = 0; i < f.size; ++i) s += row == 0 ? pool0[i % 8] : pool1[i % 7];
      if (row == 1 && f.size > 1 && s.back() == ' ') s.back() = 'e';
      if (row == 1 && f.size == 1) s = "Ü";
      return s;
    }
    case FieldType::Byte: return row == 0 ? "255" : "7";
    case FieldType::Short: return row == 0 ? "32767" : "-32768";
    case FieldType::Long: return row == 0 ? "2147483647" : "-2147483648";
    case FieldType::Real: return row == 0 ? "12345.678901" : "-0.5";
    case FieldType::Decimal: {
      std::string whole = f.digits ? (row == 0 ? std::string(f.digits, '9') : digits(f.digits, '1')) : "0";
      if (row == 1 && f.digits > 1 && whole[0] == '0') whole[0] = '1';
      std::string s = (row == 1 ? "-" : "") + whole;
      if (f.decimals) s += "." + (row == 0 ? std::string(f.decimals, '9') : digits(f.decimals, '5'));
      return s;
    }
    default: return "";
  }
}

std::string csvFor(const rt::FileDef& def) {
  std::vector<const rt::FieldDef*> fields;
  for (const rt::FieldDef& f : def.fields)
    if (f.type != rt::FieldType::Group) fields.push_back(&f);
  std::string csv;
  for (int row = -1; row < 3; ++row) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i) csv += ",";
      csv += row < 0 ? fields[i]->name : csvField(value(*fields[i], row), fields.size() == 1);
    }
    csv += "\n";
  }
  return csv;
}

TEST(RoundTrip, EveryFieldOfEveryFileSurvivesImportAndExport) {
  TempDir dir;
  ASSERT_EQ(dir.run({"init"}).exitCode, 0);
  for (const rt::FileDef* def : data::allFileDefs()) {
    SCOPED_TRACE(def->name);
    std::string csv = csvFor(*def);
    tooltest::writeFile(dir.path() / "in.csv", csv);
    // What is there before (CONTROL and ADS have record 1 from init; the logon and
    // tag files are not made by init, and import creates them), then the rows.
    auto before = dir.run({"export", def->name});
    if (def->base == rt::FileBase::CurrentDir || data::isLogonFile(*def)) {
      EXPECT_NE(before.exitCode, 0);
      before.out = csv.substr(0, csv.find('\n') + 1);
    }
    ASSERT_FALSE(before.out.empty()) << before.err;
    auto imported = dir.run({"import", def->name, "in.csv"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_NE(imported.out.find("Imported 3 records into " + def->name), std::string::npos)
        << imported.out;
    auto exported = dir.run({"export", def->name});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.out, before.out + csv.substr(csv.find('\n') + 1));
  }
}

// Other programs may store day numbers that are no date: before 1801-01-01 or
// after 9999-12-31. They travel as "#" and the integer, unchanged both ways, never
// as a made-up date (an eight-digit one would otherwise read as YYYYMMDD).
TEST(RoundTrip, DayNumbersThatAreNoDatesTravelAsNumbers) {
  TempDir dir;
  ASSERT_EQ(dir.run({"init"}).exitCode, 0);
  auto imported = dir.run({"import", "VENDORS", "-"},
                          "CODE,STARTDATE,BIRTHDATE\nV1,-5,9999999999999\nV2,9999-12-31,2994624\n"
                          "V3,#20240101,#-7\n");
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  auto exported = dir.run({"export", "VENDORS"});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  for (const char* row : {"\nV1,,,,,0,,,,,0,,,0,0,0,0,,,,#-5,#9999999999999,",
                          "\nV2,,,,,0,,,,,0,,,0,0,0,0,,,,9999-12-31,#2994624,",
                          "\nV3,,,,,0,,,,,0,,,0,0,0,0,,,,#20240101,#-7,"})
    EXPECT_NE(exported.out.find(row), std::string::npos) << row << " in\n" << exported.out;
  TempDir other;   // and what export wrote reads back to the same numbers
  ASSERT_EQ(other.run({"init"}).exitCode, 0);
  auto again = other.run({"import", "VENDORS", "-"}, exported.out);
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(other.run({"export", "VENDORS"}).out, exported.out);
  // A number that is a day (1 .. 2994623) must be written as the date.
  auto plain = dir.run({"import", "VENDORS", "-"}, "CODE,STARTDATE\nV3,81450\n");
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_NE(plain.err.find("\"81450\" is not a date (YYYY-MM-DD)"), std::string::npos) << plain.err;
}

}  // namespace
