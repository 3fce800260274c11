// Expression functions: the small text and number functions the procedures use
// inside their statements (CLIP, SUB, INSTRING, UPPER, CENTER, ...), plus the
// run time's figures of the machine (free memory, current directory, command
// tail). Today's date and the time of day are in dates.h, formatting through a
// picture in picture.h.
//
// Text is code page 437 bytes; positions count from 1, as the procedures write
// them. No function here fails or touches the last error: an argument out of
// range gives the documented empty or zero result instead, so a display made
// from these (the status line, the idle clock) can never trip an error check.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

// CLIP: the text without trailing blanks.
std::string clip(std::string_view text);

// SUB(text, start, length): the characters start .. start+length-1 that lie
// inside the text; positions before 1 or past the end are simply not there
// (SUB("ABCDE", 4, 5) = "DE", SUB("ABC", 0, 2) = "A"); length <= 0 gives "".
std::string sub(std::string_view text, int64_t start, int64_t length);

// INSTRING(needle, text, step, start): the first position p = start, start+step,
// ... at which needle occurs in text, 0 when none. A step below 1 counts as 1, a
// start below 1 as 1; an empty needle is never found (0). With step equal to the
// needle's length it finds only aligned occurrences (a table of fixed-size codes).
int64_t instring(std::string_view needle, std::string_view text, int64_t step = 1,
                 int64_t start = 1);

// UPPER and LOWER change the letters a-z / A-Z only; other bytes stay as they are.
std::string upper(std::string_view text);
std::string lower(std::string_view text);

// CENTER(text, width): the text without its leading and trailing blanks, centred
// in width columns (an odd spare column goes to the right); width < 0 takes the
// text's own length. Too long for the width: cut at the right.
std::string center(std::string_view text, int64_t width = -1);
// LEFT(text, width): leading blanks moved to the end (width < 0: the text's own length).
std::string leftJustify(std::string_view text, int64_t width = -1);
// RIGHT(text, width): trailing blanks moved to the front (width < 0: the text's own length).
// Too long for the width: cut at the right, as for CENTER and LEFT.
std::string rightJustify(std::string_view text, int64_t width = -1);

// INRANGE(value, low, high): low <= value <= high.
inline bool inRange(double value, double low, double high) { return low <= value && value <= high; }

// CHR(code): the one character of code 0..255; "" for any other code.
std::string chr(int64_t code);

// NUMERIC(text): the text, blanks around it aside, is a plain number: an optional
// sign, digits, an optional point and digits ("12", "-3.5", ".5"), nothing else.
bool isNumeric(std::string_view text);
// DEFORMAT(text): the number inside formatted text: every character other than
// digits and the first "." is dropped. It is negative when a "-" stands before
// the first digit or after the last one, or the whole text is in parentheses
// ("-$1,234.56", "1,234.56-", "(12.50)"); a "-" between digits is punctuation
// ("555-1234" = 5551234). Text with no digit gives 0.
double deformat(std::string_view text);
// DEFORMAT(text, picture): the text read through the picture (picture.h), 0
// when the picture refuses it.
double deformat(std::string_view text, std::string_view pictureNotation);

// RANDOM(low, high): a whole number low..high inclusive, evenly spread (the
// bounds may come in either order). Seeded from the system at first use;
// seedRandom makes a run repeatable.
int64_t random(int64_t low, int64_t high);
void seedRandom(uint64_t seed);

// The free-memory figure: the bytes of memory available to programs
// (MemAvailable of /proc/meminfo); 0 when the system does not say. The status
// display divides it by its unit itself.
int64_t freeMemory();

// The current directory as the program shows it: the process's working
// directory as it stands ("/home/ap/company1"); "" when it cannot be read
// (removed while the program runs). Read afresh on every call.
std::string currentDirectory();

// The command tail (COMMAND_LINE): the words after the program name as main
// hands them over, joined by single blanks, cut to 128 characters, trailing
// blanks removed; "" until set.
void setCommandTail(std::string_view tail);
void setCommandTail(int argc, const char* const* argv, int first = 1);
const std::string& commandTail();

}  // namespace rt
