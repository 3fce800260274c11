// Numbers from the system's secure random source (getrandom), for secrets that
// must not be guessed, such as the logon's pass-on keys. The run time's RANDOM
// (expr.h) is a seeded generator for everything else and must not be used there.
#pragma once
#include <cstdint>

namespace rt {

// A number from lo to hi inclusive, every one equally likely. False (and `out`
// untouched) when lo > hi or the source fails; it never blocks once the system
// has gathered its start-up entropy.
bool secureRandom(int64_t lo, int64_t hi, int64_t& out);

}  // namespace rt
