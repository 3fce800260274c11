/*
 * Checks the runtime's expression functions: text slicing, searching and justifying, number
 * parsing, random numbers, and a few queries about the machine and process. Text positions count
 * from 1, and requests outside the text give an empty string or 0 rather than an error. Most
 * checks are tables of inputs and expected results. The random seed, working directory and command
 * tail outlive a single call, so those tests set them first, and the last two put back a neutral
 * or earlier value.
 */
#include "runtime/expr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <set>
#include <string>

namespace {

TEST(ExprText, ClipAndSub) {
  EXPECT_EQ(rt::clip("ACME    "), "ACME");
  EXPECT_EQ(rt::clip("  A B  "), "  A B");
  EXPECT_EQ(rt::clip("    "), "");
  // The requested span is intersected with the text. Start 0 with length 2 covers positions 0 and
  // 1, and only 1 exists, giving "A"; start -5 with length 3 ends before the text begins.
  // INT64_MAX as a length catches an end computed by a sum that overflows.
  struct { const char* text; int64_t start, length; const char* want; } cases[] = {
      {"ABCDE", 2, 3, "BCD"}, {"ABCDE", 4, 5, "DE"}, {"ABCDE", 6, 1, ""}, {"ABC", 0, 2, "A"},
      {"ABC", -5, 3, ""},     {"ABC", 1, 0, ""},     {"ABC", 2, -1, ""},  {"ABC", 1, INT64_MAX, "ABC"},
      {"", 1, 1, ""},
  };
  for (auto& c : cases) EXPECT_EQ(rt::sub(c.text, c.start, c.length), c.want) << c.text << " " << c.start << "," << c.length;
}

TEST(ExprText, Instring) {
  // The result is a position in the whole text, not counted from start. With step 2, "BC" in
  // "ABCDBC" is compared at 1 ("AB"), 3 ("CD") and 5 ("BC"), giving 5. A step and start of 0
  // behave like 1, and an empty needle is never found.
  struct { const char* needle; const char* text; int64_t step, start, want; } cases[] = {
      {"C", "ABCABC", 1, 1, 3}, {"C", "ABCABC", 1, 4, 6}, {"BC", "ABCABC", 1, 3, 5},
      {"X", "ABCABC", 1, 1, 0}, {"", "ABC", 1, 1, 0},     {"ABCD", "ABC", 1, 1, 0},
      // a step of the needle's size finds aligned codes only: "BC" at 2 is not aligned
      {"BC", "ABCDBC", 2, 1, 5}, {"CD", "ABCDBC", 2, 1, 3}, {"BC", "AABCDE", 2, 1, 3},
      {"A", "ABC", 0, 0, 1},   {"C", "ABC", 1, 4, 0},     {"C", "ABC", INT64_MAX, 3, 3},
  };
  for (auto& c : cases)
    EXPECT_EQ(rt::instring(c.needle, c.text, c.step, c.start), c.want)
        << c.needle << " in " << c.text << " step " << c.step << " from " << c.start;
}

TEST(ExprText, UpperLowerTouchLettersOnly) {
  EXPECT_EQ(rt::upper("ny 12-b\x84"), "NY 12-B\x84");  // cp437 bytes stay
  EXPECT_EQ(rt::lower("ACME Co. 7"), "acme co. 7");
}

TEST(ExprText, CenterAndJustify) {
  // Of the 5 spare columns 2 go left and 3 right: an odd blank lands on the right. Blanks already
  // around the text are dropped before centering, as the next case shows.
  EXPECT_EQ(rt::center("ABC", 8), "  ABC   ");
  EXPECT_EQ(rt::center("  ABC  ", 9), "   ABC   ");
  EXPECT_EQ(rt::center("ABCDEFGHIJ", 4), "ABCD");
  EXPECT_EQ(rt::center("", 3), "   ");
  EXPECT_EQ(rt::center("  AB"), " AB ");  // own width
  EXPECT_EQ(rt::center("X", 0), "");
  EXPECT_EQ(rt::leftJustify("  AB", 6), "AB    ");
  EXPECT_EQ(rt::leftJustify("  AB"), "AB  ");
  EXPECT_EQ(rt::leftJustify("ABCDEF", 3), "ABC");
  EXPECT_EQ(rt::rightJustify("AB  ", 6), "    AB");
  EXPECT_EQ(rt::rightJustify("AB  "), "  AB");
  // Text that is too wide loses its right end even when right-justified, so this is "ABC" and not
  // "DEF".
  EXPECT_EQ(rt::rightJustify("ABCDEF", 3), "ABC");
}

TEST(ExprNumbers, InRangeAndChr) {
  EXPECT_TRUE(rt::inRange(5, 1, 5));
  EXPECT_TRUE(rt::inRange(1, 1, 5));
  EXPECT_FALSE(rt::inRange(5.01, 1, 5));
  EXPECT_FALSE(rt::inRange(3, 5, 1));  // an empty range holds nothing
  EXPECT_EQ(rt::chr(65), "A");
  EXPECT_EQ(rt::chr(255), std::string(1, '\xff'));
  // Byte 0 is a valid one-character result, built with an explicit length because a literal would
  // compare as empty, the answer for codes out of range.
  EXPECT_EQ(rt::chr(0), std::string(1, '\0'));
  EXPECT_EQ(rt::chr(256), "");
  EXPECT_EQ(rt::chr(-1), "");
}

TEST(ExprNumbers, NumericAndDeformat) {
  for (const char* yes : {"12", " -3.5 ", ".5", "+7", "0"}) EXPECT_TRUE(rt::isNumeric(yes)) << yes;
  for (const char* no : {"", " ", "-", ".", "1.2.3", "12a", "$5", "1,000", "1 2"})
    EXPECT_FALSE(rt::isNumeric(no)) << no;
  // Without a picture, punctuation is skipped and only the first point counts, so "1.2.3" gives
  // 1.23. A leading or trailing minus negates, as do parentheses around the whole amount; the
  // parentheses and inner dash of a phone number do not.
  struct { const char* text; double want; } cases[] = {
      {"$1,234.56", 1234.56}, {"-$1,234.56", -1234.56}, {"1,234.56-", -1234.56}, {"(12.50)", -12.5},
      {"(555) 123-4567", 5551234567}, {"12345-6789", 123456789}, {"1.2.3", 1.23}, {"", 0},
      {"none", 0}, {"  42  ", 42},
  };
  for (auto& c : cases) EXPECT_DOUBLE_EQ(rt::deformat(c.text), c.want) << c.text;
  EXPECT_DOUBLE_EQ(rt::deformat("12/22/26", "@s8"), 0);  // text pictures hold no number
  EXPECT_DOUBLE_EQ(rt::deformat("$1,234.56", "@n$,10.2"), 1234.56);
  // With a numeric picture a malformed number gives 0, where the same kind of text without a
  // picture would still be parsed.
  EXPECT_DOUBLE_EQ(rt::deformat("1.234.56", "@n$,10.2"), 0);
}

TEST(ExprNumbers, RandomStaysInRangeAndCoversIt) {
  rt::seedRandom(7);
  std::set<int64_t> seen;
  // With 2000 even draws over ten values, the chance of missing a given one is 0.9 to the power
  // 2000, practically nil.
  for (int i = 0; i < 2000; ++i) {
    int64_t r = rt::random(10, 19);
    ASSERT_TRUE(r >= 10 && r <= 19) << r;
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(rt::random(5, 5), 5);
  // Reversed bounds are accepted here, unlike in inRange, where they make an empty range.
  int64_t swapped = rt::random(99999, 10000);
  EXPECT_TRUE(swapped >= 10000 && swapped <= 99999);
  rt::seedRandom(42);
  int64_t a = rt::random(1, 1000000);
  rt::seedRandom(42);
  EXPECT_EQ(rt::random(1, 1000000), a);
}

TEST(ExprMachine, FreeMemoryIsAPlausibleByteCount) {
  int64_t bytes = rt::freeMemory();
  EXPECT_GT(bytes, 1024 * 1024);         // more than a megabyte available
  EXPECT_EQ(bytes % 1024, 0);            // kilobytes from the system
}

TEST(ExprMachine, CurrentDirectoryFollowsChanges) {
  namespace fs = std::filesystem;
  fs::path before = fs::current_path();
  fs::path dir = fs::temp_directory_path() / ("zeph_cwd_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  // The temporary directory may be reached through a symbolic link, so the expected path is
  // resolved before comparing.
  EXPECT_EQ(rt::currentDirectory(), fs::canonical(dir).string());
  // Leave the directory before removing it, so later tests do not run in a deleted one.
  fs::current_path(before);
  EXPECT_EQ(rt::currentDirectory(), before.string());
  fs::remove(dir);
}

TEST(ExprMachine, CommandTail) {
  const char* argv[] = {"zeph", "#P12345678", "extra", "  "};
  // The program name is left out, the arguments are joined by one blank, and the blank last
  // argument is clipped away.
  rt::setCommandTail(4, argv);
  EXPECT_EQ(rt::commandTail(), "#P12345678 extra");
  rt::setCommandTail(1, argv);
  EXPECT_EQ(rt::commandTail(), "");
  rt::setCommandTail(std::string(200, 'x'));
  EXPECT_EQ(rt::commandTail(), std::string(128, 'x'));
  // These 130 characters are cut to 127 x's and one blank. Clipping first would find the "y" at
  // the end and leave that blank in the result.
  rt::setCommandTail(std::string(127, 'x') + "  y");
  EXPECT_EQ(rt::commandTail(), std::string(127, 'x'));  // cut to 128, then clipped
  rt::setCommandTail("");
}

}  // namespace
