// ZIP codes as lists, cards and labels print them. A ZIP is stored as a 9-digit
// number, the five-digit code followed by the four-digit extension (a five-digit
// ZIP typed alone is stored with an extension of 0000).
//
// Guarantees: zipText gives "#####-####" with the leading zeros kept ("02134-5678"),
// the five digits alone when the extension is 0000 ("02134"), and blanks for 0 (no
// ZIP); a value of more than 9 digits or below 0 fills the digit places with '*'
// rather than showing a different code.
#pragma once
#include <cstdint>
#include <string>

namespace data {

std::string zipText(int64_t zip);

}  // namespace data
