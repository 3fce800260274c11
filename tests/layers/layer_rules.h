// The layers of src/ and what each may include, as CMakeLists.txt links them:
// a file may include headers of its own layer and of the layers below it; a
// subsystem none of another subsystem. checkIncludes scans a source tree and
// returns every #include that breaks this, so a test can name each one.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace layers {

struct Violation {
  std::string file;      // relative to the scanned root: "services/up.cpp"
  int line = 0;
  std::string include;   // as written
  std::string reason;    // "includes a higher layer (screens)" ...
  bool operator==(const Violation&) const = default;
};

// Every include under `srcRoot` (files ending in .h, .hpp, .cpp, .cc) that breaks
// the layer order, sorted by file and line.
std::vector<Violation> checkIncludes(const std::filesystem::path& srcRoot);

}  // namespace layers
