// CHKPASS_, the access check every screen makes before it lets the user act,
// governed by Mem.Security.
//
// With Mem.Security 0 (as shipped) CHKPASS_ grants every level without opening a
// file. The access records (ACCESS_) come with the logon (PASS_); until it is
// built, a build with Mem.Security set refuses every level above 0.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// 1 when the user logged on may act at `level`, 0 when refused. A refusal is told
// to the user when Mem.AccessMessage is set: `message` when given and not blank,
// "Access denied!" when it is omitted.
int32_t CHKPASS_(int32_t level, std::optional<std::string_view> message = std::nullopt);
