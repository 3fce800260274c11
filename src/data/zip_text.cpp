/*
 * Formats a stored ZIP number as text, leaving out a zero extension.
 */
#include "data/zip_text.h"

#include <cstdio>

namespace data {

std::string zipText(int64_t zip) {
  if (zip == 0) return "";
  if (zip < 0 || zip > 999999999) return "*****-****";
  char text[16];
  // 21345678 splits into 2134 and 5678; zero padding restores the code, giving 02134-5678.
  const int64_t code = zip / 10000, extension = zip % 10000;
  if (extension == 0)
    std::snprintf(text, sizeof text, "%05lld", static_cast<long long>(code));
  else
    std::snprintf(text, sizeof text, "%05lld-%04lld", static_cast<long long>(code),
                  static_cast<long long>(extension));
  return text;
}

}  // namespace data
