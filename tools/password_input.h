// How zeph-data takes a new password from the administrator: never from the
// command line (where every user of the machine could read it in the process
// list), but from the terminal with echo off, or from standard input for
// scripts.
//
//  - Standard input a terminal: "New password: " and "Again: " on standard
//    error, each read with echo off (the terminal's modes are put back
//    afterwards, also when a signal ends the tool meanwhile); the two must agree.
//  - Otherwise: the first line of standard input (its line end removed).
//
// A password is what the logon window lets a user type: 1 to 32 characters from
// "!" to "~" (no blanks). Capitals and small letters count the same: the password
// is returned in capitals, as the logon compares it.
#pragma once
#include <string>

// True with the password in `password`; false with the reason in `error`.
// The caller wipes `password` (rt::wipeSecret) once it is hashed.
bool readNewPassword(std::string& password, std::string& error);

// The rule above; empty when `password` keeps it, else why not.
std::string passwordProblem(const std::string& password);
