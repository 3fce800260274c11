// The commands of zeph-data. Each gets the parsed command line (its --root already
// applied as the drive root), says what it did on stdout, reports problems on
// stderr as "zeph-data: ..." and returns the exit code (cli.h).
#pragma once
#include "cli.h"

int cmdInit(const CommandLine& cl);
int cmdImport(const CommandLine& cl);
int cmdExport(const CommandLine& cl);
int cmdDemo(const CommandLine& cl);
int cmdCheck(const CommandLine& cl);
int cmdSchema(const CommandLine& cl);
int cmdUser(const CommandLine& cl);
int cmdSecurity(const CommandLine& cl);
int cmdCopy(const CommandLine& cl);
int cmdSetStatement(const CommandLine& cl);
int cmdSetCompany(const CommandLine& cl);

struct CommandInfo {
  const char* name;
  int (*run)(const CommandLine&);
  int minArgs, maxArgs;
  std::vector<std::string> options;   // besides root
  const char* usage;                  // the --help text
};
const std::vector<CommandInfo>& commands();
