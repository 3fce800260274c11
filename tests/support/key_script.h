// Building key scripts for tests: the codes of typed text, and scripts joined with +.
#pragma once
#include <string_view>
#include <vector>

namespace rt {

using K = std::vector<int>;

// The key codes of typing `s` (each character its own code).
inline K text(std::string_view s) {
  K out;
  for (unsigned char c : s) out.push_back(c);
  return out;
}

inline K operator+(K a, const K& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace rt
