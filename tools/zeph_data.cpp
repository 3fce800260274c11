// zeph-data: sets up a company's data files and moves data in and out of them.
// See `zeph-data --help` and the README.
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "runtime/record_file.h"
#include "runtime/storage_settings.h"
#include "tool_files.h"

namespace {

// Goes to stdout when help was asked for and to stderr after a mistake, so redirected output never
// holds it by accident.
const char* kOverview =
    "usage: zeph-data COMMAND [ARGS] [--root DIR]\n"
    "\n"
    "Sets up a company's data files and moves data in and out of them.\n"
    "DIR is the drive root the program runs on (zeph --root DIR), by default the\n"
    "current directory; the tag file is always in the current directory.\n"
    "\n"
    "commands:\n"
    "  init [--heading TEXT]            create MENU/, MENU/DATA/ and every data file\n"
    "  import FILE CSV                  add the records of a CSV file (- = stdin)\n"
    "  export FILE [--key KEY] [--output CSV]\n"
    "                                   write every record as CSV\n"
    "  demo [--vendors N] [--invoices N] [--seed S] [--today YYYY-MM-DD]\n"
    "                                   create a demo company\n"
    "  check                            check every data file\n"
    "  schema                           print the SQL schema of every data file\n"
    "  copy TARGET                      copy the company to TARGET (local files or a server)\n"
    "  user add|passwd|master|grant|revoke|list|remove ...\n"
    "                                   the users who may log on\n"
    "  security [on|off]                the logon and access checks\n"
    "  set-statement [LINE1 ... LINE5]  the lines at the foot of every statement\n"
    "  set-company CODE [--name TEXT] ...\n"
    "                                   a company's name and address (INFO)\n"
    "\n"
    "`zeph-data COMMAND --help` tells more about a command.\n";

}  // namespace

// Checks run from the general to the particular: the command line, the command's name, its help,
// its options, its argument count, then the root directory. Mistakes in the command line end with
// kExitUsage and an unusable root with kExitFailed, in both cases before a command has run.
int main(int argc, char** argv) {
  std::string error;
  auto cl = parseCommandLine(argc, argv, error);
  if (!cl) {
    std::fprintf(stderr, "zeph-data: %s\n%s", error.c_str(), kOverview);
    return kExitUsage;
  }
  // No command is fine only together with --help; a bare call prints the same text but counts as a
  // usage error.
  if (cl->command.empty()) {
    std::fputs(kOverview, cl->help ? stdout : stderr);
    return cl->help ? kExitOk : kExitUsage;
  }
  // Stays null when no name matches, which is how an unknown command is told apart below.
  const CommandInfo* info = nullptr;
  for (const CommandInfo& c : commands())
    if (cl->command == c.name) info = &c;
  if (!info) {
    std::fprintf(stderr, "zeph-data: unknown command \"%s\"\n%s", cl->command.c_str(), kOverview);
    return kExitUsage;
  }
  // Answered before options and arguments are checked, so help for a command works without the
  // arguments it normally requires.
  if (cl->help) {
    std::fputs(info->usage, stdout);
    return kExitOk;
  }
  // The root option is accepted for every command because main itself uses it; any other must be
  // in the command's own list. One unknown option stops the run, so a mistyped name is reported
  // instead of ignored.
  for (const auto& [name, value] : cl->options) {
    bool known = name == "root";
    for (const std::string& o : info->options) known = known || o == name;
    if (!known) {
      std::fprintf(stderr, "zeph-data %s: unknown option --%s\n%s", info->name, name.c_str(),
                   info->usage);
      return kExitUsage;
    }
  }
  // Both limits are inclusive: with minArgs 1 and maxArgs 3, counts of 0 and 4 are refused and 1
  // to 3 pass.
  int n = static_cast<int>(cl->args.size());
  if (n < info->minArgs || n > info->maxArgs) {
    std::fprintf(stderr, "zeph-data %s: wrong number of arguments\n%s", info->name, info->usage);
    return kExitUsage;
  }
  std::string root = cl->option("root").value_or(".");
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    // Only init and demo may start from a root that does not exist yet. For the others a missing
    // root is an error, so a mistyped directory is not created.
    if (cl->command != "init" && cl->command != "demo") {
      std::fprintf(stderr, "zeph-data: %s is not a directory\n", root.c_str());
      return kExitFailed;
    }
    std::filesystem::create_directories(root, ec);
    if (ec) {
      std::fprintf(stderr, "zeph-data: cannot create %s: %s\n", root.c_str(), ec.message().c_str());
      return kExitFailed;
    }
  }
  // Must come before the command runs, since the paths of drive-root files depend on it.
  rt::setDriveRoot(root);
  // A load's page cache: with 16 MiB a million-record import or demo is as fast as
  // with 64 MiB (measured), and the demo's peak memory, two files loading at once,
  // stays well under 100 MiB whatever its size.
  rt::storageSettings().batchCacheKiB = 16 * 1024;
  // The command's own result becomes the exit code of the process.
  return info->run(*cl);
}
