/*
 * Checks pictures, the "@..." notations that say how a value is shown and typed, in both
 * directions. Tables of cases drive two parameterized tests: one formats a number and compares the
 * exact text and width, the other parses typed text and expects either a number or a refusal.
 * Numbers, dates, times and digit patterns all travel as a double, so the tables build dates and
 * times with two small helpers. Further tests cover text pictures, the round trip from value to
 * text and back, malformed notations, and the wording given when a typed text is refused.
 */
#include "runtime/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "runtime/dates.h"

namespace {

using rt::Picture;

// Passed to the parser explicitly so that the expected centuries in the tables do not move with
// the clock.
constexpr int kYear = 2026;  // reference year for two-digit years

// Dates are day numbers in which 1 is 01/01/1801, as the tables show; 0 is left to mean no date.
double day(int y, int m, int d) { return static_cast<double>(rt::dayNumber(y, m, d)); }
// Hundredths of a second since midnight, plus 1 so that midnight is 1 and 0 can mean no time. For
// 22:30 this gives 81000 * 100 + 1 = 8100001.
double at(int h, int m, int s = 0) { return (h * 3600.0 + m * 60 + s) * 100 + 1; }

struct FormatCase {
  const char* picture;
  // One number whatever the picture's kind: an amount, a day number, a time in hundredths plus 1,
  // or the digits of a pattern read as one whole number.
  double value;
  const char* shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormatCase. Without it a failing case would be listed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.picture << " " << c.value; }

// Adds nothing to the base class; it gives TEST_P its parameter type and the tables a suite to
// attach to.
class PictureFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(PictureFormat, ShowsValueInExactWidth) {
  const FormatCase& c = GetParam();
  Picture p(c.picture);
  // Stops here on a malformed picture, which would format as question marks and hide the real
  // cause behind a text mismatch.
  ASSERT_TRUE(p.valid()) << c.picture;
  std::string shown = p.format(c.value);
  EXPECT_EQ(shown, c.shown) << c.picture << " " << c.value;
  // Compares with the width the picture reports, so a wrong width() is caught even where the text
  // agrees with the table.
  EXPECT_EQ(static_cast<int>(shown.size()), p.width()) << c.picture;
}

// The width counts every column, sign, dollar sign, commas and point included: "$12,345.67" just
// fills @n$,10.2, while 123456.78 would need 11 columns and becomes ten stars. Rounding cannot
// work on the binary value alone, because the double nearest 1.005 lies slightly below it, yet
// 1.01 is expected. A result that rounds to zero loses its minus, as -0.001 does. In a pattern the
// stars replace only the digit places, so the punctuation of an overfull telephone number still
// stands.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureFormat,
    testing::Values(
        // whole numbers and plain decimals
        FormatCase{"@n9", 123456, "   123456"}, FormatCase{"@n9", 0, "        0"},
        FormatCase{"@n3", 30, " 30"}, FormatCase{"@n3", 1000, "***"},
        FormatCase{"@n9", 12.5, "       13"}, FormatCase{"@n9", -12.5, "      -13"},
        FormatCase{"@n03", 7, "007"}, FormatCase{"@n-04", -7, "-007"},
        FormatCase{"@nb9", 0, "         "}, FormatCase{"@nb9", 4, "        4"},
        FormatCase{"@n6.4", 0.0825, "0.0825"}, FormatCase{"@n6.4", 0, "0.0000"},
        FormatCase{"@n6.4", 10, "******"},
        // rounding is on the decimal form, half away from zero
        FormatCase{"@n7.2", 1.005, "   1.01"}, FormatCase{"@n7.2", -1.005, "  -1.01"},
        FormatCase{"@n7.2", 9.995, "  10.00"}, FormatCase{"@n7.2", -0.001, "   0.00"},
        FormatCase{"@n7.2", 0.125, "   0.13"}, FormatCase{"@n7.2", -0.0, "   0.00"},
        FormatCase{"@n7.2", 0.07, "   0.07"}, FormatCase{"@n7.2", 1.1, "   1.10"},
        // whole cents up to the largest balances, and past 2^50 cents
        FormatCase{"@n$,-19.2", -99999999999.99, "-$99,999,999,999.99"},
        FormatCase{"@n$,-19.2", 12345678901.23, " $12,345,678,901.23"},
        FormatCase{"@n18.2", 11258999068426.25, " 11258999068426.25"},
        FormatCase{"@n18.2", 112589990684262.5, "112589990684262.50"},
        // money
        FormatCase{"@n$,10.2", 12345.67, "$12,345.67"}, FormatCase{"@n$,10.2", 0, "     $0.00"},
        FormatCase{"@n$,10.2", 999.5, "   $999.50"}, FormatCase{"@n$,10.2", 1000, " $1,000.00"},
        FormatCase{"@n$,10.2", 123456.78, "**********"},
        FormatCase{"@n$,-11.2", -12345.67, "-$12,345.67"},
        FormatCase{"@n$,-11.2", 12345.67, " $12,345.67"},
        FormatCase{"@n$-10.2", -1234.5, " -$1234.50"},
        // an unsigned picture still shows a negative value as negative
        FormatCase{"@n$,10.2", -5, "    -$5.00"},
        FormatCase{"@n,13", 1234567890, "1,234,567,890"}, FormatCase{"@n,12", 1234567890, "************"},
        // a trailing minus: the last column holds the sign, blank unless negative
        FormatCase{"@n8-", -12, "     12-"}, FormatCase{"@n8-", 12, "     12 "},
        FormatCase{"@n8-", 0, "      0 "}, FormatCase{"@n8-", 9999999, "9999999 "},
        FormatCase{"@n8-", -10000000, "********"}, FormatCase{"@n$,10.2-", -1234.5, "$1,234.50-"},
        FormatCase{"@n06-", -7, "00007-"}, FormatCase{"@nb8-", 0, "        "},
        // dates: 0 is no date
        FormatCase{"@d8", day(2026, 12, 22), "12/22/26"}, FormatCase{"@d8", day(2001, 1, 5), "01/05/01"},
        FormatCase{"@d10", day(2026, 12, 22), "12/22/2026"}, FormatCase{"@d10", 1, "01/01/1801"},
        FormatCase{"@d10", 0, "          "}, FormatCase{"@d8", -3, "********"},
        FormatCase{"@dL", day(2026, 12, 22), "December 22, 2026 "},
        FormatCase{"@dL21", day(2027, 5, 1), "May 1, 2027          "},
        // times: 0 is no time, 1 is midnight
        FormatCase{"@t5", at(22, 30), "22:30"}, FormatCase{"@t5", 1, "00:00"},
        FormatCase{"@t8", at(9, 5, 7), "09:05:07"}, FormatCase{"@t5", 0, "     "},
        FormatCase{"@t7", at(22, 30), "10:30PM"}, FormatCase{"@t7", at(9, 5), " 9:05AM"},
        FormatCase{"@t7", at(0, 15), "12:15AM"}, FormatCase{"@t7", at(12, 0), "12:00PM"},
        FormatCase{"@t7", at(11, 59, 59), "11:59AM"},
        // digit patterns: 0 is empty, too many digits are stars, never cut
        FormatCase{"@p#####-####", 123456789, "12345-6789"},
        FormatCase{"@p#####-####", 12340000, "01234-0000"},
        FormatCase{"@p#####-####", 0, "          "},
        FormatCase{"@p(###) ###-####", 5551234567, "(555) 123-4567"},
        FormatCase{"@p(###) ###-####", 1234567, "(000) 123-4567"},
        FormatCase{"@p(###) ###-####", 15551234567, "(***) ***-****"},
        FormatCase{"@p(###) ###-####", -5, "(***) ***-****"},
        // text pictures show a number plainly
        FormatCase{"@s6", 12.5, "12.5  "}));

// The text overload always fills the 8 columns: shorter text is padded on the right, longer text
// is cut without stars, unlike a number that does not fit.
TEST(PictureFormatText, CutsOrPadsToWidth) {
  Picture p("@s8");
  EXPECT_EQ(p.format("ACME"), "ACME    ");
  EXPECT_EQ(p.format("ACME SUPPLY"), "ACME SUP");
  EXPECT_EQ(p.format(""), "        ");
  // A STRING(picture) field holds the text as displayed and is shown as it stands.
  EXPECT_EQ(Picture("@d8").format("12/22/26"), "12/22/26");
}

struct ParseCase {
  const char* picture;
  const char* typed;
  // Zero and nullopt must be kept apart: an empty entry is accepted as 0, while a text that breaks
  // the picture's rules gives no value.
  std::optional<double> value;  // nullopt: refused
};

// The quotes make leading and trailing blanks visible, which matter in cases such as '12/22/2 '.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.picture << " '" << c.typed << "'"; }

class PictureParse : public testing::TestWithParam<ParseCase> {};

// One test body serves the four tables below; each case is either a refusal or an exact value,
// depending on whether its expected value is set.
TEST_P(PictureParse, ReadsWhatAUserTypes) {
  const ParseCase& c = GetParam();
  Picture p(c.picture);
  ASSERT_TRUE(p.valid()) << c.picture;
  auto got = p.parseNumber(c.typed, kYear);
  if (!c.value) {
    EXPECT_FALSE(got.has_value()) << c.picture << " '" << c.typed << "' gave " << got.value_or(0);
  } else {
    // Must be an ASSERT: the next line dereferences the result, which is undefined behaviour on an
    // empty optional.
    ASSERT_TRUE(got.has_value()) << c.picture << " '" << c.typed << "'";
    EXPECT_DOUBLE_EQ(*got, *c.value) << c.picture << " '" << c.typed << "'";
  }
}

// A typed number is accepted only if the picture can show it unchanged. 99999.99 fills the ten
// columns of @n$,10.2, but 100000 would show as "$100,000.00", eleven columns, and is refused.
// Extra decimals pass when they are zeros, so "1.5000" reads as 1.5, while "1.505" is refused
// instead of rounded. For @n8- the last column belongs to the sign, which leaves seven digits:
// 9999999 passes and 10000000 does not. The minus may be typed on either side.
INSTANTIATE_TEST_SUITE_P(
    Numbers, PictureParse,
    testing::Values(
        ParseCase{"@n9", "123", 123}, ParseCase{"@n9", "  123  ", 123}, ParseCase{"@n9", "", 0},
        ParseCase{"@n9", "1,234", 1234}, ParseCase{"@n9", "1,,234", std::nullopt},
        ParseCase{"@n9", ",123", std::nullopt}, ParseCase{"@n9", "12a", std::nullopt},
        ParseCase{"@n9", "1234567890", std::nullopt},  // does not fit the picture
        ParseCase{"@n9", "12.0", 12}, ParseCase{"@n9", "12.5", std::nullopt},
        ParseCase{"@n9", "-5", std::nullopt},  // unsigned picture
        ParseCase{"@n-9", "-5", -5}, ParseCase{"@n-9", "5-", -5}, ParseCase{"@n-9", "-0", 0},
        ParseCase{"@n-9", "--5", std::nullopt}, ParseCase{"@n9", ".", std::nullopt},
        ParseCase{"@n8-", "12-", -12}, ParseCase{"@n8-", "-12", -12}, ParseCase{"@n8-", "12", 12},
        ParseCase{"@n8-", "9999999", 9999999}, ParseCase{"@n8-", "10000000", std::nullopt},
        ParseCase{"@n9", "-", std::nullopt}, ParseCase{"@n9", "$", std::nullopt},
        ParseCase{"@n$,10.2", "$1,234.56", 1234.56}, ParseCase{"@n$,10.2", "1234.56", 1234.56},
        ParseCase{"@n$,10.2", "$ 12", 12}, ParseCase{"@n$,10.2", ".5", 0.5},
        ParseCase{"@n$,10.2", "12.", 12}, ParseCase{"@n$,10.2", "1.5000", 1.5},
        ParseCase{"@n$,10.2", "1.505", std::nullopt}, ParseCase{"@n$,10.2", "99999.99", 99999.99},
        ParseCase{"@n$,10.2", "100000", std::nullopt}, ParseCase{"@n$,10.2", "$$5", std::nullopt},
        ParseCase{"@n$,10.2", "1.2.3", std::nullopt},
        ParseCase{"@n$,-11.2", "-$1,234.56", -1234.56}, ParseCase{"@n$,-11.2", "$-12", -12},
        ParseCase{"@n6.4", "0.0825", 0.0825}, ParseCase{"@n6.4", ".07", 0.07},
        ParseCase{"@n6.4", "10", std::nullopt}));

// Without separators the digit count decides: six are month, day and two-digit year, eight have
// the full year, and four are refused. Blanks left over from an edit mask are tolerated, as in "1
// /5 /27", but a half-typed year, "12/22/2 ", is refused instead of being read as a year 2. Names
// of months work in numeric date pictures too; "dec" and "Sept" are enough, "De" is not.
// 12/31/1800 is refused because it falls on the day before day number 1.
INSTANTIATE_TEST_SUITE_P(
    Dates, PictureParse,
    testing::Values(
        ParseCase{"@d8", "12/22/26", day(2026, 12, 22)}, ParseCase{"@d10", "12/22/2026", day(2026, 12, 22)},
        ParseCase{"@d10", "12-22-2026", day(2026, 12, 22)}, ParseCase{"@d10", "1/5/27", day(2027, 1, 5)},
        ParseCase{"@d10", "122226", day(2026, 12, 22)}, ParseCase{"@d10", "12222026", day(2026, 12, 22)},
        ParseCase{"@d10", "  /  /    ", 0}, ParseCase{"@d8", "1 /5 /27", day(2027, 1, 5)},
        ParseCase{"@d8", "12/22/2 ", std::nullopt}, ParseCase{"@d8", "  /22/26", std::nullopt}, ParseCase{"@d10", "", 0}, ParseCase{"@d10", "1//2026", std::nullopt},
        // century window for 2026: 46..99 -> 1900s, 00..45 -> 2000s
        ParseCase{"@d10", "01/01/45", day(2045, 1, 1)}, ParseCase{"@d10", "01/01/46", day(1946, 1, 1)},
        ParseCase{"@d10", "01/01/00", day(2000, 1, 1)},
        ParseCase{"@d10", "02/29/2024", day(2024, 2, 29)}, ParseCase{"@d10", "02/29/2026", std::nullopt},
        ParseCase{"@d10", "13/01/2026", std::nullopt}, ParseCase{"@d10", "00/10/2026", std::nullopt},
        ParseCase{"@d10", "12/32/2026", std::nullopt}, ParseCase{"@d10", "12/22/202", std::nullopt},
        ParseCase{"@d10", "12/22", std::nullopt}, ParseCase{"@d10", "1222", std::nullopt},
        ParseCase{"@d10", "12/22/2026/1", std::nullopt}, ParseCase{"@d10", "ab/cd/efgh", std::nullopt},
        ParseCase{"@d10", "12/31/1800", std::nullopt}, ParseCase{"@d10", "01/01/1801", 1},
        ParseCase{"@dL", "December 22, 2026", day(2026, 12, 22)},
        ParseCase{"@d8", "dec 22 26", day(2026, 12, 22)}, ParseCase{"@dL", "Sept 3, 2026", day(2026, 9, 3)},
        ParseCase{"@dL", "Smarch 3, 2026", std::nullopt}, ParseCase{"@dL", "De 3, 2026", std::nullopt}));

// Empty text and a blank mask give 0, no time, whereas "0:00" gives 1, midnight. Hours may have
// one digit but minutes need two, so "9 :30" is read and "10:3 " is refused. The 12-hour picture
// insists on AM or PM and on hours from 1 to 12: "9p" is 21:00, a bare "9" is refused, and so are
// "0:30AM" and "13:00PM".
INSTANTIATE_TEST_SUITE_P(
    Times, PictureParse,
    testing::Values(
        ParseCase{"@t5", "22:30", at(22, 30)}, ParseCase{"@t5", "9 :30", at(9, 30)},
        ParseCase{"@t5", "  :  ", 0}, ParseCase{"@t5", "10:3 ", std::nullopt}, ParseCase{"@t5", "0:00", 1}, ParseCase{"@t5", "", 0},
        ParseCase{"@t8", "09:05:07", at(9, 5, 7)}, ParseCase{"@t5", "2230", at(22, 30)},
        ParseCase{"@t7", "10:30PM", at(22, 30)}, ParseCase{"@t7", "10:30 am", at(10, 30)},
        ParseCase{"@t7", "12:15AM", at(0, 15)}, ParseCase{"@t7", "12:00PM", at(12, 0)},
        ParseCase{"@t7", "9p", at(21, 0)}, ParseCase{"@t7", "9", std::nullopt},
        ParseCase{"@t5", "24:00", std::nullopt}, ParseCase{"@t5", "12:60", std::nullopt},
        ParseCase{"@t7", "13:00PM", std::nullopt}, ParseCase{"@t7", "0:30AM", std::nullopt},
        ParseCase{"@t5", "12:5", std::nullopt}, ParseCase{"@t5", "10:30M", std::nullopt},
        ParseCase{"@t5", "ten", std::nullopt}));

// Digits count by their place in the pattern, so a zip code typed with its first group only is
// filled out with zeros: "12345" becomes 12345 * 10000 = 123450000. Leading zeros vanish in the
// number, "01234-5678" being 12345678, and formatting puts them back. Groups must be complete and
// typed from the left.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PictureParse,
    testing::Values(
        ParseCase{"@p#####-####", "12345-6789", 123456789}, ParseCase{"@p#####-####", "123456789", 123456789},
        ParseCase{"@p#####-####", "12345", 123450000}, ParseCase{"@p#####-####", "12345-    ", 123450000},
        ParseCase{"@p#####-####", "01234-5678", 12345678}, ParseCase{"@p#####-####", "", 0},
        ParseCase{"@p#####-####", "          ", 0}, ParseCase{"@p#####-####", "1234", std::nullopt},
        ParseCase{"@p#####-####", "123456", std::nullopt}, ParseCase{"@p#####-####", "1234567890", std::nullopt},
        ParseCase{"@p#####-####", "123 5-6789", std::nullopt},  // a half-typed group
        ParseCase{"@p#####-####", "     -6789", std::nullopt},  // first group missing
        ParseCase{"@p#####-####", "12345/6789", std::nullopt},
        ParseCase{"@p(###) ###-####", "(555) 123-4567", 5551234567},
        ParseCase{"@p(###) ###-####", "5551234567", 5551234567},
        ParseCase{"@p(###) ###-####", "555-123-4567", 5551234567},
        ParseCase{"@p(###) ###-####", " 555 123 4567 ", 5551234567},
        ParseCase{"@p(###) ###-####", "15551234567", std::nullopt},  // one digit too many
        ParseCase{"@p(###) ###-####", "555.123.4567", std::nullopt},
        ParseCase{"@p(###) ###-####", "555-CALL-NOW", std::nullopt}));

TEST(PictureParseText, TextAndStoredPictureText) {
  EXPECT_EQ(Picture("@s8").parseText("ACME SUPPLY"), "ACME SUP");
  EXPECT_EQ(Picture("@s8").parseText(" AB"), " AB     ");  // justification is the field's option
  // A text picture has no numeric reading, even for text made up of digits.
  EXPECT_FALSE(Picture("@s8").parseNumber("12").has_value());
  // A STRING(picture) field stores the typed value as the picture shows it.
  EXPECT_EQ(Picture("@d8").parseText("1/5/2027", kYear), "01/05/27");
  // An empty entry is eight blanks, a valid stored text; the impossible date in the next check
  // yields no text at all.
  EXPECT_EQ(Picture("@d8").parseText("", kYear), "        ");
  EXPECT_FALSE(Picture("@d8").parseText("2/30/27", kYear).has_value());
  // The separators come from the picture, so digits typed without any are stored with them.
  EXPECT_EQ(Picture("@p### ###-####").parseText("5551234567"), "555 123-4567");
}

// Each value is one its picture can show without loss. A time with seconds would not come back
// through @t5, and 1999 survives the two-digit year of @d8 only because 99 falls in the 1900s for
// the reference year 2026.
TEST(PictureParse, FormatThenParseGivesTheValueBack) {
  struct { const char* picture; double value; } cases[] = {
      {"@n$,10.2", 12345.67}, {"@n$,-11.2", -0.01}, {"@n6.4", 0.0825}, {"@n9", 987654321},
      {"@d8", day(1999, 12, 31)}, {"@d10", day(2026, 2, 28)}, {"@dL21", day(2026, 9, 30)},
      {"@t5", at(23, 59)}, {"@t8", at(7, 0, 1)}, {"@t7", at(0, 0)}, {"@t7", at(13, 7)},
      {"@p#####-####", 10001}, {"@p(###) ###-####", 2125550100}, {"@n8-", -42},
  };
  for (auto& c : cases) {
    Picture p(c.picture);
    auto back = p.parseNumber(p.format(c.value), kYear);
    // The formatted text is part of the message, since a failure may lie in either direction.
    ASSERT_TRUE(back.has_value()) << c.picture << " '" << p.format(c.value) << "'";
    EXPECT_DOUBLE_EQ(*back, c.value) << c.picture;
  }
}

TEST(PictureNotation, MalformedIsVisibleNotSilent) {
  // The list mixes missing parts, unknown letters, bad sizes and leftovers after a complete
  // picture. @n3.3 and @n2.1 leave no room for a digit and the point in front of the decimals;
  // @n-8- asks for the sign on both sides.
  for (const char* bad : {"", "@", "@x5", "@s", "@n", "@n0", "@n3.3", "@n2.1", "@d9", "@dL10",
                          "@t6", "@p", "@p---", "s8", "@s8x", "@n10.2x", "@n-8-", "@n8--"}) {
    Picture p(bad);
    EXPECT_FALSE(p.valid()) << "'" << bad << "'";
    std::string shown = p.format(1.0);
    // Needed beside the next check, which an empty string would pass too: a search in it finds
    // nothing but question marks to object to.
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown.find_first_not_of('?'), std::string::npos) << bad;
    EXPECT_FALSE(p.parseNumber("1").has_value()) << bad;
  }
}

TEST(PictureNotation, DescribesItself) {
  // The capital N shows that the letter naming the kind may be typed in either case.
  Picture money("@N$,-11.2");
  EXPECT_TRUE(money.valid());
  EXPECT_EQ(money.kind(), Picture::Kind::Number);
  EXPECT_EQ(money.width(), 11);
  EXPECT_EQ(money.decimals(), 2);
  EXPECT_TRUE(money.isSigned());
  EXPECT_TRUE(money.isNumeric());
  // Ten digits plus two parentheses, a blank and a dash make 14 columns.
  EXPECT_EQ(Picture("@p(###) ###-####").width(), 14);
  EXPECT_EQ(Picture("@p(###) ###-####").mask(), "(###) ###-####");
  // With no width given, @dL takes 18 columns, just enough for the longest date, such as
  // "September 30, 2026".
  EXPECT_EQ(Picture("@dL").width(), 18);
  EXPECT_EQ(Picture("@t7").timeStyle(), Picture::TimeStyle::Clock12);
  EXPECT_FALSE(Picture("@s30").isNumeric());
}

TEST(PictureYears, TwoDigitYearsFollowTheCurrentYearByDefault) {
  // Read from the real clock, because the parse below is called without a reference year and must
  // fall back on the current one.
  int year = rt::civilDate(rt::today()).year;
  // Years below 10 in their century get a zero in front, 2007 giving "07"; a single digit would be
  // refused as a half-typed year.
  auto d = Picture("@d10").parseNumber("06/15/" + std::to_string(year % 100).insert(0, year % 100 < 10 ? "0" : ""));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(rt::civilDate(static_cast<int64_t>(*d)).year, year);
}

}  // namespace

namespace rt {
namespace {

// Why a typed text is refused, from the picture alone.
TEST(PictureRefusal, SaysWhichRuleTheTextBreaks) {
  struct Case {
    const char* picture;
    const char* typed;
    // The field's label as the message's subject; when it is empty the message says "This field"
    // instead.
    const char* name;
    // The whole message, compared letter for letter. Digit counts are the running totals of the
    // pattern's groups, 3, 3 + 3 = 6 and 6 + 4 = 10 for a telephone number, and the limits are the
    // extreme values that still fit: $99,999.99 in ten columns, -$99,999.99 in eleven. One digit
    // or one decimal takes the singular, and trailing blanks of the typed text are dropped before
    // it is quoted.
    const char* why;
  } cases[] = {
      {"@p#####-####", "6    -    ", "Zip Code", "Zip Code takes 5 or 9 digits"},
      {"@p#####-####", "123456", "", "This field takes 5 or 9 digits"},
      {"@p(###) ###-####", "(555) 1  -    ", "Telephone", "Telephone takes 3, 6 or 10 digits"},
      {"@p#", "x", "", "This field takes 1 digit"},
      {"@d10", "02/29/2021", "Birthdate", "02/29/2021 is not a date"},
      {"@d10", "10/76/    ", "Birthdate", "10/76/ is not a date"},
      {"@d8", "13/01/26", "", "13/01/26 is not a date"},
      {"@t5", "25:00", "", "25:00 is not a time"},
      {"@n$,10.2", "100000", "Credit Limit", "Credit Limit takes at most $99,999.99"},
      {"@n$,10.2", "1.234", "Credit Limit", "Credit Limit takes at most 2 decimals"},
      {"@n6.1", "1.25", "Rate", "Rate takes at most 1 decimal"},
      {"@n9", "12.5", "Invoice", "Invoice takes whole numbers only"},
      {"@n$,10.2", "-5", "Credit Limit", "Credit Limit cannot be negative"},
      {"@n$,-11.2", "-99999999", "Balance", "Balance takes at least -$99,999.99"},
      {"@n5", "1-2", "", "1-2 is not a number"},
      {"@n5", "1,,2", "", "1,,2 is not a number"},
  };
  for (const Case& c : cases) {
    const Picture p(c.picture);
    // Checked first so that the message is known to belong to a text the parser really refuses;
    // the two must agree.
    EXPECT_FALSE(p.parseNumber(c.typed)) << c.picture << " " << c.typed;
    EXPECT_EQ(p.refusal(c.typed, c.name), c.why) << c.picture << " " << c.typed;
  }
  // What reads back is no refusal.
  for (const auto& [picture, typed] : std::vector<std::pair<const char*, const char*>>{
           {"@p#####-####", "62701-    "}, {"@d10", "02/29/2024"}, {"@n$,10.2", "99999.99"}, {"@s4", "anything"}})
    EXPECT_EQ(Picture(picture).refusal(typed, "X"), "") << picture << " " << typed;
}

}  // namespace
}  // namespace rt
