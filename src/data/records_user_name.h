// How a logon name maps onto the name fields of a USER_ record, one rule for the
// logon window and the data tool: the text after the last blank is the last
// name (U_.LNAME), the text before it the first name (U_.FNAME); a name without
// a blank is all last name, with a blank first name. Blanks around the name and
// around its parts do not count ("  Mary Ann  Smith " is FNAME "Mary Ann",
// LNAME "Smith").
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace data {

struct UserName {
  std::string first;   // FNAME, at most 15 characters
  std::string last;    // LNAME, at most 25 characters
};

// nullopt when a part is longer than its field: such a name is refused, never
// cut (a cut name could be another user's).
std::optional<UserName> splitUserName(std::string_view name);

// The name as the user types it: first name, a blank, last name ("Ann Smith";
// "Smith" without a first name).
std::string joinUserName(std::string_view first, std::string_view last);

}  // namespace data
