// The clean text of a disk report: NULs (what printer codes become on disk),
// carriage returns and Ctrl-Z left out, every line feed written as carriage
// return plus line feed; every other byte as it stands. The rule looks at one
// byte at a time, so the clean form of a text is the clean forms of its pieces
// put together: a writer can clean what it writes piece by piece and leave the
// same bytes as cleaning the whole file afterwards (viewer/fix_file.h, which
// keeps a fast form of the same rule for whole files).
#pragma once
#include <string>
#include <string_view>

namespace rt {

// True when `text` holds a byte the rule changes (NUL, CR, LF, Ctrl-Z).
bool needsCleaning(std::string_view text);

// Appends the clean form of `text` to `out`.
void appendClean(std::string_view text, std::string& out);

}  // namespace rt
