// The program `zeph`: reads the command line (command_line.h), sets the drive
// root and the command tail, puts the terminal into the program's hands (screen
// and raw keyboard, given back on every way out) and runs ZEPH. Exit codes: 0
// when the main menu is left, 1 after a fatal error (through GODOS), 2 for a
// usage error, which is reported before the terminal is touched.
#include <cstdio>
#include <filesystem>
#include <string>

#include "program/command_line.h"
#include "program/zeph.h"
#include "runtime/expr.h"
#include "runtime/record_file.h"
#include "runtime/screen.h"
#include "runtime/storage_place.h"
#include "runtime/terminal.h"
#include "runtime/terminal_restore.h"
#include "services/messages.h"
#include "services/native.h"

#ifndef ZEPH_VERSION
#define ZEPH_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  const zeph::CommandLine cl = zeph::parseCommandLine(argc, argv);
  switch (cl.action) {
    case zeph::CommandLine::Action::Help:
      std::fputs(zeph::usageText().c_str(), stdout);
      return 0;
    case zeph::CommandLine::Action::Version:
      std::printf("zeph %s\n", ZEPH_VERSION);
      return 0;
    case zeph::CommandLine::Action::UsageError:
      std::fprintf(stderr, "zeph: %s\n%s", cl.error.c_str(), zeph::usageText().c_str());
      return zeph::kUsageExitCode;
    case zeph::CommandLine::Action::Run:
    case zeph::CommandLine::Action::View:
      break;
  }

  if (!cl.root.empty()) {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(cl.root, ec);
    if (ec || !std::filesystem::is_directory(root, ec)) {
      std::fprintf(stderr, "zeph: --root %s: no such directory\n", cl.root.c_str());
      return zeph::kUsageExitCode;
    }
    // Absolute, so that a change of the current directory later cannot move the data.
    rt::setDriveRoot(root.string());
  }
  if (!cl.db.empty()) {
    const rt::ServerPlace place = rt::parseServerSetting("url=" + cl.db + "\nschema=" +
                                                         (cl.schema.empty() ? "zeph" : cl.schema) + "\n");
    if (!place.problem.empty()) {
      std::fprintf(stderr, "zeph: --schema takes a name of letters, digits and _\n");
      return zeph::kUsageExitCode;
    }
    rt::setServerPlace(place);
  }
  std::string viewName;
  if (cl.action == zeph::CommandLine::Action::View) {
    std::string whyNot;
    viewName = zeph::viewName(cl.file, whyNot);
    if (viewName.empty()) {
      std::fprintf(stderr, "zeph: view %s: %s\n", cl.file.c_str(), whyNot.c_str());
      return 1;
    }
  }
  setCommandTail(cl.tail);
  rt::setCommandTail(cl.tail);

  std::string why;
  if (!rt::startTerminal(&why)) {
    std::fprintf(stderr, "zeph: %s\n", why.c_str());
    return 1;
  }
  setEndProcessing([] {
    // A message left on the status line by the step that ends the program ("Exiting
    // to DOS") would vanish with the full screen; say it again on the restored terminal.
    std::string last = statusLineOpen() ? rt::screen().rowText(rt::kRows) : std::string();
    rt::stopTerminal();
    const auto first = last.find_first_not_of(' '), end = last.find_last_not_of(' ');
    if (first != std::string::npos) std::fprintf(stderr, "zeph: %s\n", last.substr(first, end - first + 1).c_str());
  });
  // SIGTERM and SIGHUP end the program as GODOS does, at the next wait for a key,
  // so that the station gives back what it keeps on disk for itself.
  rt::term::setOrderlyEnd([](int sig) { GODOS(128 + sig); });
  if (cl.action == zeph::CommandLine::Action::View)
    zeph::runView(viewName);
  else
    ZEPH();
  rt::stopTerminal();
  return 0;
}
