// DOS device names and where their output goes on this machine.
//
// The procedures name report outputs the DOS way: a file name, or one of the
// devices PRN (the standard printer), LPT1 to LPT3 (the parallel ports), CON
// (the console) and NUL (nothing). As on DOS, a device name is recognised in any
// case, with a trailing ":" ("LPT1:") or an extension ("PRN.TXT"), and behind a
// drive or directory ("C:\LPT1").
//
// Each device maps to a setting, a target string of one of two forms:
//   "|command"  the output is fed to the command's standard input (run by
//               /bin/sh, its own output discarded): "|lp -s -d office"
//   "path"      the output is written to that file or device file:
//               "/dev/usb/lp0", "/tmp/printed.txt"
// A setting is the program's own, never built from a record field or a typed
// name (a printer's name or port in the printer file only picks which setting).
// For a queue of its own a port is set to "|lp -s -d NAME"; for a printer that
// takes the report's printer codes unchanged, "|lp -s -d NAME -o raw".
// As shipped: PRN is "|lp -s" (the system's default print queue); LPT1 to LPT3
// are blank, which means "as PRN"; CON is "/dev/null", because the console is
// the program's own full screen and report text written onto it would wreck
// the display (the program shows screen reports in its viewer instead); NUL is
// always nothing. A test points PRN at a file to capture what is printed.
//
// A file name is used the DOS way too: "\" separates directories, a leading
// drive letter ("C:") is dropped, and a name that starts at the root ("\RPT\A.TXT")
// lies under the drive root (record_file.h); other names are relative to the
// current directory.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace rt {

struct DeviceSettings {
  std::string printer = "|lp -s";           // PRN, and any output that cannot be opened
  std::array<std::string, 3> ports{};       // LPT1..LPT3; blank: as PRN
  std::string console = "/dev/null";        // CON
};

// The program-wide device settings (change them before a report opens).
DeviceSettings& deviceSettings();

enum class DosDevice { None, Printer, Lpt1, Lpt2, Lpt3, Console, Null };

// The device a DOS name stands for; None for an ordinary file name.
DosDevice dosDevice(std::string_view name);

// Whether a name is one DOS keeps for a device, recognised as dosDevice() does:
// the devices above and also AUX, COM1..COM9, LPT4..LPT9 and CLOCK$, which the
// program does not print to but which no file may be called.
bool isDosDeviceName(std::string_view name);

// Where output to a DOS name goes: the target string of its device's setting
// (blank settings resolved), or for a file name the host path (rules above).
// NUL gives "/dev/null". A file name is never a command: one that starts with
// "|" comes back as the path "./|...".
std::string outputTarget(std::string_view name);

// A DOS file name as a host path: "\" to "/", drive letter dropped, rooted
// names under `root` ("" = the current directory).
std::string hostPath(std::string_view dosName, std::string_view root);

}  // namespace rt
