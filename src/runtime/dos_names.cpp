/*
 * Decides where output to a DOS name goes. A name is first reduced to its bare upper-case base and
 * compared with the devices; a match takes its target from the shared settings, and anything else
 * becomes a host path. The settings are read on each call, so a change applies from the next
 * outputTarget on.
 */
#include "runtime/dos_names.h"

#include <cctype>

#include "runtime/record_file.h"

namespace rt {
namespace {

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimBlanks(std::string_view t) {
  size_t b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

bool hasDrive(std::string_view n) {
  return n.size() >= 2 && n[1] == ':' && std::isalpha(static_cast<unsigned char>(n[0]));
}

// The part of a name DOS matches against its devices: "C:\\X\\prn.txt" -> "PRN".
std::string deviceBase(std::string_view name) {
  std::string_view n = trimBlanks(name);
  size_t slash = n.find_last_of("\\/");
  // With a separator present, the cut after the last one has removed the drive too; only "C:PRN"
  // needs this branch.
  if (slash != std::string_view::npos) n = n.substr(slash + 1);
  else if (hasDrive(n)) n = n.substr(2);
  n = n.substr(0, n.find_first_of(".:"));  // "PRN.TXT", "LPT1:"
  return upperAscii(n);
}

}  // namespace

DeviceSettings& deviceSettings() {
  static DeviceSettings s;
  return s;
}

bool isDosDeviceName(std::string_view name) {
  if (dosDevice(name) != DosDevice::None) return true;
  std::string base = deviceBase(name);
  if (base == "AUX" || base == "CLOCK$") return true;
  // The length test comes first so that base[3] exists; it also leaves COM10 an ordinary name.
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

DosDevice dosDevice(std::string_view name) {
  std::string base = deviceBase(name);
  if (base == "PRN") return DosDevice::Printer;
  if (base == "LPT1") return DosDevice::Lpt1;
  if (base == "LPT2") return DosDevice::Lpt2;
  if (base == "LPT3") return DosDevice::Lpt3;
  if (base == "CON") return DosDevice::Console;
  if (base == "NUL") return DosDevice::Null;
  return DosDevice::None;
}

std::string hostPath(std::string_view dosName, std::string_view root) {
  std::string n(trimBlanks(dosName));
  if (hasDrive(n)) n.erase(0, 2);
  for (char& c : n)
    if (c == '\\') c = '/';
  if (!n.empty() && n[0] == '/') {
    size_t b = n.find_first_not_of('/');
    // Dropping the leading slashes keeps a rooted name off the host's own root: with root "/data",
    // "C:\RPT\A.TXT" becomes "/data/RPT/A.TXT", and with an empty root "RPT/A.TXT".
    n = b == std::string::npos ? std::string() : n.substr(b);
    if (!root.empty()) n = std::string(root) + (root.back() == '/' ? "" : "/") + n;
  }
  return n;
}

std::string outputTarget(std::string_view name) {
  const DeviceSettings& s = deviceSettings();
  switch (dosDevice(name)) {
    case DosDevice::Printer: return s.printer;
    // A blank port follows whatever PRN is set to at this moment.
    case DosDevice::Lpt1: return s.ports[0].empty() ? s.printer : s.ports[0];
    case DosDevice::Lpt2: return s.ports[1].empty() ? s.printer : s.ports[1];
    case DosDevice::Lpt3: return s.ports[2].empty() ? s.printer : s.ports[2];
    case DosDevice::Console: return s.console;
    case DosDevice::Null: return "/dev/null";
    case DosDevice::None: break;
  }
  // Only a device setting may name a command: a file name the user typed that
  // starts with "|" is a file of that name, never a command to run.
  std::string path = hostPath(name, driveRoot());
  // A target starting with "|" means a command, so "|lp" typed as a file name becomes "./|lp".
  if (!path.empty() && path[0] == '|') path.insert(0, "./");
  return path;
}

}  // namespace rt
