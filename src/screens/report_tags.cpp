#include "screens/report_tags.h"

#include <memory>

#include "services/tag_lookup.h"

namespace screens {

TagCheck reportTags(int16_t table, std::function<bool()> limited) {
  auto openedHere = std::make_shared<int32_t>(0);
  TagCheck check;
  check.open = [openedHere] { zeph::openTags(*openedHere); };
  check.close = [openedHere] { zeph::closeTags(*openedHere); };
  if (limited)
    check.tagged = [table, limited = std::move(limited)](int64_t recordNumber) {
      return !limited() || zeph::isTagged(table, static_cast<int32_t>(recordNumber));
    };
  return check;
}

}  // namespace screens
