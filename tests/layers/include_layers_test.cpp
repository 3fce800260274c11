// No file of src/ includes a header of a higher layer or of another subsystem
// (the order CMakeLists.txt links the layers in), and the check itself finds
// each kind of breach in a small fixture tree.
#include <gtest/gtest.h>

#include <filesystem>

#include "layer_rules.h"

namespace {

namespace fs = std::filesystem;

std::string describe(const std::vector<layers::Violation>& vs) {
  std::string s;
  for (const layers::Violation& v : vs)
    s += v.file + ":" + std::to_string(v.line) + ": " + v.include + " " + v.reason + "\n";
  return s;
}

TEST(IncludeLayers, NoFileOfTheProgramIncludesAHigherLayerOrAnotherSubsystem) {
  const std::vector<layers::Violation> found = layers::checkIncludes(fs::path(ZEPH_SOURCE_DIR) / "src");
  EXPECT_TRUE(found.empty()) << describe(found);
}

TEST(IncludeLayers, TheCheckFindsEveryKindOfBreachInTheFixture) {
  const std::vector<layers::Violation> found =
      layers::checkIncludes(fs::path(ZEPH_SOURCE_DIR) / "tests/layers/fixture/src");
  const std::vector<layers::Violation> want = {
      {"data/records_x.cpp", 2, "services/up.h", "includes a layer it does not link (services)"},
      {"extra/stray.cpp", 0, "", "is in no layer (add its folder to the layer table)"},
      {"screens/engine.h", 3, "../program/main.h", "includes a higher layer (program)"},
      {"screens/engine.h", 4, "vendors/vendor.h", "includes a higher layer (vendors)"},
      {"screens/engine.h", 5, "../../outside.h", "includes a file outside src/"},
      {"services/up.cpp", 4, "screens/engine.h", "includes a higher layer (screens)"},
      {"vendors/vendor.cpp", 3, "codes/code.h", "includes another subsystem (codes)"},
  };
  EXPECT_EQ(describe(found), describe(want));
}

}  // namespace
