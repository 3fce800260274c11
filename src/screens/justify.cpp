/*
 * Fits text to an exact width, either as it stands or trimmed and then placed left, centred or
 * right.
 */
#include "screens/justify.h"

std::string_view trimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string justifyText(std::string_view text, std::string_view how, size_t width) {
  std::string out;
  if (how != "L" && how != "C" && how != "R") {
    out.assign(text.substr(0, width));
    out.resize(width, ' ');
    return out;
  }
  const std::string_view t = trimBlanks(text).substr(0, width);
  const size_t room = width - t.size();
  // An odd blank goes to the right: "abc" centred in 6 has room 3, so 1 before and 2 after.
  const size_t before = how == "L" ? 0 : how == "R" ? room : room / 2;
  out.assign(before, ' ');
  out += t;
  out.resize(width, ' ');
  return out;
}
