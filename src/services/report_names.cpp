/*
 * Checks a typed file name, mostly by its upper-cased last part, and returns the first refusal
 * that applies as a view of a literal, which outlives the argument. A separate pair puts a "+"
 * before a device name and removes it, the first one's result telling the second whether there is
 * anything to undo.
 */
#include "services/report_names.h"

#include <array>
#include <cctype>

#include "runtime/dos_names.h"
#include "services/chkerr.h"
#include "services/globals.h"

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view clip(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The last part of a DOS or host name: after any "\", "/" or drive letter.
std::string_view lastPart(std::string_view n) {
  size_t slash = n.find_last_of("\\/");
  if (slash != std::string_view::npos) return n.substr(slash + 1);
  // Reached only without a slash: "C:A.TXT" gives "A.TXT", while "C:\DIR\A.TXT" was already cut
  // after its last backslash.
  if (n.size() >= 2 && n[1] == ':' && std::isalpha(static_cast<unsigned char>(n[0]))) return n.substr(2);
  return n;
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// "$TR12345.TMP" / "$TI12345.TMP" (upper case).
bool isScreenTemporary(std::string_view n) {
  // The length test comes first so that the indexing and substr(8) stay in range.
  if (n.size() != 12 || n[0] != '$' || n[1] != 'T' || (n[2] != 'R' && n[2] != 'I') || n.substr(8) != ".TMP")
    return false;
  for (size_t i = 3; i < 8; ++i)
    if (!std::isdigit(static_cast<unsigned char>(n[i]))) return false;
  return true;
}

// Expects an upper-case name; the pairs cover forms such as "X.DAT-WAL" and "X.JNL.LCK".
bool isCompanion(std::string_view n) {
  for (std::string_view file : {".DAT", ".JNL"})
    for (std::string_view side : {"-WAL", "-SHM", "-JOURNAL", ".LCK"})
      if (endsWith(n, std::string(file) + std::string(side))) return true;
  return endsWith(n, ".JNL");
}

}  // namespace

std::string_view diskNameRefusal(std::string_view name) {
  std::string_view typed = clip(name);
  if (typed.empty()) return "Enter a file name";
  if (typed.front() == '+') return "Name cannot start with \"+\"";
  std::string base = upper(lastPart(typed));
  if (endsWith(base, ".DAT")) return "Name cannot end with \".DAT\"";
  if (isCompanion(base)) return "Name belongs to a data file";
  // A blank tag file name is skipped by the empty test below; otherwise "C:\", whose last part is
  // empty too, would match it and not reach "Enter a file name".
  const std::string tagFile = upper(lastPart(clip(Tag.FileName)));
  // (The logon files USER_.DAT, ACCESS_.DAT and PASS_.DAT end in ".DAT".)
  for (std::string_view own : {std::string_view(kErrorLogName), std::string_view("HELP.HLP"),
                               std::string_view(tagFile)})
    if (!own.empty() && base == own) return "Name is a file of the program";
  if (isScreenTemporary(base)) return "Name is kept for screen output";
  if (rt::isDosDeviceName(base)) return "Name is a device, not a file";
  if (base.empty()) return "Enter a file name";  // "C:\" or "DIR\"
  return {};
}

// " X" becomes "+ X"; " +X" stays as it is and gives false.
bool markAppend(std::string& device) {
  size_t first = device.find_first_not_of(' ');
  if (first != std::string::npos && device[first] == '+') return false;
  device.insert(0, "+");
  return true;
}

// With added false, a "+" that was there before markAppend stays.
void unmarkAppend(std::string& device, bool added) {
  if (added && !device.empty() && device.front() == '+') device.erase(0, 1);
}
