// The logon files as the logon and the access check use them, and the company's
// security switch.
//
//  - companySecurityOn: CONTROL record 1 says the company switched the logon and
//    access checks on (its side column SECURITY is 1; zeph-data security on).
//    CONTROL is opened as every procedure opens it (OPEN_): a missing CONTROL
//    ends the program there, as the main menu would.
//  - USER_ and ACCESS_ come from the administrator (zeph-data user): opening a
//    missing one never creates it but ends the program ("User_ File not found!
//    Exiting to DOS...", exit code 1), so that a station cannot log on against
//    an empty user file. PASS_ is created silently when missing (it only holds
//    pass-on keys). All three are created for their owner alone.
//  - installAccessRecords puts the reader of ACCESS_ in force for CHKPASS_: it
//    reads only the records of the user asked about (positioning on a user with
//    no record reaches the next user's, which never counts).
#pragma once
#include <cstdint>

#include "runtime/record.h"
#include "runtime/record_file.h"

namespace zeph {

bool companySecurityOn();

void installAccessRecords();

enum class LogonFile { User, Access, Pass };

// Opens a logon file for the life of the object (OPEN_ with the rules above;
// Mem.CreatePolicy is put back afterwards) and closes it (CLOSE_) at the end,
// if this use opened it.
class LogonFileUse {
 public:
  explicit LogonFileUse(LogonFile which);
  ~LogonFileUse();
  LogonFileUse(const LogonFileUse&) = delete;
  LogonFileUse& operator=(const LogonFileUse&) = delete;

 private:
  LogonFile which_;
  int32_t openedHere_ = 0;
};

// Whether user number `user` may be logged on by a pass-on key: a user of USER_
// with a number above 0, or the master logon (-1) once the administrator has
// set its password. USER_ must be open.
bool userMayBeLoggedOn(int32_t user);

// Positions USER_ on the master logon's record (number -1, which carries the
// master logon's password); false when there is none. USER_ must be open.
bool findMasterRecord();

// Whether the current USER_ record has a password: a hash, or (until the next
// logon replaces it) one another program wrote in the clear.
bool userHasPassword();

}  // namespace zeph
