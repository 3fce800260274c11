// CHKPASS_, the access check every table, form, menu and report makes before it
// lets the user act, governed by Mem.Security.
//
//  - Granted at once, without reading anything, when Mem.Security is 0 (as
//    shipped), when `level` is 0, or for the master logon (Mem.User -1).
//  - Otherwise by the user's access records (ACCESS_): with Mem.AccessExact 0
//    the user's lowest recorded level must be at least `level` (a user without
//    any record is refused every level above 0); with Mem.AccessExact 1 the
//    record (Mem.User, level) must exist. Only records of this user count.
//  - A refusal is told to the user when Mem.AccessMessage is set: `message` when
//    given and not blank, "Access denied!" when it is omitted (a blank message
//    refuses silently).
//
// The access records are data files, which this layer cannot see: the program
// puts their reader in force at start (setAccessRecords). Until then every
// check that needs them refuses (fails closed).
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// 1 when the user logged on may act at `level`, 0 when refused.
int32_t CHKPASS_(int32_t level, std::optional<std::string_view> message = std::nullopt);

namespace zeph {

// How CHKPASS_ reads the access records of a user.
struct AccessRecords {
  // The lowest level recorded for `user`; nullopt when the user has no record.
  std::optional<int32_t> (*lowestLevel)(int32_t user) = nullptr;
  // Whether the record (user, level) exists.
  bool (*hasLevel)(int32_t user, int32_t level) = nullptr;
};

// Puts `reader` in force (an empty one: every check that needs records refuses).
void setAccessRecords(AccessRecords reader);

}  // namespace zeph
