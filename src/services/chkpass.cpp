/*
 * Decides whether the logged-on user may act at a level, using the lookups setAccessRecords
 * installs, and tells the user of a refusal.
 */
#include "services/chkpass.h"

#include "services/globals.h"
#include "services/justify.h"
#include "services/messages.h"

namespace {

zeph::AccessRecords g_records;

bool granted(int32_t level) {
  if (Mem.AccessExact == 0) {
    if (!g_records.lowestLevel) return false;
    const std::optional<int32_t> lowest = g_records.lowestLevel(Mem.User);
    // A lowest level of 3 grants level 3 and refuses 4, even if the user also has a record for 4.
    return lowest && *lowest >= level;
  }
  // The null test comes first, so a missing lookup refuses instead of being called.
  return g_records.hasLevel && g_records.hasLevel(Mem.User, level);
}

}  // namespace

namespace zeph {
void setAccessRecords(AccessRecords reader) { g_records = reader; }
}  // namespace zeph

int32_t CHKPASS_(int32_t level, std::optional<std::string_view> message) {
  if (Mem.Security == 0 || level == 0 || Mem.User == -1) return 1;
  if (granted(level)) return 1;
  if (Mem.AccessMessage) {
    if (!message)
      PAUSEMSG_(Texts::AccessDenied);
    else if (!trimBlanks(*message).empty())
      PAUSEMSG_(*message);
  }
  return 0;
}
