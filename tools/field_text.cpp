/*
 * Turns one record field into text and text back into the field. format reads through the record's
 * definition, while parse and checkStored both end in parseAs, which picks a parser by the field's
 * role and type and stores only a value that passed its checks. Failure travels as a returned
 * message and an empty string means success, so the parsers hand their results out by reference.
 * DECIMAL values move as scaled integers, so 12.34 with two places is 1234 throughout.
 */
#include "field_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "runtime/cp437.h"
#include "runtime/dates.h"

namespace fieldtext {
namespace {

constexpr size_t kShownCharacters = 60;   // of a value quoted in a message

using rt::FieldType;

}  // namespace

// The limit counts shown units, not bytes: a whole UTF-8 character, or one escaped byte such as
// \x01, is one unit, so the cut never falls inside a character.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  size_t shown = 0, i = 0;
  for (; i < text.size() && shown < kShownCharacters; ++shown) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A whole UTF-8 character is shown as itself; a control or a stray byte escaped.
    size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // A lead byte whose continuation bytes are missing or wrong sets len to 0, which ends this
    // loop too and sends just that one byte to the escape below; the bytes after it are then
    // examined on their own.
    for (size_t k = 1; k < len; ++k)
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) len = 0;
    if (c < 0x20 || c == 0x7F || len == 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += c == '\t' ? std::string("\\t") : std::string(hex);
      ++i;
      continue;
    }
    out.append(text.substr(i, len));
    i += len;
  }
  out += "\"";
  if (i < text.size()) {
    // Only bytes that are not continuation bytes count as characters in the rest. A value of 100
    // plain letters shows 60, adds the other 40 here and ends with "(100 characters)", the dots
    // placed inside the closing quote.
    size_t characters = shown;
    for (; i < text.size(); ++i)
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++characters;
    out.insert(out.size() - 1, "...");
    out += " (" + std::to_string(characters) + " characters)";
  }
  return out;
}

namespace {

// Writes a scaled integer with its point put back. For -5 with two decimals the digits "5" are
// padded to "005", the point goes in before the last two, and the sign gives "-0.05".
std::string formatScaled(int64_t scaled, int decimals) {
  bool negative = scaled < 0;
  // Negating in unsigned arithmetic gives the right magnitude even for the lowest int64_t, whose
  // positive counterpart does not fit the signed type.
  uint64_t v = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string digits = std::to_string(v);
  if (decimals > 0) {
    if (static_cast<int>(digits.size()) <= decimals)
      digits.insert(0, static_cast<size_t>(decimals + 1) - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
  }
  return negative ? "-" + digits : digits;
}

// A plain integer: optional sign and digits only.
bool parseInteger(std::string_view text, int64_t& out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text == "-") return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

int64_t pow10(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// The largest scaled value of a DECIMAL field.
int64_t decimalMax(const rt::FieldDef& f) {
  // f.digits counts the places before the point, so 5 and 2 allow 9999999, shown as 99999.99. From
  // 18 digits on the limit stays at eighteen nines, which int64_t holds.
  int digits = f.digits + f.decimals;
  return digits >= 18 ? 999'999'999'999'999'999 : pow10(digits) - 1;
}

// Reads a decimal into its scaled integer: with two places, "-1.5" becomes the digits "150" and
// then -150. scaled is written only on success.
std::string parseDecimal(const rt::FieldDef& f, std::string_view text, int64_t& scaled) {
  std::string_view t = text;
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  size_t dot = t.find('.');
  std::string_view whole = t.substr(0, dot);
  std::string_view frac = dot == std::string_view::npos ? std::string_view{} : t.substr(dot + 1);
  auto allDigits = [](std::string_view s) {
    for (char c : s)
      if (c < '0' || c > '9') return false;
    return true;
  };
  if ((whole.empty() && frac.empty()) || !allDigits(whole) || !allDigits(frac))
    return quoted(text) + " is not a number";
  if (static_cast<int>(frac.size()) > f.decimals) {
    // Trailing zeros beyond the field's places lose nothing.
    while (static_cast<int>(frac.size()) > f.decimals && frac.back() == '0') frac.remove_suffix(1);
    if (static_cast<int>(frac.size()) > f.decimals)
      return quoted(text) + " has more than " + std::to_string(f.decimals) + " decimal places";
  }
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  // A lone zero passes even in a field with no places before the point, so "0.25" fits a field
  // with f.digits 0 and two decimals.
  if (static_cast<int>(whole.size()) > f.digits && !(whole == "0"))
    return quoted(text) + " does not fit (at most " + std::to_string(f.digits) +
           " digits before the point)";
  std::string digits = std::string(whole) + std::string(frac);
  digits.append(static_cast<size_t>(f.decimals) - frac.size(), '0');
  int64_t v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  if (v > decimalMax(f)) return quoted(text) + " does not fit the field";
  scaled = negative ? -v : v;
  return {};
}

// The values a whole-number field holds.
void integerRange(const rt::FieldDef& f, int64_t& lo, int64_t& hi) {
  switch (f.type) {
    case FieldType::Byte: lo = 0, hi = 255; break;
    case FieldType::Short: lo = -32768, hi = 32767; break;
    case FieldType::Long: lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max(); break;
    default: hi = decimalMax(f), lo = -hi; break;   // DECIMAL(i,0)
  }
}

std::string parseIntegerField(const rt::FieldDef& f, std::string_view text, int64_t& v) {
  if (!parseInteger(text, v)) return quoted(text) + " is not a whole number";
  int64_t lo, hi;
  integerRange(f, lo, hi);
  if (v < lo || v > hi)
    return quoted(text) + " does not fit (" + std::to_string(lo) + " to " + std::to_string(hi) + ")";
  return {};
}

// Decodes UTF-8 into code page 437 bytes; empty on success. `controls`: control
// bytes (stored as themselves) are taken, else only tab is.
std::string toCp437(std::string_view text, bool controls, std::string& out) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t cp;
    int len;
    if (!controls && (c < 0x20 || c == 0x7F) && c != '\t') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", c);
      return std::string("has the control character ") + hex +
             ", which text cannot hold (tab is the only one; the glyphs \u263A \u263B \u2665 ... are "
             "written as themselves)";
    }
    // The lead byte gives the sequence length and its own payload bits, and each later byte adds
    // six more. For é, bytes C3 A9, 0x03 shifted by six plus 0x29 gives U+00E9.
    if (c < 0x80) cp = c, len = 1;
    else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, len = 2;
    else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, len = 3;
    else if ((c & 0xF8) == 0xF0) cp = c & 0x07, len = 4;
    else return "is not valid UTF-8";
    if (i + static_cast<size_t>(len) > text.size()) return "is not valid UTF-8";
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) return "is not valid UTF-8";
      cp = (cp << 6) | (cc & 0x3F);
    }
    auto b = rt::cp437::byteFor(cp);
    if (!b) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
      return "has the character \"" + std::string(text.substr(i, static_cast<size_t>(len))) +
             "\" (" + hex + "), which code page 437 does not have";
    }
    // Each character becomes exactly one byte, so the caller can compare the size of out with the
    // field size.
    out += static_cast<char>(*b);
    i += static_cast<size_t>(len);
  }
  return {};
}

// The day number of a year, month and day given as digits; 0 when that is no date
// (or one before the first day number).
int64_t dayOf(std::string_view year, std::string_view month, std::string_view day) {
  auto number = [](std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
  };
  const int y = number(year), m = number(month), d = number(day);
  if (!rt::isValidDate(y, m, d)) return 0;
  const int64_t n = rt::dayNumber(y, m, d);
  // A real calendar date before the first day number also ends as 0, so callers refuse it just as
  // they refuse 30 February.
  return n < 1 ? 0 : n;
}

bool isCompactDateShape(std::string_view t) {
  if (t.size() != 8) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string parseAs(rt::Record& rec, int field, std::string_view text, bool stored);

bool isIsoDateShape(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

}  // namespace

std::string format(const rt::Record& rec, int field) {
  const rt::FieldDef& f = rec.def().fields[static_cast<size_t>(field)];
  if (f.role == rt::FieldRole::DayNumber) {
    int64_t day = rec.getInt(field);
    if (day == 0) return {};
    // A day number that is no date (another program's) goes out as "#" and the number.
    if (day < 0 || day > rt::kLastDayNumber) return "#" + std::to_string(day);
    return rt::isoDate(day);
  }
  switch (f.type) {
    case FieldType::String:
    case FieldType::Group: {
      std::string s = rec.getString(field);
      size_t end = s.find_last_not_of(' ');
      s.resize(end == std::string::npos ? 0 : end + 1);
      // Control bytes other than tab go out as their glyphs (0x01 as ☺), which
      // import reads back as the same bytes; a CSV holds no raw control byte.
      std::string out;
      for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (((b > 0 && b < 0x20) || b == 0x7F) && b != '\t') rt::cp437::appendUtf8(out, rt::cp437::screenChar(b));
        else if (b < 0x80) out += ch;
        else rt::cp437::appendUtf8(out, rt::cp437::storageChar(b));
      }
      return out;
    }
    case FieldType::Real: {
      char buf[64];
      // Without a precision argument std::to_chars writes the shortest text that reads back as the
      // same double.
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rec.getReal(field));
      return ec == std::errc() ? std::string(buf, end) : std::string("0");
    }
    case FieldType::Decimal: return formatScaled(rec.getInt(field), f.decimals);
    default: return std::to_string(rec.getInt(field));
  }
}

std::string parse(rt::Record& rec, int field, std::string_view text) {
  return parseAs(rec, field, text, false);
}

std::string checkStored(rt::Record& rec, int field, std::string_view text) {
  if (rec.def().fields[static_cast<size_t>(field)].type == FieldType::String &&
      text.find('\0') != std::string_view::npos)
    return quoted(text) + " holds a NUL byte, where other programs read the end of the text";
  return parseAs(rec, field, text, true);
}

namespace {

// The day-number role is tested before the numeric types, since such a field may be a REAL or a
// whole-number type underneath. Every refusal returns before the set call, so the record keeps its
// old value.
std::string parseAs(rt::Record& rec, int field, std::string_view text, bool stored) {
  const rt::FieldDef& f = rec.def().fields[static_cast<size_t>(field)];
  if (f.type == FieldType::Group) return "is a group of other fields; give those instead";
  if (f.type == FieldType::String) {
    std::string bytes;
    std::string why = toCp437(text, stored, bytes);
    if (!why.empty()) return quoted(text) + " " + why;
    // The size is taken after conversion: "é" is two bytes in text but one in the field.
    if (static_cast<int>(bytes.size()) > f.size)
      return quoted(text) + " is too long (" + std::to_string(bytes.size()) +
             " characters; the field holds " + std::to_string(f.size) + ")";
    rec.setString(field, bytes);
    return {};
  }
  // Strings have already returned, so empty text here means zero for a number and no date for a
  // day number.
  if (text.empty()) {
    rec.setInt(field, 0);
    return {};
  }
  if (f.role == rt::FieldRole::DayNumber) {
    int64_t day = 0;
    // Shapes are tried from the strictest on. Eight digits are read as YYYYMMDD or refused, never
    // taken as a number, which is why a day number such as 20240101 needs the "#" form.
    if (isIsoDateShape(text)) {
      day = dayOf(text.substr(0, 4), text.substr(5, 2), text.substr(8, 2));
      if (day == 0) return quoted(text) + " is not a real date";
    } else if (isCompactDateShape(text)) {
      // YYYYMMDD, as spreadsheets write dates.
      day = dayOf(text.substr(0, 4), text.substr(4, 2), text.substr(6, 2));
      if (day == 0) return quoted(text) + " is not a real date (YYYYMMDD, from 18010101 to 99991231)";
    } else if (!text.empty() && text.front() == '#') {
      // A day number as such: "#N" is how export writes one that is no date.
      if (!parseInteger(text.substr(1), day)) return quoted(text) + " is not a day number (#N)";
    } else if (!parseInteger(text, day) || (day >= 0 && day <= rt::kLastDayNumber)) {
      // A plain number from 0 to the last day number lands here too, so "5" is refused while "-5"
      // and "#5" are taken.
      return quoted(text) + " is not a date (YYYY-MM-DD)";
    }
    // integerRange has no case for REAL, so its default branch would apply DECIMAL limits to one.
    if (f.type != FieldType::Real) {
      int64_t lo, hi;
      integerRange(f, lo, hi);
      if (day < lo || day > hi) return quoted(text) + " does not fit the field";
    }
    if (f.type == FieldType::Real) rec.setReal(field, static_cast<double>(day));
    else rec.setInt(field, day);
    return {};
  }
  if (f.type == FieldType::Real) {
    std::string_view t = text;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // std::from_chars also accepts "inf" and "nan", so the finite test is what keeps them out of
    // the record.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
      return quoted(text) + " is not a number";
    rec.setReal(field, v);
    return {};
  }
  int64_t v = 0;
  std::string why = f.type == FieldType::Decimal && f.decimals > 0 ? parseDecimal(f, text, v)
                                                                    : parseIntegerField(f, text, v);
  // The integer parser stops at the point in "12.00" and refuses it; parseDecimal then drops the
  // surplus zeros and gives 12. With "12.50" both refuse, and the first message is the one
  // returned.
  if (f.type == FieldType::Decimal && f.decimals == 0 && !why.empty()) {
    // A DECIMAL(i,0) also takes "12.00": decimals that are all zero.
    std::string again = parseDecimal(f, text, v);
    if (again.empty()) why.clear();
  }
  if (!why.empty()) return why;
  rec.setInt(field, v);
  return {};
}

}  // namespace
}  // namespace fieldtext
