/*
 * Builds a TagCheck whose functions share one RunTags: open resets it, the first record of a
 * limited run loads the table's tags, later records are looked up in memory, and close drops them.
 */
#include "screens/report_tags.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "services/tag_lookup.h"

namespace screens {

namespace {

// One run's tag file flag and the table's tags once read.
struct RunTags {
  int32_t openedHere = 0;
  bool read = false;
  std::vector<int32_t> pointers;   // sorted

  bool tagged(int16_t table, int32_t pointer) {
    if (!read) {
      zeph::listTagged(table, pointers);
      // binary_search below relies on this order.
      std::sort(pointers.begin(), pointers.end());
      read = true;
    }
    return std::binary_search(pointers.begin(), pointers.end(), pointer);
  }
};

}  // namespace

TagCheck reportTags(int16_t table, std::function<bool()> limited) {
  // Shared ownership, because the functions outlive this call and must all see the same flag and
  // list.
  auto run = std::make_shared<RunTags>();
  TagCheck check;
  check.open = [run] {
    run->read = false;
    run->pointers.clear();
    zeph::openTags(run->openedHere);
  };
  check.close = [run] {
    zeph::closeTags(run->openedHere);
    run->read = false;
    run->pointers = {};
  };
  if (limited)
    check.tagged = [run, table, limited = std::move(limited)](int64_t recordNumber) {
      return !limited() || run->tagged(table, static_cast<int32_t>(recordNumber));
    };
  return check;
}

}  // namespace screens
