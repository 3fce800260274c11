// The tag questions of the reports, over GETTAG_ and TAG_ 8 / 9.
#include <cstdlib>
#include <string>
#include <vector>

#include "tags/tags.h"

namespace tags {

bool isTagged(int16_t table, int32_t pointer) { return !GETTAG_(table, pointer).empty(); }

void listTagged(int16_t table, std::vector<int32_t>& pointers) {
  if (table == 0) return;
  for (std::string p = TAG_(8, table); !p.empty(); p = TAG_(9, table))
    pointers.push_back(static_cast<int32_t>(std::strtol(p.c_str(), nullptr, 10)));
}

}  // namespace tags
