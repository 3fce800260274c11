// zeph-data init: the directory tree and every data file under the drive root.
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "runtime/record_file.h"
#include "runtime/storage_place.h"
#include "company_tree.h"
#include "tool_files.h"

int cmdInit(const CommandLine& cl) {
  // --db puts the company on a server: the setting beside CONTROL names it, and
  // every file is made as a table there.
  if (auto url = cl.option("db")) {
    rt::ServerPlace place = rt::parseServerSetting("url=" + *url + "\nschema=" +
                                                   cl.option("schema").value_or("zeph") + "\n");
    if (!place.problem.empty()) {
      complain("--db takes a postgresql:// URL and --schema a name of letters, digits and _");
      return kExitUsage;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(rt::driveRoot()) / "MENU", ec);
    if (std::string e = rt::writeServerSetting(rt::driveRoot(), place); !e.empty()) {
      complain("cannot write the server setting: " + e);
      return kExitFailed;
    }
    std::printf("Company on the server, schema %s (%s)\n", place.schema.c_str(), rt::kServerSettingPath);
  } else if (cl.option("schema")) {
    complain("--schema goes with --db");
    return kExitUsage;
  }
  std::string heading = cl.option("heading").value_or(std::string(kDefaultHeading));
  std::string error;
  if (!checkHeading(heading, error)) {
    complain(error);
    return kExitFailed;
  }
  TreeReport report;
  if (!initTree(heading, cl.option("heading").has_value(), report, error)) {
    complain(error);
    return kExitFailed;
  }
  for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
  std::printf("Company data ready under %s\n", rt::driveRoot().c_str());
  return kExitOk;
}
