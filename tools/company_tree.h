// The company tree: MENU/ and MENU/DATA/ under the drive root with every data file
// that lives there, CONTROL record 1 holding the heading and ADS record 1 holding
// five (blank) statement lines. Files that exist are kept as they are; only the
// heading is rewritten when one is asked for. The tag file lives in the program's
// current directory and is left to the program, which creates it; the logon files
// are set up by the administrator (zeph-data user).
#pragma once
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kDefaultHeading = "ACCOUNTS PAYABLE";

struct TreeReport {
  std::vector<std::string> lines;   // what was done, one line per file
};

// True when `heading` fits CON:HEADING (22 code-page-437 characters).
bool checkHeading(const std::string& heading, std::string& error);
// Creates what is missing. `setHeading`: also rewrite the heading of an existing
// CONTROL file. False (error set) when a file cannot be created or written.
bool initTree(const std::string& heading, bool setHeading, TreeReport& report,
              std::string& error);
