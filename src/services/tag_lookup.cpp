/*
 * Forwards tag questions to one process-wide set of calls, null until set. Each wrapper tests its
 * pointer first; without a call, openedHere and the pointer list stay as the caller left them.
 */
#include "services/tag_lookup.h"

namespace zeph {

namespace {
TagLookup& inForce() {
  static TagLookup calls;
  return calls;
}
}  // namespace

void setTagLookup(const TagLookup& calls) { inForce() = calls; }
const TagLookup& tagLookup() { return inForce(); }

void openTags(int32_t& openedHere) {
  if (inForce().open) inForce().open(openedHere);
}

void closeTags(int32_t& openedHere) {
  if (inForce().close) inForce().close(openedHere);
}

// Table 0 gives false without reaching the call in force.
bool isTagged(int16_t table, int32_t pointer) {
  if (table == 0 || !inForce().tagged) return false;
  return inForce().tagged(table, pointer);
}

}  // namespace zeph

namespace zeph {

void listTagged(int16_t table, std::vector<int32_t>& pointers) {
  if (table != 0 && inForce().list) inForce().list(table, pointers);
}

}  // namespace zeph
