// zeph-data init: the directory tree and every data file under the drive root.
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "company_tree.h"
#include "tool_files.h"

int cmdInit(const CommandLine& cl) {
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
