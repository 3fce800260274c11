// Logon and access checks, governed by Mem.Security.
//
// With Mem.Security 0 (as shipped) the program asks nobody anything: PASS_(1)
// returns 1 and leaves Mem.User at 0, PASS_(2) returns 0 (no pass-on key),
// PASS_(3) returns 1, and CHKPASS_ grants every level without opening a file.
//
// TODO: the logon itself (the logon window over USER_, pass-on keys in PASS_,
// access records in ACCESS_) is not built yet. Until it is, a build with
// Mem.Security set fails closed: PASS_ says that logon is not available and ends
// the program (exit code 1), and CHKPASS_ refuses every level above 0.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// job 1 log on, 2 create a pass-on key and return it, 3 delete it. Any other job
// is a programming error: "Invalid "Job" parameter in call to Pass_()" and the
// program ends with exit code 1.
int32_t PASS_(uint8_t job);

// 1 when the user logged on may act at `level`, 0 when refused. A refusal is told
// to the user when Mem.AccessMessage is set: `message` when given and not blank,
// "Access denied!" when it is omitted.
int32_t CHKPASS_(int32_t level, std::optional<std::string_view> message = std::nullopt);
