// The program's command line:
//
//   zeph [--root DIR] [--db URL [--schema NAME]] [#Pnnnnnnnn]
//                                       run; DIR stands for the root of the DOS drive
//   zeph --help | --version
//   zeph [--root DIR] view FILE         show any text file in the report viewer
//
// `--root DIR` (or `--root=DIR`) names the directory that stands for the drive
// root (default: the current directory). "#P" with 8 digits is the logon pass-on
// key of a calling program; it becomes the DOS command tail that COMMAND_LINE
// returns. `view FILE` opens FILE in the viewer and ends when the viewer is
// left (no logon, no menu: it shows a file the user can read anyway; printing
// from it uses the printers of DIR). Anything else is a usage error: the caller prints `error` and the
// usage text and ends with exit code 2, before the terminal is touched.
#pragma once
#include <string>

namespace zeph {

struct CommandLine {
  enum class Action { Run, Help, Version, UsageError, View };
  Action action = Action::Run;
  std::string root;    // empty: the current directory
  std::string tail;    // the DOS command tail ("" or "#P12345678")
  std::string db;      // --db: the server's URL, empty for the company's own setting
  std::string schema;  // --schema (with --db), empty for the default
  std::string error;   // for UsageError: what was wrong, one line
  std::string file;    // for View: the file as given
};

CommandLine parseCommandLine(int argc, const char* const argv[]);

// The text for --help (also printed after a usage error), ending in a newline.
std::string usageText();

constexpr int kUsageExitCode = 2;

// For View: the name the viewer opens FILE by (relative to the current
// directory, as DOS names are), or "" with `why` when FILE cannot be viewed
// (missing, not a regular file, unreadable). Checked before the terminal is
// touched.
std::string viewName(const std::string& file, std::string& why);

// Runs the viewer on `name` (from viewName) with what it needs of the program:
// the procedure table (printers, the destination dialog), the help file, the
// key aliases.
void runView(const std::string& name);

}  // namespace zeph
