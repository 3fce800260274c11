// Settings of the data files, kept in this one place: the owner ids each file is
// created and opened with, and the initial name of the tag file.
//
// An owner id is a short secret handed to the record-file manager with every open
// and create. The values are the package's own (its other programs open the same
// files with them), so they are settings with fixed values rather than literals
// spread over the layouts. The tag file has no owner id.
#pragma once
#include <string_view>

namespace data::settings {

// VENDORS, ORDERAP, PAYMENTP, PRODUCTS, TAXCODE, NETCODE, SHIP, ADS, PrnCtl_.
inline constexpr std::string_view kBusinessOwnerId = "tuzo";
// CONTROL (the heading file).
inline constexpr std::string_view kControlOwnerId = "gelbo";
// INFO (the companies file).
inline constexpr std::string_view kInfoOwnerId = "Pelvark";
// USER_, ACCESS_, PASS_ (the logon files).
inline constexpr std::string_view kLogonOwnerId = "KRYLTEX";

// Where the logon files are, under the drive root: the company's own MENU/,
// beside CONTROL, so that every station of a company reads the same users
// whatever directory it was started from.
inline constexpr std::string_view kLogonDirectory = "MENU";

// The tag file's name, relative to the process's current directory. The program
// may point the tag file elsewhere at run time (data::setTagFilePath).
inline constexpr std::string_view kTagFileName = "TagFile_.DAT";

}  // namespace data::settings
