// Pictures: how a value looks on screen and in reports, and how typed text is
// read back into a value. A picture is written as a short notation string, so a
// field table can say `"@n$,10.2"` next to the field it shows.
//
// Notation (letters after "@" in either case):
//   @sW          text, W characters: cut or blank-padded to W.
//   @n<flags>W   a number right-aligned in W columns, no decimals;
//   @n<flags>W.D the same with D decimals (W counts every character shown).
//                flags, in any order:  $  dollar sign before the digits
//                                      ,  thousands commas
//                                      -  signed: room for a leading minus
//                                      0  leading zeros fill the width
//                                      b  zero shows as blanks
//   @n<flags>W-  (or W.D-) signed, the minus sign after the digits in the
//                last column, which stays blank when the value is not negative
//                (the "-" flag as well is malformed).
//                examples: "@n9" invoice number, "@n6.4" tax rate 0.0825,
//                "@n$,10.2" $12,345.67, "@n$,-11.2" -$12,345.67, "@n03" 007,
//                "@n8-" units on hand "     12-".
//   @d8          date mm/dd/yy         @d10  date mm/dd/yyyy
//   @dL[W]       long date "December 22, 2026", left-aligned in W columns
//                (W defaults to 18, the longest such date).
//   @t5          time hh:mm (24-hour)  @t8   hh:mm:ss
//   @t7          12-hour clock "10:30PM": hour 1 to 12 with a leading blank
//                below 10 (" 9:05AM"), hour 0 shows 12, PM from 12:00 on.
//   @p<mask>     a digit pattern: each # is a digit, every other character is
//                shown as it stands: "@p#####-####", "@p(###) ###-####".
//
// Values: dates are day numbers (dates.h), times are hundredths of a second
// since midnight plus 1, patterns and numbers are plain numbers. Text is code
// page 437 bytes.
//
// Shown (format):
//  - Zero is "no value" for dates, times and patterns and shows as blanks (an
//    empty date, zip or phone); a number shows 0 as 0 ("0", "0.00", "$0.00")
//    unless its picture has the b flag.
//  - Numbers are rounded half away from zero to the picture's decimals, on the
//    value's shortest decimal form (1.005 shows as 1.01).
//  - A value the picture cannot show whole fills the width with '*' (a number
//    too wide; for a pattern, the digit positions: "(***) ***-****"). Nothing is
//    ever cut silently: the phone numbers are 11-digit fields shown through a
//    10-digit pattern, and a stored value with an 11th leading digit shows as
//    stars rather than as a different number. Typed text can never produce it.
//  - A negative number shows a leading minus even when the picture is unsigned
//    (or stars when there is no room); only typing refuses it (below). A
//    trailing-minus picture shows it in its last column instead.
//  - A string value is shown as it stands, cut or padded to the width:
//    STRING(picture) fields hold the text exactly as the picture displays it.
//
// Typed (parse): accepts what a user types, surrounding blanks ignored. Blank
// text is 0 (text pictures: blank text), and so is an emptied template of a
// date, time or pattern ("  /  /  ", "  :  ", "(   )    -    "). Refused
// (nullopt) when the text is not a value of the picture or the value could not
// be shown by it:
//  - numbers: an optional "$", commas in the whole part, one ".", a minus sign
//    before or after ("-12.50", "12.50-"); a minus only in a signed picture;
//    more decimals than the picture has only when the extra ones are zeros.
//  - dates: month, day, year with "/" or "-" or "." between ("12/22/26",
//    "12-22-2026", "1/5/2027", blanks around each number as a template editor
//    leaves them: "1 /5 /27"), or run together as 6 or 8 digits ("122226",
//    "12222026"); a long date "December 22, 2026" or "Dec 22 26". Any date
//    picture reads any of these forms. A real date after 1800 only. A two-digit
//    year lies in the 100 years that start 80 years before the reference year
//    (the current year unless given): in 2026, 46 to 99 are 1946 to 1999 and
//    00 to 45 are 2000 to 2045.
//  - times: "h:mm", "h:mm:ss" (0 to 23 hours, blanks around each number
//    allowed: "9 :30") or 4 digits "hhmm", each
//    optionally followed by AM or PM ("10:30PM", "10:30 pm", "9a"); with AM/PM
//    the hour is 1 to 12 and may stand alone.
//  - patterns: the text as shown, each # position a digit or a blank (blank
//    counts 0: "12345-    " is 12345-0000); or free text of digits with any of
//    the pattern's own characters and blanks between ("5551234567",
//    "555-123-4567", "12345"), whose digits fill the whole pattern or its
//    leading groups exactly (a 5-digit zip fills the first group; the rest is 0).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

class Picture {
 public:
  enum class Kind : uint8_t { Text, Number, Date, Time, Pattern };
  enum class DateStyle : uint8_t { Short, Full, Long };   // mm/dd/yy, mm/dd/yyyy, long
  enum class TimeStyle : uint8_t { HoursMinutes, HoursMinutesSeconds, Clock12 };

  // Reads a notation (above). A malformed notation gives a picture that is not
  // valid(): a programming error it shows as '?' in its width (at least 1).
  static Picture parse(std::string_view notation);
  Picture() = default;                     // "@s0": nothing
  explicit Picture(std::string_view notation) : Picture(parse(notation)) {}

  bool valid() const { return valid_; }
  Kind kind() const { return kind_; }
  bool isNumeric() const { return kind_ != Kind::Text; }  // holds a number value
  int width() const { return width_; }
  int decimals() const { return decimals_; }
  bool isSigned() const { return signed_; }
  bool trailingMinus() const { return trailingMinus_; }
  const std::string& notation() const { return notation_; }
  const std::string& mask() const { return mask_; }     // Pattern: "#####-####"
  DateStyle dateStyle() const { return dateStyle_; }
  TimeStyle timeStyle() const { return timeStyle_; }

  // The value as shown, exactly width() characters.
  std::string format(double value) const;            // any kind; Text shows the number plainly
  std::string format(std::string_view text) const;   // the text cut or padded to width()

  // Typed text read back. parseNumber: the value for numeric kinds (nullopt when
  // refused); for Text it is nullopt. parseText: for Text the text cut to
  // width() and blank-padded; for the other kinds the typed value shown again
  // through the picture (what a STRING(picture) field stores), nullopt when refused.
  // referenceYear places two-digit years (0: the current year).
  std::optional<double> parseNumber(std::string_view typed, int referenceYear = 0) const;
  std::optional<std::string> parseText(std::string_view typed, int referenceYear = 0) const;

  // Why typed text does not read back, as a sentence for the status line about
  // the field called `name` ("This field" when empty); "" when it reads back.
  // From the picture alone: "Zip Code takes 5 or 9 digits", "02/29/2021 is not a
  // date", "Credit Limit takes at most $99,999.99", "Credit Limit takes at most
  // 2 decimals", "Credit Limit cannot be negative", "1-2 is not a number".
  std::string refusal(std::string_view typed, std::string_view name = {}) const;

 private:
  std::string formatNumber(double value) const;
  std::string formatDate(int64_t day) const;
  std::string formatTime(int64_t time) const;
  std::string formatPattern(double value) const;
  std::optional<double> readNumber(std::string_view t) const;
  std::optional<double> readPattern(std::string_view t) const;

  bool valid_ = true;
  Kind kind_ = Kind::Text;
  int width_ = 0;
  int decimals_ = 0;
  bool dollar_ = false, commas_ = false, signed_ = false, zeroFill_ = false, blankZero_ = false;
  bool trailingMinus_ = false;
  DateStyle dateStyle_ = DateStyle::Short;
  TimeStyle timeStyle_ = TimeStyle::HoursMinutes;
  std::string mask_;
  std::string notation_;
};

// Free forms for the expression functions and for callers holding a notation.
inline std::string formatPicture(double value, std::string_view notation) {
  return Picture::parse(notation).format(value);
}

// Shared readers, also used by the expression functions and the data tool.
// A date as typed (any form above); blank gives 0; nullopt when not a real date.
std::optional<int64_t> readTypedDate(std::string_view typed, int referenceYear = 0);
// A time as typed, as a time value (hundredths + 1); blank gives 0; nullopt when not a time.
std::optional<int64_t> readTypedTime(std::string_view typed);
// "December" for 12; "" outside 1..12.
const char* monthName(int month);

}  // namespace rt
