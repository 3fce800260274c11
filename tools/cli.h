// The command line of zeph-data: `zeph-data COMMAND [ARGS] [--option VALUE]...`.
// Every option but --help and the flags below takes a value (`--root DIR` or
// `--root=DIR`); options may come before or after the command; a lone "-" is an
// argument (stdin). A flag given is an option with an empty value.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kFlags[] = {"allow-duplicate-invoices", "remove-placeholders",
                                          "repair"};
bool isFlag(const std::string& name);

struct CommandLine {
  std::string command;
  std::vector<std::string> args;
  std::map<std::string, std::string> options;   // "root" -> "DIR"
  bool help = false;

  std::optional<std::string> option(const std::string& name) const;
};

// Parses argv; on a malformed line returns nullopt and sets `error`.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error);

// Exit codes of every command.
constexpr int kExitOk = 0;        // done (check: nothing wrong)
constexpr int kExitFailed = 1;    // bad input, a file problem, or check found something wrong
constexpr int kExitUsage = 2;     // the command line itself is wrong
