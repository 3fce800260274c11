// The README's schema section for other programs is exactly what `zeph-data schema`
// prints, so the documentation cannot drift from the files the program creates.
#include <gtest/gtest.h>

#include "tool_runner.h"

namespace {

TEST(ReadmeSchema, EqualsTheSchemaCommandsOutput) {
  std::string readme = tooltest::readFile(std::string(ZEPH_SOURCE_DIR) + "/README.md");
  const std::string begin = "<!-- zeph-data schema: begin", end = "<!-- zeph-data schema: end -->";
  size_t b = readme.find(begin);
  ASSERT_NE(b, std::string::npos) << "README.md has no schema section";
  b = readme.find('\n', b) + 1;
  size_t e = readme.find(end, b);
  ASSERT_NE(e, std::string::npos);
  tooltest::TempDir dir;
  auto r = tooltest::TempDir::runIn(dir.path(), {"schema"}, "");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readme.substr(b, e - b), r.out)
      << "regenerate the section with: zeph-data schema";
}

}  // namespace
