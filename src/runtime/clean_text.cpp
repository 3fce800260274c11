#include "runtime/clean_text.h"

namespace rt {
namespace {
// The bytes the rule changes are all below 0x1B: one compare passes the rest.
inline bool changed(unsigned char c) { return c <= 0x1A && (c == 0 || c == '\n' || c == '\r' || c == 0x1A); }
}  // namespace

bool needsCleaning(std::string_view text) {
  for (char c : text)
    if (changed(static_cast<unsigned char>(c))) return true;
  return false;
}

void appendClean(std::string_view text, std::string& out) {
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!changed(c)) continue;
    out.append(text.substr(from, i - from));
    if (c == '\n') out.append("\r\n");
    from = i + 1;
  }
  out.append(text.substr(from));
}

}  // namespace rt
