/*
 * Turns numbers, dates, times and text into fixed-width strings and reads typed text back, both
 * ruled by a short notation such as "@N$,-12.2". Picture::parse decodes the notation once into a
 * kind, a width and flags, and the other methods switch on that kind. Output goes through format
 * to one layout helper per kind, while input goes through parseNumber to the matching reader.
 * Readers lean on the layout code: a typed number or date is refused when laying it out gives
 * asterisks, so a change to formatNumber or formatDate also changes what is accepted. Dates and
 * times travel as whole numbers in which 0 means no value and is shown as blanks.
 */
#include "runtime/picture.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/dates.h"

namespace rt {
namespace {

// Also the largest time value, 8,640,000, because times count from 1 rather than 0.
constexpr int64_t kHundredthsPerDay = 24LL * 3600 * 100;
constexpr int kLongDateWidth = 18;   // "September 30, 2026"
constexpr int kMaxWidth = 255;
constexpr int kMaxPatternDigits = 15;  // exact in a double

const std::array<const char*, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

std::string_view trim(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string padRight(std::string s, int width) {
  if (static_cast<int>(s.size()) > width) s.resize(width);
  s.append(width - s.size(), ' ');
  return s;
}

// Parses an unsigned decimal run; false when empty, not all digits or too long.
bool readInt(std::string_view t, int& out) {
  // Nine digits is the longest run that fits a 32-bit int whatever the digits are.
  if (t.empty() || t.size() > 9) return false;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && p == t.data() + t.size();
}

// The shortest decimal form of |v| ("1.005", "12", "0.1") split at the point.
struct Decimal {
  std::string whole, fraction;
};

Decimal shortestDecimal(double v) {
  // Fixed notation needs up to 309 digits for the largest double and well over 300 characters for
  // the tiniest, so 400 holds both.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
  std::string s = ec == std::errc() ? std::string(buf, end) : std::string("0");
  auto dot = s.find('.');
  if (dot == std::string::npos) return {s, ""};
  return {s.substr(0, dot), s.substr(dot + 1)};
}

// Rounds half away from zero to `decimals` digits, on the decimal digits.
Decimal roundDecimal(Decimal d, int decimals) {
  // Only the first dropped digit decides. Working on the shortest decimal text makes 1.005 round
  // to 1.01 at two decimals, although the double itself lies slightly below 1.005.
  bool up = static_cast<int>(d.fraction.size()) > decimals && d.fraction[decimals] >= '5';
  d.fraction.resize(decimals, '0');
  if (up) {
    // Whole and fraction are joined so that a carry can run across the point: 9.995 at two
    // decimals becomes "999", then "000", gains a leading 1 and splits again into "10" and "00".
    std::string digits = d.whole + d.fraction;
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) ++digits[i];
    else digits.insert(digits.begin(), '1');
    d.whole = digits.substr(0, digits.size() - decimals);
    d.fraction = digits.substr(digits.size() - decimals);
  }
  // Leading zeros are dropped but one digit is kept, so whole is never empty. formatNumber relies
  // on that when it counts commas.
  auto nz = d.whole.find_first_not_of('0');
  d.whole = nz == std::string::npos ? "0" : d.whole.substr(nz);
  return d;
}

// The usual case without the digit string: a value that is a whole number of
// the picture's smallest unit (cents for 2 decimals), in a range where no other
// number of that many decimals is the same double. Its shortest decimal form is
// then that number itself, and rounding leaves it as it is. nullopt otherwise.
std::optional<Decimal> exactDecimal(double v, int decimals) {
  static constexpr double kPow[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  // Guards the index into kPow. Larger decimal counts take the slower digit-string route.
  if (decimals < 0 || decimals > 9) return std::nullopt;
  const double units = std::nearbyint(std::fabs(v) * kPow[decimals]);
  // The comparison is negated so that NaN is turned down along with values that are too large.
  // Dividing back proves the match: 12.34 gives 1234 units and 1234 / 100 is 12.34 again, while
  // 1.005 gives 100 units, which divide back to 1.00, so it is left to roundDecimal.
  if (!(units < 0x1p50) || units / kPow[decimals] != std::fabs(v)) return std::nullopt;
  const auto n = static_cast<uint64_t>(units);
  const uint64_t scale = static_cast<uint64_t>(kPow[decimals]);
  Decimal d{std::to_string(n / scale), std::string(static_cast<size_t>(decimals), '0')};
  uint64_t f = n % scale;
  // Fills from the last decimal backwards, which keeps inner zeros: 5 units at two decimals become
  // "05".
  for (int i = decimals - 1; i >= 0; --i, f /= 10) d.fraction[static_cast<size_t>(i)] = static_cast<char>('0' + f % 10);
  return d;
}

bool allZero(const Decimal& d) {
  return d.whole.find_first_not_of('0') == std::string::npos &&
         d.fraction.find_first_not_of('0') == std::string::npos;
}

// Places a two-digit year in the hundred years that start 80 before the reference. For 2026 the
// window is 1946 to 2045, so 46 gives 1946, and 45 first gives 1945, falls below the start and
// moves to 2045.
int expandYear(int twoDigits, int referenceYear) {
  int start = referenceYear - 80;
  int y = start - start % 100 + twoDigits;
  return y < start ? y + 100 : y;
}

int currentYear() { return civilDate(today()).year; }

// Shared last step of the numeric and the long date readers. The length of the year text decides
// its meaning: two characters go through expandYear, four are taken as they stand, other lengths
// are refused. A referenceYear of 0 stands for the current year.
std::optional<int64_t> dateFrom(int m, int d, std::string_view yearText, int referenceYear) {
  int y;
  if (!readInt(yearText, y)) return std::nullopt;
  if (yearText.size() == 2) y = expandYear(y, referenceYear ? referenceYear : currentYear());
  else if (yearText.size() != 4) return std::nullopt;
  // The calendar check has to come before dayNumber, so that a date such as February 30 is refused
  // instead of being converted.
  if (y < 1801 || !isValidDate(y, m, d)) return std::nullopt;
  return dayNumber(y, m, d);
}

// Matches a month by prefix, ignoring case, and returns 1 to 12, or 0 for no match. Three letters
// are the minimum because two are ambiguous ("Ju", "Ma"), while three already tell all twelve
// names apart.
int monthFromName(std::string_view word) {
  if (word.size() < 3) return 0;
  for (int i = 0; i < 12; ++i) {
    std::string_view name = kMonths[i];
    if (word.size() > name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < word.size() && same; ++k) same = upper(word[k]) == upper(name[k]);
    if (same) return i + 1;
  }
  return 0;
}

// "December 22, 2026", "Dec 22 26".
std::optional<int64_t> readLongDate(std::string_view t, int referenceYear) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < t.size()) {
    if (t[i] == ' ' || t[i] == ',') { ++i; continue; }
    size_t j = i;
    // A word also ends where letters meet digits, so "Dec22,2026" splits into "Dec", "22" and
    // "2026" without blanks.
    bool alpha = isAlpha(t[i]);
    while (j < t.size() && t[j] != ' ' && t[j] != ',' && (isAlpha(t[j]) == alpha)) ++j;
    words.push_back(t.substr(i, j - i));
    i = j;
  }
  // The order is fixed as month, day, year. "22 Dec 2026" fails because its first word is no month
  // name.
  if (words.size() != 3) return std::nullopt;
  int m = monthFromName(words[0]);
  int d;
  if (m == 0 || words[1].size() > 2 || !readInt(words[1], d)) return std::nullopt;
  return dateFrom(m, d, words[2], referenceYear);
}

}  // namespace

const char* monthName(int month) {
  return month >= 1 && month <= 12 ? kMonths[month - 1] : "";
}

// Returns a day number, 0 for a blank field, or nullopt for text that is no date. Callers must
// keep 0 and nullopt apart: the first is accepted as "no date", the second is refused.
std::optional<int64_t> readTypedDate(std::string_view typed, int referenceYear) {
  std::string_view t = trim(typed);
  // Blank, or only the separators of an emptied "  /  /    " field: no date.
  if (t.find_first_not_of(" /-.") == std::string_view::npos) return 0;
  for (char c : t)
    if (isAlpha(c)) return readLongDate(t, referenceYear);
  if (t.find_first_not_of("0123456789") == std::string_view::npos) {
    // Without separators the month and day take two digits each and the rest is the year: "122226"
    // is 12, 22, 26. An odd length such as "12226" would be ambiguous, so it is refused.
    if (t.size() != 6 && t.size() != 8) return std::nullopt;
    int m, d;
    // The results can go unchecked because the text is known to hold nothing but digits here.
    readInt(t.substr(0, 2), m);
    readInt(t.substr(2, 2), d);
    return dateFrom(m, d, t.substr(4), referenceYear);
  }
  std::array<std::string_view, 3> part;
  size_t start = 0;
  for (int k = 0; k < 3; ++k) {
    // The third part takes all that remains, so a surplus separator ends up in the year text and
    // makes dateFrom refuse it, as in "1/2/3/4".
    size_t sep = k < 2 ? t.find_first_of("/-.", start) : t.size();
    if (sep == std::string_view::npos) return std::nullopt;
    part[k] = trim(t.substr(start, sep - start));  // a template leaves "1 /5 /27"
    start = sep + 1;
  }
  int m, d;
  if (part[0].size() > 2 || part[1].size() > 2 || !readInt(part[0], m) || !readInt(part[1], d))
    return std::nullopt;
  return dateFrom(m, d, part[2], referenceYear);
}

// Returns hundredths of a second since midnight plus 1, 0 for a blank field, or nullopt. The added
// 1 keeps midnight, stored as 1, distinct from no time at all.
std::optional<int64_t> readTypedTime(std::string_view typed) {
  std::string_view t = trim(typed);
  if (t.find_first_not_of(" :") == std::string_view::npos) return 0;  // blank, or "  :  "
  int half = 0;  // 0 none, 1 AM, 2 PM
  std::string_view core = t;
  // The M is optional, so "9:30P" and "9:30PM" read alike. The blank check above guarantees that
  // back() has a character to look at, but core may be empty after this line.
  if (upper(core.back()) == 'M') core.remove_suffix(1);
  if (!core.empty() && (upper(core.back()) == 'A' || upper(core.back()) == 'P')) {
    half = upper(core.back()) == 'A' ? 1 : 2;
    t = trim(core.substr(0, core.size() - 1));
  } else if (core.size() != t.size()) {
    return std::nullopt;  // an M without A or P
  }
  int h = 0, m = 0, s = 0;
  auto c1 = t.find(':');
  if (c1 == std::string_view::npos) {
    // Four characters without a colon are hhmm, as in "0930". A bare hour such as "9P" is taken
    // only with an AM or PM mark.
    if (t.size() == 4) {
      if (!readInt(t.substr(0, 2), h) || !readInt(t.substr(2), m)) return std::nullopt;
    } else if (half != 0 && t.size() <= 2) {
      if (!readInt(t, h)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  } else {
    std::string_view hours = trim(t.substr(0, c1)), rest = t.substr(c1 + 1);
    std::string_view minutes = trim(rest), seconds;
    auto c2 = rest.find(':');
    if (c2 != std::string_view::npos) {
      minutes = trim(rest.substr(0, c2));
      seconds = trim(rest.substr(c2 + 1));
      if (seconds.size() != 2 || !readInt(seconds, s)) return std::nullopt;
    }
    if (hours.empty() || hours.size() > 2 || minutes.size() != 2 || !readInt(hours, h) ||
        !readInt(minutes, m))
      return std::nullopt;
  }
  if (m > 59 || s > 59) return std::nullopt;
  if (half != 0) {
    if (h < 1 || h > 12) return std::nullopt;
    // The remainder turns 12 into 0 before the afternoon is added: 12 AM is hour 0, 12 PM is 12
    // and 9 PM is 21.
    h = h % 12 + (half == 2 ? 12 : 0);
  } else if (h > 23) {
    return std::nullopt;
  }
  // 9:30 AM is 34,200 seconds and so 3,420,001. The long long factor keeps the product out of int
  // arithmetic.
  return (h * 3600LL + m * 60 + s) * 100 + 1;
}

// Does not throw on bad notation: it returns a picture marked invalid that still has a usable
// width, from which format builds question marks. The width follows the length of the notation,
// held between 1 and 255.
Picture Picture::parse(std::string_view notation) {
  Picture p;
  p.notation_ = std::string(notation);
  auto bad = [&] {
    Picture b;
    b.notation_ = std::string(notation);
    b.valid_ = false;
    b.width_ = std::max<int>(1, std::min<int>(kMaxWidth, notation.size()));
    return b;
  };
  if (notation.size() < 2 || notation[0] != '@') return bad();
  std::string_view rest = notation.substr(2);
  auto widthOf = [&](std::string_view w, int& out) {
    // A leading zero is refused, as is a width above kMaxWidth, so an accepted width is at least
    // 1.
    return !w.empty() && w[0] != '0' && readInt(w, out) && out <= kMaxWidth;
  };
  switch (upper(notation[1])) {
    case 'S':
      p.kind_ = Kind::Text;
      // "@S0" is accepted without assigning a width, which leaves width_ at its initial value.
      if (!(rest == "0" || widthOf(rest, p.width_))) return bad();
      return p;
    case 'N': {
      p.kind_ = Kind::Number;
      // Flags may come in any order and end at the first other character. In "@N$,-12.2" the loop
      // takes the dollar, comma and minus and leaves "12.2" for the width and decimals. A leading
      // 0 is therefore the zero-fill flag and not part of the width: "@N08" is eight columns
      // filled with zeros.
      size_t i = 0;
      for (; i < rest.size(); ++i) {
        char c = upper(rest[i]);
        if (c == '$') p.dollar_ = true;
        else if (c == ',') p.commas_ = true;
        else if (c == '-') p.signed_ = true;
        else if (c == '0') p.zeroFill_ = true;
        else if (c == 'B') p.blankZero_ = true;
        else break;
      }
      std::string_view w = rest.substr(i);
      if (!w.empty() && w.back() == '-') {
        // The sign goes either in front or in a column at the end, and asking for both is an
        // error.
        if (p.signed_) return bad();
        p.signed_ = p.trailingMinus_ = true;
        w.remove_suffix(1);
      }
      auto dot = w.find('.');
      if (dot != std::string_view::npos) {
        if (!readInt(w.substr(dot + 1), p.decimals_) || w.size() - dot - 1 > 2) return bad();
        w = w.substr(0, dot);
      }
      if (!widthOf(w, p.width_)) return bad();
      if (p.decimals_ > 0 && p.decimals_ + 2 > p.width_) return bad();  // room for "0." and the decimals
      return p;
    }
    case 'D':
      p.kind_ = Kind::Date;
      if (rest == "8") { p.dateStyle_ = DateStyle::Short; p.width_ = 8; return p; }
      if (rest == "10") { p.dateStyle_ = DateStyle::Full; p.width_ = 10; return p; }
      if (!rest.empty() && upper(rest[0]) == 'L') {
        p.dateStyle_ = DateStyle::Long;
        p.width_ = kLongDateWidth;
        // A long date may be given more room than it needs but not less than the longest month
        // requires.
        if (rest.size() > 1 && (!widthOf(rest.substr(1), p.width_) || p.width_ < kLongDateWidth))
          return bad();
        return p;
      }
      return bad();
    case 'T':
      p.kind_ = Kind::Time;
      if (rest == "5") p.timeStyle_ = TimeStyle::HoursMinutes;
      else if (rest == "8") p.timeStyle_ = TimeStyle::HoursMinutesSeconds;
      else if (rest == "7") p.timeStyle_ = TimeStyle::Clock12;
      else return bad();
      p.width_ = rest[0] - '0';
      return p;
    case 'P': {
      p.kind_ = Kind::Pattern;
      int digits = 0;
      for (char c : rest) digits += c == '#';
      // The digit limit lets readPattern return a double that holds the typed digits exactly.
      if (digits == 0 || digits > kMaxPatternDigits || rest.size() > kMaxWidth) return bad();
      p.mask_ = std::string(rest);
      p.width_ = static_cast<int>(rest.size());
      return p;
    }
    default:
      return bad();
  }
}

std::string Picture::format(double value) const {
  if (!valid_) return std::string(width_, '?');
  switch (kind_) {
    case Kind::Number: return formatNumber(value);
    case Kind::Pattern: return formatPattern(value);
    case Kind::Date:
    case Kind::Time: {
      // The range test must come before llround, whose result is unspecified when the value
      // doesn't fit. Such values are shown as asterisks.
      if (!std::isfinite(value) || std::fabs(value) > 1e15) return std::string(width_, '*');
      auto n = static_cast<int64_t>(std::llround(value));
      return kind_ == Kind::Date ? formatDate(n) : formatTime(n);
    }
    case Kind::Text: {
      if (!std::isfinite(value)) return std::string(width_, '*');
      char buf[64];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
      std::string s(buf, ec == std::errc() ? end : buf);
      // A number that is too long becomes asterisks, since cutting it like text would show a
      // different number.
      if (static_cast<int>(s.size()) > width_) return std::string(width_, '*');
      return padRight(s, width_);
    }
  }
  return std::string(width_, '?');
}

// Text is cut or padded to the width whatever the kind, without being read as a number or date.
std::string Picture::format(std::string_view text) const {
  if (!valid_) return std::string(width_, '?');
  return padRight(std::string(text), width_);
}

std::string Picture::formatNumber(double value) const {
  if (!std::isfinite(value)) return std::string(width_, '*');
  std::optional<Decimal> exact = exactDecimal(value, decimals_);
  Decimal d = exact ? std::move(*exact) : roundDecimal(shortestDecimal(value), decimals_);
  bool zero = allZero(d);
  if (zero && blankZero_) return std::string(width_, ' ');
  // The sign is judged after rounding, so -0.004 at two decimals shows 0.00 without a minus.
  bool negative = value < 0 && !zero;
  // Blanks (or zeros after the sign and dollar), sign, dollar, the digits with
  // their commas, the decimals, the trailing sign column: laid out in one string.
  const bool minusFirst = negative && !trailingMinus_;
  // Seven whole digits need (7 - 1) / 3 = 2 commas, three need none. This count must agree with
  // the loop that inserts them, or the result would miss the width.
  const size_t whole = d.whole.size(), commas = commas_ ? (whole - 1) / 3 : 0;
  const size_t body = whole + commas + (decimals_ > 0 ? 1 + d.fraction.size() : 0);
  // The trailing sign column is counted for positive numbers too, where it holds a blank, so that
  // digits line up between rows. With "@N$,-12.2", -1234.5 uses 10 columns and comes out as two
  // blanks and "-$1,234.50".
  const int used = static_cast<int>((minusFirst ? 1 : 0) + (dollar_ ? 1 : 0) + body + (trailingMinus_ ? 1 : 0));
  if (used > width_) return std::string(width_, '*');
  std::string out;
  out.reserve(static_cast<size_t>(width_));
  if (!zeroFill_) out.append(static_cast<size_t>(width_ - used), ' ');
  if (minusFirst) out += '-';
  if (dollar_) out += '$';
  if (zeroFill_) out.append(static_cast<size_t>(width_ - used), '0');
  for (size_t i = 0; i < whole; ++i) {
    // A comma goes in where the digits still to come are a multiple of three: in 1234567 before
    // the 2 and before the 5.
    if (commas_ && i > 0 && (whole - i) % 3 == 0) out += ',';
    out += d.whole[i];
  }
  if (decimals_ > 0) out.append(".").append(d.fraction);
  if (trailingMinus_) out += negative ? '-' : ' ';
  return out;
}

std::string Picture::formatDate(int64_t day) const {
  if (day == 0) return std::string(width_, ' ');
  // Besides refusing impossible days, the upper bound keeps the year to four digits, which the
  // fixed buffer positions below depend on.
  if (day < 0 || day > dayNumber(9999, 12, 31)) return std::string(width_, '*');
  CivilDate c = civilDate(day);
  char buf[48];
  switch (dateStyle_) {
    case DateStyle::Short:
    case DateStyle::Full: {
      // mm/dd/yy or mm/dd/yyyy (the year is 1 to 9999 here)
      const auto two = [](char* at, int n) {
        at[0] = static_cast<char>('0' + n / 10 % 10);
        at[1] = static_cast<char>('0' + n % 10);
      };
      two(buf, c.month);
      buf[2] = '/';
      two(buf + 3, c.day);
      buf[5] = '/';
      if (dateStyle_ == DateStyle::Short) {
        two(buf + 6, c.year % 100);
        buf[8] = '\0';
      } else {
        two(buf + 6, c.year / 100);
        two(buf + 8, c.year % 100);
        buf[10] = '\0';
      }
      break;
    }
    case DateStyle::Long:
      std::snprintf(buf, sizeof buf, "%s %d, %d", monthName(c.month), c.day, c.year);
      break;
  }
  return padRight(buf, width_);
}

std::string Picture::formatTime(int64_t time) const {
  if (time == 0) return std::string(width_, ' ');
  if (time < 0 || time > kHundredthsPerDay) return std::string(width_, '*');
  // Taking off the 1 undoes the offset from readTypedTime. The last valid value, 8,640,000, gives
  // 86,399 seconds and shows as 23:59:59; hundredths are dropped, not rounded.
  int64_t seconds = (time - 1) / 100;
  int h = static_cast<int>(seconds / 3600), m = static_cast<int>(seconds / 60 % 60),
      s = static_cast<int>(seconds % 60);
  char buf[16];
  switch (timeStyle_) {
    case TimeStyle::HoursMinutes: std::snprintf(buf, sizeof buf, "%02d:%02d", h, m); break;
    case TimeStyle::HoursMinutesSeconds:
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
      break;
    case TimeStyle::Clock12:
      std::snprintf(buf, sizeof buf, "%2d:%02d%s", h % 12 == 0 ? 12 : h % 12, m, h < 12 ? "AM" : "PM");
      break;
  }
  return buf;
}

std::string Picture::formatPattern(double value) const {
  std::string out = mask_;
  // Puts digits into the mask from left to right. The string must be empty, which gives asterisks,
  // or hold exactly one digit for each '#', as k is not checked.
  auto fill = [&](const std::string& digits) {
    size_t k = 0;
    for (char& c : out)
      if (c == '#') c = digits.empty() ? '*' : digits[k++];
    return out;
  };
  if (!std::isfinite(value) || value < 0 || value >= 1e15) return fill("");
  auto n = std::llround(value);
  if (n == 0) return std::string(width_, ' ');
  std::string digits = std::to_string(n);
  size_t count = 0;
  for (char c : mask_) count += c == '#';
  if (digits.size() > count) return fill("");
  // Leading zeros restore the full count: 1234 under the mask "###-####" becomes "0001234" and
  // shows as "000-1234".
  return fill(std::string(count - digits.size(), '0') + digits);
}

std::optional<double> Picture::readNumber(std::string_view t) const {
  // Expects trimmed text, since a leading blank would be refused. An empty field counts as zero.
  if (t.empty()) return 0.0;
  bool negative = false, dollar = false;
  size_t i = 0;
  auto skipBlanks = [&] { while (i < t.size() && t[i] == ' ') ++i; };
  // Leading sign and dollar sign, in either order.
  for (int k = 0; k < 2 && i < t.size(); ++k) {
    if ((t[i] == '-' || t[i] == '+') && !negative) { negative = t[i] == '-'; ++i; skipBlanks(); }
    else if (t[i] == '$' && !dollar) { dollar = true; ++i; skipBlanks(); }
  }
  std::string whole, fraction;
  bool lastComma = false;
  for (; i < t.size() && (isDigit(t[i]) || t[i] == ','); ++i) {
    if (t[i] == ',') {
      // A comma needs a digit on both sides, but group sizes are not checked: "12,34" reads as
      // 1234.
      if (whole.empty() || lastComma) return std::nullopt;
      lastComma = true;
    } else {
      whole += t[i];
      lastComma = false;
    }
  }
  if (lastComma) return std::nullopt;
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && isDigit(t[i]); ++i) fraction += t[i];
  }
  if (whole.empty() && fraction.empty()) return std::nullopt;
  skipBlanks();
  // A minus after the digits is taken as well, as the trailing sign column shows it. With a minus
  // already read in front, it stays unread and the length test refuses the text.
  if (i < t.size() && t[i] == '-' && !negative) { negative = true; ++i; }
  if (i != t.size()) return std::nullopt;
  if (static_cast<int>(fraction.size()) > decimals_) {
    // Surplus decimals pass only if they are zeros, so input is never silently rounded: at two
    // decimals "1.500" is read and "1.505" is refused.
    if (fraction.find_first_not_of('0', decimals_) != std::string::npos) return std::nullopt;
    fraction.resize(decimals_);
  }
  std::string text = (whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction);
  double v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  if (negative && v != 0) {
    if (!signed_) return std::nullopt;
    v = -v;
  }
  // Laying the value out is the width test, which accounts for commas, dollar and sign without
  // repeating their rules here.
  if (formatNumber(v).find('*') != std::string::npos) return std::nullopt;
  return v;
}

std::optional<double> Picture::readPattern(std::string_view typed) const {
  // Digit groups of the mask: sizes of the runs of '#'.
  std::vector<int> groups;
  for (size_t i = 0; i < mask_.size(); ++i)
    if (mask_[i] == '#' && (i == 0 || mask_[i - 1] != '#')) groups.push_back(1);
    else if (mask_[i] == '#') ++groups.back();

  std::string digits;
  // The text as shown: each group all digits or all blank, filled ones first.
  bool shaped = typed.size() == mask_.size();
  for (size_t i = 0; shaped && i < mask_.size(); ++i)
    shaped = mask_[i] == '#' ? (isDigit(typed[i]) || typed[i] == ' ')
                             : (typed[i] == mask_[i] || typed[i] == ' ');
  if (shaped) {
    bool blankSeen = false;
    for (size_t i = 0; i < mask_.size();) {
      if (mask_[i] != '#') { ++i; continue; }
      size_t j = i;
      while (j < mask_.size() && mask_[j] == '#') ++j;
      std::string_view group = typed.substr(i, j - i);
      bool blank = group.find_first_not_of(' ') == std::string_view::npos;
      bool full = group.find(' ') == std::string_view::npos;
      if (!blank && !full) return std::nullopt;
      // Only trailing groups may be blank, and they read as zeros: under "###-####", "555-    "
      // gives 5550000, while a blank first group before a filled one is refused.
      if (full && blankSeen) return std::nullopt;
      blankSeen = blankSeen || blank;
      digits += full ? std::string(group) : std::string(j - i, '0');
      i = j;
    }
  } else {
    std::string_view t = trim(typed);
    if (t.empty()) return 0.0;
    for (char c : t) {
      if (isDigit(c)) digits += c;
      else if (c != ' ' && mask_.find(c) == std::string::npos) return std::nullopt;
    }
    size_t total = 0, needed = 0;
    // The digits must end exactly where a group ends. Under "###-####" the running totals are 3
    // and 7, so "555" is read as 5550000 and four digits are refused.
    for (int g : groups) {
      total += g;
      if (total == digits.size()) needed = total;
    }
    if (digits.empty() || needed == 0) return std::nullopt;
    digits.append(total - digits.size(), '0');
  }
  double v = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), v);
  return v;
}

std::string Picture::refusal(std::string_view typed, std::string_view name) const {
  // An empty result means there is nothing to complain about, including text that parseNumber
  // accepts.
  if (!valid_ || kind_ == Kind::Text || parseNumber(typed)) return {};
  const std::string subject = name.empty() ? std::string("This field") : std::string(name);
  const std::string shown(trim(typed));
  switch (kind_) {
    case Kind::Date: return shown + " is not a date";
    case Kind::Time: return shown + " is not a time";
    case Kind::Pattern: {
      // The digit counts it reads: its leading groups filled (readPattern).
      std::vector<int> counts;
      int total = 0;
      for (size_t i = 0; i < mask_.size(); ++i) {
        if (mask_[i] != '#') continue;
        ++total;
        // Records the running total at the end of each group, the same limits readPattern tests:
        // "###-####" yields "takes 3 or 7 digits".
        if (i + 1 == mask_.size() || mask_[i + 1] != '#') counts.push_back(total);
      }
      std::string list;
      for (size_t i = 0; i < counts.size(); ++i)
        list += (i == 0 ? "" : i + 1 == counts.size() ? " or " : ", ") + std::to_string(counts[i]);
      return subject + " takes " + list + (total == 1 ? " digit" : " digits");
    }
    case Kind::Number: {
      // Which rule the text breaks: read it again with room to spare, a sign
      // allowed, then with decimals to spare.
      Picture roomy = *this;
      // With width and sign relaxed, a failure points to decimals or to text that is no number.
      // Allowing nine decimals tells the two apart: "1.234" for two decimals fails the first
      // reading and passes the second.
      roomy.width_ = 60;
      roomy.signed_ = true;
      std::optional<double> v = roomy.readNumber(trim(typed));
      if (!v) {
        roomy.decimals_ = 9;
        if (roomy.readNumber(trim(typed)))
          return subject + (decimals_ == 0 ? std::string(" takes whole numbers only")
                                           : " takes at most " + std::to_string(decimals_) +
                                                 (decimals_ == 1 ? " decimal" : " decimals"));
        return shown + " is not a number";
      }
      // The text is readable once width and sign are relaxed, so if the sign is not the cause, the
      // width is.
      if (*v < 0 && !signed_) return subject + " cannot be negative";
      // The largest amount of nines (and decimals) the picture shows.
      const double sign = *v < 0 ? -1 : 1;
      std::string bound;
      // Tries 9, 99, 999 and so on, with nines as decimals, until one no longer fits. Six columns
      // with two decimals accept 999.99 but not 9999.99, so the bound is 999.99. Using
      // formatNumber takes commas, dollar and sign into account.
      for (int digits = 1; digits <= 15; ++digits) {
        const double nines = std::pow(10.0, digits) - std::pow(10.0, -decimals_);
        const std::string f = formatNumber(sign * nines);
        if (f.find('*') != std::string::npos) break;
        bound = std::string(trim(f));
      }
      // Not even one nine fits, as with -5 in a signed picture one column wide.
      if (bound.empty()) return subject + " cannot show " + shown;
      return subject + (sign < 0 ? " takes at least " : " takes at most ") + bound;
    }
    case Kind::Text: break;
  }
  return {};
}

std::optional<double> Picture::parseNumber(std::string_view typed, int referenceYear) const {
  if (!valid_) return std::nullopt;
  switch (kind_) {
    case Kind::Text: return std::nullopt;
    case Kind::Number: return readNumber(trim(typed));
    // Passed on untrimmed, unlike the number case, because readPattern compares columns with the
    // mask.
    case Kind::Pattern: return readPattern(typed);
    case Kind::Date: {
      auto d = readTypedDate(typed, referenceYear);
      // A day that formatDate would show as asterisks is refused, so an accepted date can be
      // displayed.
      if (!d || formatDate(*d).find('*') != std::string::npos) return std::nullopt;
      return static_cast<double>(*d);
    }
    case Kind::Time: {
      auto t = readTypedTime(typed);
      if (!t) return std::nullopt;
      return static_cast<double>(*t);
    }
  }
  return std::nullopt;
}

// Reads the text and lays the value out again, which gives one standard form: with "@D10" and
// reference year 2026, "1/5/27" becomes "01/05/2027". Text pictures skip the reading and are only
// cut or padded.
std::optional<std::string> Picture::parseText(std::string_view typed, int referenceYear) const {
  if (!valid_) return std::nullopt;
  if (kind_ == Kind::Text) return padRight(std::string(typed), width_);
  auto v = parseNumber(typed, referenceYear);
  if (!v) return std::nullopt;
  return format(*v);
}

}  // namespace rt
