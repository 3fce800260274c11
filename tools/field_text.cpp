#include "field_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "runtime/cp437.h"
#include "runtime/dates.h"

namespace fieldtext {
namespace {

using rt::FieldType;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string formatScaled(int64_t scaled, int decimals) {
  bool negative = scaled < 0;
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
  int digits = f.digits + f.decimals;
  return digits >= 18 ? 999'999'999'999'999'999 : pow10(digits) - 1;
}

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

std::string parseIntegerField(const rt::FieldDef& f, std::string_view text, int64_t& v) {
  if (!parseInteger(text, v)) return quoted(text) + " is not a whole number";
  int64_t lo, hi;
  switch (f.type) {
    case FieldType::Byte: lo = 0, hi = 255; break;
    case FieldType::Short: lo = -32768, hi = 32767; break;
    case FieldType::Long: lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max(); break;
    default: hi = decimalMax(f), lo = -hi; break;   // DECIMAL(i,0)
  }
  if (v < lo || v > hi)
    return quoted(text) + " does not fit (" + std::to_string(lo) + " to " + std::to_string(hi) + ")";
  return {};
}

// Decodes UTF-8 into code page 437 bytes; empty on success.
std::string toCp437(std::string_view text, std::string& out) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t cp;
    int len;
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
    out += static_cast<char>(*b);
    i += static_cast<size_t>(len);
  }
  return {};
}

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
    // A day number that is no date (another program's) goes out as the number.
    if (day < 0 || day > rt::kLastDayNumber) return std::to_string(day);
    return rt::isoDate(day);
  }
  switch (f.type) {
    case FieldType::String:
    case FieldType::Group: {
      std::string s = rec.getString(field);
      size_t end = s.find_last_not_of(' ');
      s.resize(end == std::string::npos ? 0 : end + 1);
      return rt::cp437::toStorageUtf8(s);
    }
    case FieldType::Real: {
      char buf[64];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rec.getReal(field));
      return ec == std::errc() ? std::string(buf, end) : std::string("0");
    }
    case FieldType::Decimal: return formatScaled(rec.getInt(field), f.decimals);
    default: return std::to_string(rec.getInt(field));
  }
}

std::string parse(rt::Record& rec, int field, std::string_view text) {
  const rt::FieldDef& f = rec.def().fields[static_cast<size_t>(field)];
  if (f.type == FieldType::Group) return "is a group of other fields; give those instead";
  if (f.type == FieldType::String) {
    std::string bytes;
    std::string why = toCp437(text, bytes);
    if (!why.empty()) return quoted(text) + " " + why;
    if (static_cast<int>(bytes.size()) > f.size)
      return quoted(text) + " is too long (" + std::to_string(bytes.size()) +
             " characters; the field holds " + std::to_string(f.size) + ")";
    rec.setString(field, bytes);
    return {};
  }
  if (text.empty()) {
    rec.setInt(field, 0);
    return {};
  }
  if (f.role == rt::FieldRole::DayNumber) {
    int64_t day = 0;
    if (isIsoDateShape(text)) {
      auto d = rt::parseIsoDate(std::string(text));
      if (!d) return quoted(text) + " is not a real date";
      day = *d;
    } else if (!parseInteger(text, day) || (day >= 0 && day <= rt::kLastDayNumber)) {
      return quoted(text) + " is not a date (YYYY-MM-DD)";
    }
    std::string why = f.type == FieldType::Real ? std::string() : parseIntegerField(f, std::to_string(day), day);
    if (!why.empty()) return quoted(text) + " does not fit the field";
    if (f.type == FieldType::Real) rec.setReal(field, static_cast<double>(day));
    else rec.setInt(field, day);
    return {};
  }
  if (f.type == FieldType::Real) {
    std::string_view t = text;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
      return quoted(text) + " is not a number";
    rec.setReal(field, v);
    return {};
  }
  int64_t v = 0;
  std::string why = f.type == FieldType::Decimal && f.decimals > 0 ? parseDecimal(f, text, v)
                                                                    : parseIntegerField(f, text, v);
  if (f.type == FieldType::Decimal && f.decimals == 0 && !why.empty()) {
    // A DECIMAL(i,0) also takes "12.00": decimals that are all zero.
    std::string again = parseDecimal(f, text, v);
    if (again.empty()) why.clear();
  }
  if (!why.empty()) return why;
  rec.setInt(field, v);
  return {};
}

}  // namespace fieldtext
