/*
 * Splits argv into a command, its arguments and its options, stopping at the first malformed
 * argument with a message in `error`.
 */
#include "cli.h"

std::optional<std::string> CommandLine::option(const std::string& name) const {
  auto it = options.find(name);
  if (it == options.end()) return std::nullopt;
  return it->second;
}

bool isFlag(const std::string& name) {
  for (const char* f : kFlags)
    if (name == f) return true;
  return false;
}

std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      std::string name = a.substr(2), value;
      size_t eq = name.find('=');
      // Without '=' eq is npos and substr gives the whole name, so both spellings are tested
      // alike.
      if (isFlag(name.substr(0, eq))) {
        if (eq != std::string::npos) {
          error = "--" + name.substr(0, eq) + " takes no value";
          return std::nullopt;
        }
      } else if (eq != std::string::npos) {
        // Only the first '=' splits: --root=a=b gives the value "a=b". The value is copied before
        // resize cuts it off the name.
        value = name.substr(eq + 1);
        name.resize(eq);
      } else if (i + 1 < argc) {
        // The next argument is taken as it stands, and ++i keeps the loop from reading it again.
        value = argv[++i];
      } else {
        error = "--" + name + " needs a value";
        return std::nullopt;
      }
      if (cl.options.count(name)) {
        error = "--" + name + " is given twice";
        return std::nullopt;
      }
      cl.options[name] = value;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      error = "unknown option " + a;
      return std::nullopt;
    } else if (cl.command.empty()) {
      cl.command = a;
    } else {
      cl.args.push_back(a);
    }
  }
  return cl;
}
