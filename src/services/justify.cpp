/*
 * Trims text and places it in a fixed width; trimBlanks returns a view into its argument, so the
 * caller's text must outlive the result.
 */
#include "services/justify.h"

#include "runtime/expr.h"

std::string_view trimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  // A blank or empty text must stop here, since substr from npos would throw.
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string justifyText(std::string_view text, std::string_view how, size_t width) {
  const auto w = static_cast<int64_t>(width);
  const std::string_view t = trimBlanks(text);
  if (how == "L") return rt::leftJustify(t, w);
  if (how == "C") return rt::center(t, w);
  if (how == "R") return rt::rightJustify(t, w);
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}
