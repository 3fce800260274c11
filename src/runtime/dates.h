// Day numbers and times of day, as the procedures store them.
//
// A date is a day number: 1 is 1 January 1801 and each day counts one, so every
// date a business keeps is a small positive number; 0 means "no date". A time of
// day is hundredths of a second since midnight plus 1 (1 = 00:00:00.00), 0 = none.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace rt {

struct CivilDate { int year, month, day; };

// The last day a date can be: 9999-12-31. Day numbers above it (or below 1) are
// not dates; data from other programs may still hold them.
inline constexpr int64_t kLastDayNumber = 2994623;

int64_t dayNumber(int year, int month, int day);   // no validation; see isValidDate
CivilDate civilDate(int64_t dayNumber);            // 1 <= dayNumber <= kLastDayNumber
bool isValidDate(int year, int month, int day);

int64_t today();       // TODAY(): the local date as a day number
int64_t clockTime();   // CLOCK(): the local time of day (hundredths + 1)

// YYYY-MM-DD (the data tool's form); nullopt when malformed or not a real date.
std::optional<int64_t> parseIsoDate(const std::string& text);
std::string isoDate(int64_t dayNumber);            // "" for 0 and for what is not a date

}  // namespace rt
