// The definitions of every data file the program uses: layout, keys, place and
// attributes, described once as data (runtime/file_def.h). The record buffers,
// the record-file manager and the data tool zeph-data all read them from here.
//
// Guarantees:
//  - Each layout is the exact byte layout the package's files share: fields follow
//    one another without gaps and add up to the record size; GROUP fields overlay
//    the fields inside them.
//  - Date fields carry FieldRole::DayNumber (1 = 1 January 1801, 0 = no date).
//  - Definitions are built on first use (function-local statics), so they may be
//    used from any static initialiser; a definition never moves once built.
//  - Names: FileDef::name is the file's name in messages and in zeph-data
//    ("VENDORS", "PRNCTL_", "TAGFILE_", "USER_"); field and key names carry no
//    prefix ("CODE", "VEND_KEY").
#pragma once
#include <string_view>
#include <vector>

#include "runtime/file_def.h"

namespace data {

// The vendor statuses the vendor form offers (TYPEMUS); what other programs of
// the package, the demo company included, write there.
inline constexpr const char* kVendorActive = "Active";
inline constexpr const char* kVendorNonActive = "Non-Active";

// Accounts-payable files (under MENU/DATA of the drive root).
const rt::FileDef& vendorsDef();    // VENDORS, prefix VEN
const rt::FileDef& orderapDef();    // ORDERAP, prefix OR2: invoices
const rt::FileDef& paymentpDef();   // PAYMENTP, prefix IN2: payments
const rt::FileDef& productsDef();   // PRODUCTS, prefix PRO
// Code tables (MENU/DATA), company and heading files (MENU).
const rt::FileDef& taxcodeDef();    // TAXCODE, prefix TAX
const rt::FileDef& netcodeDef();    // NETCODE, prefix NET
const rt::FileDef& shipDef();       // SHIP, prefix SHI
const rt::FileDef& infoDef();       // INFO, prefix INF: not creatable
const rt::FileDef& adsDef();        // ADS, prefix ADS: no key; record 1 holds the lines
const rt::FileDef& controlDef();    // CONTROL, prefix CON: not creatable, no reuse
// The program's own files.
const rt::FileDef& prnCtlDef();     // PRNCTL_ (MENU/PRNCTL_.DAT), prefix PC_: printers
const rt::FileDef& tagFileDef();    // TAGFILE_ (current directory), prefix TF_: no owner id
// The logon files, in the logon directory (MENU), created for their owner alone.
const rt::FileDef& userDef();       // USER_, prefix U_: side column PASSHASH
const rt::FileDef& accessDef();     // ACCESS_, prefix A_
const rt::FileDef& passDef();       // PASS_, prefix P_

// USER_, ACCESS_ and PASS_ (by name, so copies of a definition count too): the
// administrator sets them up (zeph-data user); zeph-data init leaves them out.
bool isLogonFile(const rt::FileDef& def);

// Side columns (FileDef::sideColumns) by number.
namespace side {
constexpr int ControlSecurity = 0;  // CONTROL.SECURITY: 1 switches the logon and access checks on
constexpr int UserPassHash = 0;     // USER_.PASSHASH: the password's hash
}  // namespace side

// Points the tag file at another name (relative to the current directory, or
// absolute). Call it only while the tag file is closed.
void setTagFilePath(std::string_view path);

// Every definition above, in the order listed.
const std::vector<const rt::FileDef*>& allFileDefs();
// The definition named `name` (FileDef::name, any case: "vendors", "PrnCtl_"),
// or nullptr.
const rt::FileDef* findFileDef(std::string_view name);

}  // namespace data
