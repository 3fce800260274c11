// Payment placeholders left behind: a station stores a placeholder payment (its
// receipt number only) before its payment form opens and removes it when the
// form is left without saving; a station that was killed meanwhile leaves it.
// A living station claims its open placeholder (runtime/record_claim.h), so a
// placeholder nobody claims is one a stopped station left.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct LeftPlaceholders {
  std::vector<int64_t> receipts;   // left by stopped stations, in record order
  int open = 0;                    // still claimed by a living station
  int removed = 0;                 // removed by this run
  std::string error;               // the file could not be read (empty: read)
};

// Finds them in PAYMENTP (missing file: none); with `remove`, removes each one
// that is still an unclaimed placeholder when it is held for the delete.
LeftPlaceholders leftPlaceholders(bool remove);
