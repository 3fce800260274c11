/*
 * Keeps one record as a flat byte buffer and converts its fields to and from text, integers and
 * doubles as the field table directs. Decimals travel as scaled integers, so 12.34 with two
 * decimals is 1234: parseScaled and formatScaled handle the text side, packDecimal and
 * unpackDecimal the stored bytes. The setters clamp numbers to the field's range, while
 * setFromText refuses what does not fit. A record built from a source gets its table and buffer in
 * make(), and field views created before that wait in a list which make() resolves.
 */
#include "runtime/record.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace rt {
namespace {

// Ends at 10^18, the largest power of ten an int64_t holds, so indexes must stay within 0 to 18.
constexpr int64_t kPow10[19] = {1,
                                10,
                                100,
                                1000,
                                10000,
                                100000,
                                1000000,
                                10000000,
                                100000000,
                                1000000000,
                                10000000000,
                                100000000000,
                                1000000000000,
                                10000000000000,
                                100000000000000,
                                1000000000000000,
                                10000000000000000,
                                100000000000000000,
                                1000000000000000000};

int64_t saturate(int64_t v, int64_t lo, int64_t hi) { return std::clamp(v, lo, hi); }

// Builds the value from the highest byte down, whatever the host's byte order: bytes 34 12 give
// 0x1234. The result is not sign-extended; getInt casts it to the field's width for that.
uint64_t readLE(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
void writeLE(uint8_t* p, int n, uint64_t v) {
  for (int i = 0; i < n; ++i) { p[i] = static_cast<uint8_t>(v & 0xFF); v >>= 8; }
}

double readDouble(const uint8_t* p) {
  const uint64_t bits = readLE(p, 8);
  double d;
  // Copying the bits avoids reading a double through a pointer that may be unaligned.
  std::memcpy(&d, &bits, 8);
  return d;
}
void writeDouble(uint8_t* p, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  writeLE(p, 8, bits);
}

// Range of the integer fields.
int64_t intMin(const FieldDef& f) {
  switch (f.type) {
    case FieldType::Byte: return 0;
    case FieldType::Short: return std::numeric_limits<int16_t>::min();
    case FieldType::Long: return std::numeric_limits<int32_t>::min();
    case FieldType::Decimal: return -decimalLimit(f);
    // Types without an integer range of their own get the full 64 bits here, so clamping leaves
    // them alone; fieldMin and fieldMax give 0 for them instead.
    default: return std::numeric_limits<int64_t>::min();
  }
}
int64_t intMax(const FieldDef& f) {
  switch (f.type) {
    case FieldType::Byte: return 255;
    case FieldType::Short: return std::numeric_limits<int16_t>::max();
    case FieldType::Long: return std::numeric_limits<int32_t>::max();
    case FieldType::Decimal: return decimalLimit(f);
    default: return std::numeric_limits<int64_t>::max();
  }
}

int scaleOf(const FieldDef& f) { return f.type == FieldType::Decimal ? f.decimals : 0; }

// A number written in decimal, as a scaled integer: value * 10^scale. Accepts
// surrounding blanks, a sign, digits with one '.', and an exponent ("1.5e3").
// `exact` refuses text whose dropped digits are not all zero; otherwise the value
// rounds half away from zero. nullopt when it is not a number or exceeds 18 digits.
std::optional<int64_t> parseScaled(std::string_view t, int scale, bool exact) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  bool neg = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  std::string digits;
  int exp10 = 0;
  bool point = false, any = false;
  size_t i = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      any = true;
      // Leading zeros are not kept, so digits.size() counts significant digits: "0.05" leaves "5"
      // with exp10 at -2.
      if (!(digits.empty() && c == '0')) digits.push_back(c);
      if (point) --exp10;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Blank text, a lone sign and a lone point all end here.
  if (!any) return std::nullopt;
  if (i < t.size()) {
    if (t[i] != 'e' && t[i] != 'E') return std::nullopt;
    const std::string expText(t.substr(i + 1));
    char* end = nullptr;
    const long e = std::strtol(expText.c_str(), &end, 10);
    // The limit on the exponent keeps the sum in exp10 small, and the end check refuses trailing
    // characters, as in "1e5x".
    if (expText.empty() || *end != '\0' || e > 1000 || e < -1000) return std::nullopt;
    exp10 += static_cast<int>(e);
  }
  // For "1.25" at scale 1, digits is "125" and exp10 is -2, so shift is -1: the 5 is dropped, 12
  // remains and rounds up to 13.
  int shift = exp10 + scale;  // value * 10^scale = digits * 10^shift
  bool roundUp = false;
  if (shift < 0) {
    const size_t drop = std::min(digits.size(), static_cast<size_t>(-shift));
    const std::string dropped = digits.substr(digits.size() - drop);
    digits.resize(digits.size() - drop);
    // If more places go than there are digits, the value is under a tenth of a unit and must not
    // round up: "0.05" at scale 0 has shift -2 but one digit, and gives 0.
    if (static_cast<size_t>(-shift) == drop && !dropped.empty()) roundUp = dropped[0] >= '5';
    if (exact && dropped.find_first_not_of('0') != std::string::npos) return std::nullopt;
    shift = 0;
  }
  // Checked before the arithmetic, so v cannot overflow and shift stays inside kPow10.
  if (digits.size() + shift > 18) return std::nullopt;
  int64_t v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  v *= kPow10[shift];
  if (roundUp) ++v;
  // Rounding up can carry eighteen nines into a nineteenth digit.
  if (v > 999999999999999999LL) return std::nullopt;
  return neg ? -v : v;
}

std::string formatScaled(int64_t v, int scale) {
  const bool neg = v < 0;
  // Negating as unsigned also works for the lowest int64_t, which has no positive counterpart.
  uint64_t u = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  std::string digits = std::to_string(u);
  if (scale > 0) {
    // Pads so that a digit stands before the point: 5 at scale 2 becomes "005", then "0.05".
    if (digits.size() <= static_cast<size_t>(scale))
      digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - scale, 1, '.');
  }
  return neg ? "-" + digits : digits;
}

// A double rounded half away from zero to a scaled integer in [lo, hi]. The value
// is first written with 15 significant digits, so 0.285 rounds to 0.29 as written.
int64_t scaledFromDouble(double v, int scale, int64_t lo, int64_t hi) {
  if (std::isnan(v)) return 0;
  // Infinities and huge values go straight to the nearest bound.
  if (v >= 1e19 || v <= -1e19) return v > 0 ? hi : lo;
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", v);
  const std::optional<int64_t> s = parseScaled(text, scale, false);
  // The text is a well-formed number here, so a refusal means more than 18 digits, and the bound
  // on that side is used.
  if (!s) return v > 0 ? hi : lo;
  return saturate(*s, lo, hi);
}

}  // namespace

int64_t decimalLimit(const FieldDef& f) {
  // The first half-byte holds the sign, leaving 2 * size - 1 digits. A declared count that is zero
  // or larger than that gives way to the full capacity. With digits 5, decimals 2 and size 4 the
  // limit is 9999999, which is 99999.99 unscaled.
  int digits = f.digits + f.decimals;
  if (digits <= 0 || digits > 2 * f.size - 1) digits = 2 * f.size - 1;
  return kPow10[std::min(digits, 18)] - 1;
}

bool leftOutOfKey(const KeyDef& k, const Record& r) {
  // One filled field is enough to keep the record in the key.
  return k.blanksLeftOut && std::all_of(k.fields.begin(), k.fields.end(), [&](int f) { return r.isBlank(f); });
}

int64_t fieldMin(const FieldDef& f) {
  switch (f.type) {
    case FieldType::Short: return std::numeric_limits<int16_t>::min();
    case FieldType::Long: return std::numeric_limits<int32_t>::min();
    case FieldType::Decimal: return -decimalLimit(f);
    default: return 0;
  }
}

int64_t fieldMax(const FieldDef& f) {
  switch (f.type) {
    case FieldType::Byte: return 255;
    case FieldType::Short: return std::numeric_limits<int16_t>::max();
    case FieldType::Long: return std::numeric_limits<int32_t>::max();
    case FieldType::Decimal: return decimalLimit(f);
    default: return 0;
  }
}

int64_t unpackDecimal(const uint8_t* bytes, int size) {
  // D and B mean negative; any other sign value reads as positive, including the 0 that
  // packDecimal writes.
  const int sign = bytes[0] >> 4;
  int64_t v = 0;
  int counted = 0;
  for (int n = 1; n < 2 * size; ++n) {
    // Half-byte 1 is the low half of the first byte, 2 the high half of the second, and so on.
    const int nib = (n % 2) ? (bytes[n / 2] & 0x0F) : (bytes[n / 2] >> 4);
    if (v == 0 && nib == 0) continue;  // leading zeros do not count toward 18 digits
    if (++counted > 18) break;
    // A half-byte above 9 is not a decimal digit and counts as 9.
    v = v * 10 + std::min(nib, 9);
  }
  return (sign == 0xD || sign == 0xB) ? -v : v;
}

// A byte after the first holds two digits; the first holds the sign and one. Two
// digits at a time: every record read packs its decimal fields.
void packDecimal(uint8_t* bytes, int size, int64_t scaled) {
  static constexpr auto kPacked = [] {
    std::array<uint8_t, 100> t{};
    // Each entry is the packed form of its index: 42 is stored as 0x42.
    for (int d = 0; d < 100; ++d) t[static_cast<size_t>(d)] = static_cast<uint8_t>((d / 10) << 4 | d % 10);
    return t;
  }();
  const bool neg = scaled < 0;
  uint64_t u = neg ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  // Fills from the last byte back: -1234 in 3 bytes becomes D0 12 34. Digits beyond the capacity
  // would be lost, so setInt clamps before calling.
  for (int k = size - 1; k >= 1; --k) {
    bytes[k] = kPacked[u % 100];
    u /= 100;
  }
  if (size >= 1) bytes[0] = static_cast<uint8_t>((neg ? 0xD0 : 0) | u % 10);
}

Record::Record(const FileDef& def) : def_(&def), bytes_(static_cast<size_t>(def.recordSize)) {
  clear(ClearTo::Blank);
}

// Only remembers where the definition comes from; there is no buffer until make() runs.
Record::Record(FileDefSource source) : source_(source) {}

void Record::make() const {
  const FileDef& def = source_();
  bytes_.resize(static_cast<size_t>(def.recordSize));
  // Must come before clear(), which walks the field table through def_, and after the resize, so
  // that the buffer has its full length by then.
  def_ = &def;
  const_cast<Record*>(this)->clear(ClearTo::Blank);
  // Resolves the waiting views in the order they were created, since each lookup passes on the
  // position the previous one left in nextView_.
  for (const FieldView* v = firstWaiting_; v; v = v->nextWaiting_) v->find();
}

int Record::viewIndex(std::string_view name) const {
  const int i = def_->fieldIndex(name, nextView_);
  // A failed lookup leaves the position as it was.
  if (i >= 0) nextView_ = i + 1;
  return i;
}

void Record::assign(const std::vector<uint8_t>& b) {
  ready();
  // Bytes of another length are ignored without notice, so the buffer keeps the length its field
  // offsets rely on.
  if (b.size() == bytes_.size()) bytes_ = b;
}

void Record::clear(ClearTo to) {
  ready();
  const uint8_t fillByte = to == ClearTo::Blank ? ' ' : to == ClearTo::Lowest ? 0x00 : 0xFF;
  // Settles text fields and any bytes no field covers. Numeric fields are then written one by one,
  // because the fill is not their blank value: two spaces in a Short would read as 8224.
  std::fill(bytes_.begin(), bytes_.end(), fillByte);
  for (size_t i = 0; i < def_->fields.size(); ++i) {
    const FieldDef& f = def_->fields[i];
    const int idx = static_cast<int>(i);
    switch (f.type) {
      case FieldType::String:
      case FieldType::Group:
        break;  // the fill above
      case FieldType::Real:
        setReal(idx, to == ClearTo::Blank    ? 0.0
                     : to == ClearTo::Lowest ? std::numeric_limits<double>::lowest()
                                             : std::numeric_limits<double>::max());
        break;
      default:
        // The range comes from the field, so a Decimal gets its declared limit rather than the
        // largest number its bytes could hold.
        setInt(idx, to == ClearTo::Blank ? 0 : to == ClearTo::Lowest ? intMin(f) : intMax(f));
    }
  }
}

std::string Record::getString(int field) const {
  ready();
  const FieldDef& f = def_->fields[field];
  switch (f.type) {
    case FieldType::String:
    case FieldType::Group:
      // Text comes back at full width, trailing blanks included.
      return std::string(reinterpret_cast<const char*>(bytes_.data() + f.offset),
                         static_cast<size_t>(f.size));
    case FieldType::Real: {
      char text[64];
      std::snprintf(text, sizeof text, "%.15g", getReal(field));
      return text;
    }
    default:
      return formatScaled(getInt(field), scaleOf(f));
  }
}

void Record::setString(int field, std::string_view v) {
  ready();
  const FieldDef& f = def_->fields[field];
  if (f.type == FieldType::String || f.type == FieldType::Group) {
    uint8_t* p = bytes_.data() + f.offset;
    const size_t n = std::min(v.size(), static_cast<size_t>(f.size));
    std::memcpy(p, v.data(), n);
    // Blanks out the rest, so no tail of a longer earlier value remains.
    std::memset(p + n, ' ', static_cast<size_t>(f.size) - n);
    return;
  }
  if (f.type == FieldType::Real) {
    const std::string text(v);
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    // A leading number is enough here: "12abc" stores 12, and text with no number stores 0.
    setReal(field, end == text.c_str() ? 0.0 : d);
    return;
  }
  const std::optional<int64_t> s = parseScaled(v, scaleOf(f), false);
  // Stricter than Real: "12abc" stores 0, as does a number over 18 digits. Surplus decimals round,
  // so "1.005" with two decimals stores 101.
  setInt(field, s ? *s : 0);
}

// The checking counterpart of setString: when it returns false the field keeps its old value.
bool Record::setFromText(int field, std::string_view text) {
  ready();
  const FieldDef& f = def_->fields[field];
  switch (f.type) {
    case FieldType::String:
    case FieldType::Group:
      // Trailing blanks count toward the length.
      if (text.size() > static_cast<size_t>(f.size)) return false;
      setString(field, text);
      return true;
    case FieldType::Real: {
      std::string t(text);
      while (!t.empty() && t.back() == ' ') t.pop_back();
      char* end = nullptr;
      const double d = std::strtod(t.c_str(), &end);
      // Empty text needs its own test, because strtod stops at its end as if all had been read.
      // The finite test turns away "inf", "nan" and overflow.
      if (t.empty() || *end != '\0' || !std::isfinite(d)) return false;
      setReal(field, d);
      return true;
    }
    default: {
      // Surplus decimals must be zeros: with two decimals "1.250" gives 125 and "1.255" is
      // refused.
      const std::optional<int64_t> s = parseScaled(text, scaleOf(f), true);
      if (!s || *s < intMin(f) || *s > intMax(f)) return false;
      setInt(field, *s);
      return true;
    }
  }
}

// A Decimal comes back scaled, 12.34 as 1234; getReal gives the plain value.
int64_t Record::getInt(int field) const {
  ready();
  const FieldDef& f = def_->fields[field];
  const uint8_t* p = bytes_.data() + f.offset;
  switch (f.type) {
    case FieldType::Byte: return p[0];
    // The cast restores the sign: bytes FF FF read as -1.
    case FieldType::Short: return static_cast<int16_t>(readLE(p, 2));
    case FieldType::Long: return static_cast<int32_t>(readLE(p, 4));
    case FieldType::Decimal: return unpackDecimal(p, f.size);
    case FieldType::Real: {
      const double d = readDouble(p);
      if (std::isnan(d)) return 0;
      // Converting a double outside the int64_t range is undefined, so values near the ends are
      // caught first.
      if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
      if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
      // Cuts toward zero, -2.7 to -2, whereas the String case below rounds "2.5" to 3.
      return static_cast<int64_t>(d);
    }
    case FieldType::String: {
      const std::optional<int64_t> s = parseScaled(getString(field), 0, false);
      return s ? *s : 0;
    }
    case FieldType::Group: return 0;
  }
  return 0;
}

// For a Decimal, v is already scaled: 1234 in a field with two decimals means 12.34.
void Record::setInt(int field, int64_t v) {
  ready();
  const FieldDef& f = def_->fields[field];
  uint8_t* p = bytes_.data() + f.offset;
  switch (f.type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Long:
      // Writes f.size bytes while getInt reads a fixed 1, 2 or 4, so the table's size must agree
      // with the type.
      writeLE(p, f.size, static_cast<uint64_t>(saturate(v, intMin(f), intMax(f))));
      return;
    case FieldType::Decimal:
      packDecimal(p, f.size, saturate(v, intMin(f), intMax(f)));
      return;
    case FieldType::Real:
      writeDouble(p, static_cast<double>(v));
      return;
    case FieldType::String:
      setString(field, std::to_string(v));
      return;
    case FieldType::Group:
      return;
  }
}

double Record::getReal(int field) const {
  ready();
  const FieldDef& f = def_->fields[field];
  switch (f.type) {
    case FieldType::Real: return readDouble(bytes_.data() + f.offset);
    case FieldType::Decimal:
      return static_cast<double>(getInt(field)) / static_cast<double>(kPow10[f.decimals]);
    case FieldType::String: {
      const std::string t = getString(field);
      // Takes the leading number of the text, or 0 when there is none.
      return std::strtod(t.c_str(), nullptr);
    }
    default: return static_cast<double>(getInt(field));
  }
}

void Record::setReal(int field, double v) {
  ready();
  const FieldDef& f = def_->fields[field];
  switch (f.type) {
    case FieldType::Real:
      writeDouble(bytes_.data() + f.offset, v);
      return;
    case FieldType::String: {
      char text[64];
      std::snprintf(text, sizeof text, "%.15g", v);
      setString(field, text);
      return;
    }
    case FieldType::Group:
      return;
    default:
      // Scales and rounds before storing: 12.345 with two decimals is stored as 1235. NaN stores
      // 0.
      setInt(field, scaledFromDouble(v, scaleOf(f), intMin(f), intMax(f)));
  }
}

bool Record::isBlank(int field) const {
  ready();
  const FieldDef& f = def_->fields[field];
  switch (f.type) {
    case FieldType::String: {
      const uint8_t* p = bytes_.data() + f.offset;
      return std::all_of(p, p + f.size, [](uint8_t b) { return b == ' '; });
    }
    // Compared as a number, so negative zero is blank too although its bytes differ.
    case FieldType::Real: return readDouble(bytes_.data() + f.offset) == 0.0;
    case FieldType::Group:
      for (size_t i = 0; i < def_->fields.size(); ++i) {
        const FieldDef& g = def_->fields[i];
        // Members are the fields lying wholly inside the group's bytes. Nested groups are skipped
        // because their own fields are in the table and get tested directly.
        if (g.type != FieldType::Group && g.offset >= f.offset &&
            g.offset + g.size <= f.offset + f.size && !isBlank(static_cast<int>(i)))
          return false;
      }
      return true;
    default: return getInt(field) == 0;
  }
}

FieldView::FieldView(Record& r, std::string_view name) : rec_(&r), name_(name) {
  // With the definition known the name is looked up at once. Otherwise the view links itself to
  // the end of the record's waiting list by address, so it must stay in place until make() has
  // walked the list.
  if (r.def_) {
    find();
    return;
  }
  (r.lastWaiting_ ? r.lastWaiting_->nextWaiting_ : r.firstWaiting_) = this;
  r.lastWaiting_ = this;
}

void FieldView::resolve() const {
  rec_->ready();
  // ready() may already have resolved this view through the waiting list, and another search would
  // start from a moved position.
  if (index_ < 0) find();
}

void FieldView::find() const {
  index_ = rec_->viewIndex(name_);
  if (index_ < 0) {
    // A layout table and its buffer disagree: a programming error.
    std::fprintf(stderr, "zeph: file %s has no field %.*s\n", rec_->def_->name.c_str(),
                 static_cast<int>(name_.size()), name_.data());
    // Going on with a negative index would read outside the field table.
    std::abort();
  }
}

// Returns a part of the caller's text, valid only as long as that text; all blanks give an empty
// view.
std::string_view StringField::clipped(std::string_view v) {
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

// Makes a copy, so later writes to the record do not change it.
std::string StringField::clip() const { return std::string(clipped(get())); }

}  // namespace rt
