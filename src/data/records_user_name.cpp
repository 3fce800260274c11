/*
 * Splits a typed user name into its two fields and joins them again, trimming blanks but not tabs.
 */
#include "data/records_user_name.h"

namespace data {
namespace {

constexpr size_t kLastNameWidth = 25, kFirstNameWidth = 15;

std::string_view trimmed(std::string_view s) {
  const size_t from = s.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  return s.substr(from, s.find_last_not_of(' ') - from + 1);
}

}  // namespace

// An empty or all-blank name is not refused: it gives two empty parts.
std::optional<UserName> splitUserName(std::string_view name) {
  name = trimmed(name);
  UserName n;
  const size_t blank = name.rfind(' ');
  if (blank == std::string_view::npos) {
    n.last = name;
  } else {
    n.last = name.substr(blank + 1);
    // With two blanks before the last name, the split at the second leaves one here, so this part
    // is trimmed again.
    n.first = trimmed(name.substr(0, blank));
  }
  if (n.last.size() > kLastNameWidth || n.first.size() > kFirstNameWidth) return std::nullopt;
  return n;
}

std::string joinUserName(std::string_view first, std::string_view last) {
  first = trimmed(first);
  last = trimmed(last);
  if (first.empty()) return std::string(last);
  return std::string(first) + " " + std::string(last);
}

}  // namespace data
