// Every CHKERR call site of the program has its own location string, written
// as module/line; the scan that says so is shown to find what it must.
#include <gtest/gtest.h>

#include "location_strings.h"

namespace {

std::string lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += x + "\n";
  return s;
}

TEST(LocationStrings, EachCallSiteOfTheProgramHasItsOwn) {
  const std::vector<layers::Literal> found = layers::locationLiteralsUnder(std::filesystem::path(ZEPH_SOURCE_DIR) / "src");
  EXPECT_GT(found.size(), 20u);   // the vendor screens and OPEN_ have more than that
  EXPECT_EQ(lines(layers::locationProblems(found)), "");
}

TEST(LocationStrings, TheScanFindsSharedMalformedAndLongStringsOutsideComments) {
  const std::string source =
      "// \"ZEPH01/1\" in a comment is no call site\n"
      "CHKERR(\"ZEPH01/10\");\n"
      "/* \"ZEPH01/10\" */ t.at = {.a = \"ZEPH01/10\", .b = \"ZEPH01/code\"};\n"
      "CHKERR(\"OPEN_/53\"); show(\"Statements/Payments\"); show(\"a \\\"ZEPH01/99\\\" quoted\");\n"
      "CHKERR(\"ZEPH01/1234567890123456789012\");\n";
  const std::vector<layers::Literal> found = layers::locationLiterals(source, "f.cpp");
  ASSERT_EQ(found.size(), 5u);
  EXPECT_EQ(found[1].line, 3);
  EXPECT_EQ(found[3].text, "OPEN_/53");
  EXPECT_EQ(lines(layers::locationProblems(found)),
            "\"ZEPH01/10\" is used at f.cpp:2 f.cpp:3\n"
            "\"ZEPH01/1234567890123456789012\" is longer than 25 characters: f.cpp:5\n"
            "\"ZEPH01/code\" is not module/line: f.cpp:3\n");
}

}  // namespace
