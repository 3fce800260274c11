/*
 * Checks how an argument list becomes a CommandLine: the action, the root directory, the database
 * and schema, the file to view, the pass-on key and the error text. The parser tests go through
 * parse, which supplies the program name, and compare the fields with what each argument list
 * should give. viewName is tested apart from the parser, on real paths, and for that a scratch
 * file is written to the current directory.
 */
#include "program/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using zeph::CommandLine;
using Action = CommandLine::Action;

// Takes the arguments by value, so putting the program name in front leaves the caller's table as
// it was. No null pointer follows the last argument, so the parser has to go by the count.
CommandLine parse(std::vector<const char*> args) {
  args.insert(args.begin(), "zeph");
  return zeph::parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, RunsWithRootAndPassOnKey) {
  struct Case { std::vector<const char*> args; std::string root, tail; } cases[] = {
      {{}, "", ""},
      {{"--root", "/data/acme"}, "/data/acme", ""},
      {{"--root=/data/acme"}, "/data/acme", ""},
      {{"#P12345678"}, "", "#P12345678"},
      {{"#p00000001", "--root", "d"}, "d", "#P00000001"},
  };
  for (const auto& c : cases) {
    CommandLine cl = parse(c.args);
    EXPECT_EQ(cl.action, Action::Run) << cl.error;
    EXPECT_EQ(cl.root, c.root);
    // The key comes back as text, with its letter raised and its leading zeros kept: #p00000001
    // gives #P00000001.
    EXPECT_EQ(cl.tail, c.tail);
  }
}

TEST(CommandLine, DbNamesTheServerAndSchemaTheCompanysSchema) {
  CommandLine cl = parse({"--db", "postgresql://zeph@db1/ap", "--schema=acme", "--root", "d"});
  EXPECT_EQ(cl.action, Action::Run) << cl.error;
  EXPECT_EQ(cl.db, "postgresql://zeph@db1/ap");
  EXPECT_EQ(cl.schema, "acme");
  EXPECT_EQ(parse({"--db=postgres://h/x"}).db, "postgres://h/x");
}

TEST(CommandLine, ViewTakesAFileAndTheRoot) {
  struct Case { std::vector<const char*> args; std::string root, file; } cases[] = {
      {{"view", "REPORT.TXT"}, "", "REPORT.TXT"},
      {{"--root", "/data", "view", "/tmp/a b.txt"}, "/data", "/tmp/a b.txt"},
      {{"view", "-"}, "", "-"},
  };
  for (const auto& c : cases) {
    CommandLine cl = parse(c.args);
    EXPECT_EQ(cl.action, Action::View) << cl.error;
    EXPECT_EQ(cl.root, c.root);
    EXPECT_EQ(cl.file, c.file);
  }
}

TEST(CommandLine, ViewNameIsRelativeToTheCurrentDirectoryAndRefusesWhatCannotBeViewed) {
  std::string why;
  EXPECT_EQ(zeph::viewName("/no/such/file", why), "");
  EXPECT_NE(why.find("No such file"), std::string::npos) << why;
  EXPECT_EQ(zeph::viewName("/tmp", why), "");
  EXPECT_EQ(why, "not a regular file");
  const std::string cwd = std::filesystem::current_path().string();
  const std::string file = cwd + "/zeph-view-name-test.txt";
  std::ofstream(file) << "x\n";
  // The full path and the bare name of one file must give the same name, starting with ./ in both
  // cases.
  EXPECT_EQ(zeph::viewName(file, why), "./zeph-view-name-test.txt");
  EXPECT_EQ(zeph::viewName("zeph-view-name-test.txt", why), "./zeph-view-name-test.txt");
  std::filesystem::remove(file);
}

TEST(CommandLine, HelpAndVersionWinOverTheRest) {
  EXPECT_EQ(parse({"--help"}).action, Action::Help);
  EXPECT_EQ(parse({"--root", "x", "-h"}).action, Action::Help);
  EXPECT_EQ(parse({"--version"}).action, Action::Version);
}

TEST(CommandLine, BadArgumentsAreUsageErrorsNamingTheArgument) {
  struct Case { std::vector<const char*> args; const char* mentions; } cases[] = {
      {{"--colour"}, "--colour"},
      {{"-x"}, "-x"},
      {{"--root"}, "--root needs a directory"},
      {{"--root="}, "--root needs a directory"},
      {{"--root", "a", "--root", "b"}, "twice"},
      {{"#P1234"}, "#P1234"},
      {{"#P1234567x"}, "#P1234567x"},
      {{"#P12345678", "#P87654321"}, "only one"},
      {{"VENDORS"}, "VENDORS"},
      {{"--db"}, "--db needs a value"},
      {{"--db", "mysql://host/db"}, "postgresql://"},
      {{"--schema", "acme"}, "--schema goes with --db"},
      {{"view"}, "view needs a file"},
      {{"view", ""}, "view needs a file"},
      {{"view", "A.TXT", "B.TXT"}, "B.TXT"},
      {{"view", "A.TXT", "view", "B.TXT"}, "view"},
      {{"view", "A.TXT", "#P12345678"}, "no pass-on key"},
      {{"#P12345678", "view", "A.TXT"}, "view"},
  };
  for (const auto& c : cases) {
    CommandLine cl = parse(c.args);
    EXPECT_EQ(cl.action, Action::UsageError) << c.mentions;
    // Only a part of the error text is compared, so its wording may change as long as it still
    // names the argument or the rule.
    EXPECT_NE(cl.error.find(c.mentions), std::string::npos) << cl.error;
  }
}

}  // namespace
