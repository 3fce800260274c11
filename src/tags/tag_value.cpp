// The stored form of tag values.
#include <string>

#include "tags/tags.h"

namespace tags {

bool storedTagValue(std::string_view value, std::string& stored) {
  const size_t first = value.find_first_not_of(' ');
  const size_t last = value.find_last_not_of(' ');
  const std::string_view text = first == std::string_view::npos ? std::string_view()
                                                                : value.substr(first, last - first + 1);
  // A sign, a point or an inner blank makes it text, and so does a blank value.
  const bool number = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  if (!number) {
    // Cut from value, not text, so leading blanks stay and count towards the 5.
    stored = std::string(value.substr(0, kValueWidth));
    stored.resize(kValueWidth, ' ');
    return true;
  }
  // Leading zeros go before the width test: 0000012 is stored as three blanks and 12, 000 as four
  // blanks and 0.
  const size_t nonZero = text.find_first_not_of('0');
  const std::string_view digits = nonZero == std::string_view::npos ? "0" : text.substr(nonZero);
  if (digits.size() > static_cast<size_t>(kValueWidth)) return false;   // above 99,999
  stored = std::string(kValueWidth - digits.size(), ' ') + std::string(digits);
  return true;
}

}  // namespace tags
