/*
 * Turns the arguments into a CommandLine value and starts the viewer when only a file is to be
 * shown. parseCommandLine walks the arguments once, left to right, and returns early at the first
 * mistake, through usageError, or at --help or --version. For a view, viewName checks the file and
 * makes its path relative to the current directory; runView takes that name, prepares screen, help
 * and keys, and opens the viewer last.
 */
#include "program/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "program/procedure_table.h"
#include "runtime/help.h"
#include "runtime/screen.h"
#include "services/alerts.h"
#include "services/globals.h"
#include "services/help_window.h"
#include "services/status_notice.h"
#include "viewer/viewer.h"

namespace zeph {
namespace {

// The length is tested first, which makes the reads of arg[0] and arg[1] valid. The cast is needed
// because isdigit is undefined for negative char values.
bool isPassOnKey(std::string_view arg) {
  if (arg.size() != 10 || arg[0] != '#' || (arg[1] != 'P' && arg[1] != 'p')) return false;
  for (char c : arg.substr(2))
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

CommandLine usageError(std::string message) {
  CommandLine cl;
  cl.action = CommandLine::Action::UsageError;
  cl.error = std::move(message);
  return cl;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const argv[]) {
  CommandLine cl;
  bool rootGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      // Returns without looking at what follows: "--help --bogus" shows the help, while "--bogus
      // --help" is a usage error.
      cl.action = CommandLine::Action::Help;
      return cl;
    }
    if (arg == "--version") {
      cl.action = CommandLine::Action::Version;
      return cl;
    }
    if (arg == "--root" || arg.starts_with("--root=")) {
      if (rootGiven) return usageError("--root is given twice");
      std::string_view dir;
      if (arg == "--root") {
        if (i + 1 >= argc) return usageError("--root needs a directory");
        // The next argument is taken as the value whatever it looks like, and ++i keeps the loop
        // from reading it again as an option.
        dir = argv[++i];
      } else {
        dir = arg.substr(7);
      }
      if (dir.empty()) return usageError("--root needs a directory");
      cl.root = dir;
      rootGiven = true;
      continue;
    }
    // --db URL [--schema NAME]: the company's files on a server, whatever its setting says.
    if (arg == "--db" || arg.starts_with("--db=") || arg == "--schema" || arg.starts_with("--schema=")) {
      // Only the --db and --schema spellings get here, so the prefix is enough to tell them apart.
      // For "--schema=acme" the name has 8 characters and the value starts at 9, after the equals
      // sign. A later --db or --schema replaces an earlier one.
      const bool db = arg.starts_with("--db");
      const std::string name = db ? "--db" : "--schema";
      std::string_view value;
      if (arg == name) {
        if (i + 1 >= argc) return usageError(name + " needs a value");
        value = argv[++i];
      } else {
        value = arg.substr(name.size() + 1);
      }
      if (value.empty()) return usageError(name + " needs a value");
      if (db && !value.starts_with("postgresql://") && !value.starts_with("postgres://"))
        return usageError("--db takes a postgresql:// URL");
      (db ? cl.db : cl.schema) = value;
      continue;
    }
    // The word counts as a command once, and only while no pass-on key has been read; otherwise it
    // falls through to "unexpected argument". Options such as --root may still follow the file.
    if (arg == "view" && cl.action == CommandLine::Action::Run && cl.tail.empty()) {
      if (i + 1 >= argc) return usageError("view needs a file");
      cl.action = CommandLine::Action::View;
      cl.file = argv[++i];
      if (cl.file.empty()) return usageError("view needs a file");
      continue;
    }
    if (arg.starts_with("-")) return usageError("unknown option " + std::string(arg));
    if (arg.starts_with("#")) {
      if (!isPassOnKey(arg))
        return usageError("a pass-on key is #P followed by 8 digits, not " + std::string(arg));
      if (!cl.tail.empty()) return usageError("only one pass-on key may be given");
      // Covers a key that comes after view; a key before it is caught by the condition on the view
      // branch.
      if (cl.action == CommandLine::Action::View) return usageError("view takes no pass-on key");
      // Rebuilt with a capital P, so "#p12345678" is stored as "#P12345678".
      cl.tail = "#P" + std::string(arg.substr(2));
      continue;
    }
    return usageError("unexpected argument " + std::string(arg));
  }
  // Tested after the loop because --schema may come before --db.
  if (!cl.schema.empty() && cl.db.empty()) return usageError("--schema goes with --db");
  return cl;
}

std::string usageText() {
  return "usage: zeph [--root DIR] [--db URL [--schema NAME]] [#Pnnnnnnnn]\n"
         "       zeph [--root DIR] view FILE\n"
         "       zeph --help | --version\n"
         "\n"
         "Runs the accounts-payable program in this terminal (at least 80x25).\n"
         "  --root DIR    the directory that holds MENU/ (the data); default: the current\n"
         "                directory. ERROR.LOG and the tag file are written to the current\n"
         "                directory.\n"
         "  --db URL      the company's files are on this PostgreSQL server, in the schema\n"
         "                NAME (default zeph), whatever MENU/SERVER.CFG says\n"
         "  #Pnnnnnnnn    log on with the pass-on key of a calling program\n"
         "  view FILE     show a text file in the report viewer (F1 there lists the keys)\n"
         "  --help        show this text\n"
         "  --version     show the version\n"
         "Exit codes: 0 normal end, 1 fatal error or refused file creation, 2 usage error.\n";
}

std::string viewName(const std::string& file, std::string& why) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file passes the type test below.
  if (::stat(file.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
    return {};
  }
  if (::access(file.c_str(), R_OK) != 0) {
    why = std::strerror(errno);
    return {};
  }
  if (file.find('\\') != std::string::npos) {
    why = "a name with \\ cannot be given as a DOS name";
    return {};
  }
  std::error_code ec;
  std::filesystem::path rel = std::filesystem::relative(std::filesystem::absolute(file, ec), ec);
  if (ec || rel.empty()) {
    why = "cannot find its place from the current directory";
    return {};
  }
  std::string name = rel.string();
  // "./" first, so that a name such as "a:b" never reads as a drive letter.
  if (!name.starts_with("../")) name = "./" + name;
  return name;
}

void runView(const std::string& name) {
  installProcedureTable();
  rt::Screen& s = rt::screen();
  // The whole screen is blanked in colour 7 on 0, and the default colour is put back before the
  // viewer starts.
  s.setHue(7, 0);
  s.blank(1, 1, rt::kRows, rt::kCols);
  s.setHueDefault();
  rt::setHelpFile("HELP.HLP");
  installHelpWindow();
  screens::installFieldNotices();
  EXTRAKEYS_(Keys.AcceptAlias, Keys.RejectAlias, Keys.EscAlias);
  VIEW_(name);
}

}  // namespace zeph
