// Justifying a text in a fixed width, as the messages and prompts show them.
#pragma once
#include <string>
#include <string_view>

// The text without leading and trailing blanks, cut to `width`, then placed in
// exactly `width` characters: "L" at the left, "C" centred (an odd blank goes to
// the right), "R" at the right. Any other `how` leaves the text as it stands,
// cut or padded to `width`.
std::string justifyText(std::string_view text, std::string_view how, size_t width);
// Without leading and trailing blanks.
std::string_view trimBlanks(std::string_view text);
