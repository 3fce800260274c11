// The logon, PASS_, governed by Mem.Security (the access check CHKPASS_ is
// services/chkpass.h).
//
// With Mem.Security 0 (as shipped) the program asks nobody anything: PASS_(1)
// returns 1 and leaves Mem.User at 0, PASS_(2) returns 0 (no pass-on key),
// and PASS_(3) returns 1, without opening a file.
//
// TODO: the logon itself (the logon window over USER_, pass-on keys in PASS_,
// access records in ACCESS_) is not built yet. Until it is, a build with
// Mem.Security set fails closed: PASS_ says that logon is not available and ends
// the program (exit code 1).
#pragma once
#include <cstdint>

// job 1 log on, 2 create a pass-on key and return it, 3 delete it. Any other job
// is a programming error: "Invalid "Job" parameter in call to Pass_()" and the
// program ends with exit code 1.
int32_t PASS_(uint8_t job);
