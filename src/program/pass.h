// The logon, PASS_, governed by Mem.Security (the access check CHKPASS_ is
// services/chkpass.h; the logon files program/logon_files.h).
//
// With Mem.Security 0 (as shipped, and in a company that has not switched the
// checks on) nobody is asked anything: PASS_(1) returns 1 and leaves Mem.User
// at 0, PASS_(2) returns 0 (no pass-on key), PASS_(3) returns 1, and no file is
// opened. Each job runs with Mem.CreatePolicy set to Mem.PassCreatePolicy and
// puts it back.
//
// Job 1, logon (Mem.Security set). USER_ and ACCESS_ must exist (a missing one
// ends the program: logon_files.h).
//  1. A pass-on key: when the command tail holds "#P" followed by 8 digits
//     (10000000 to 99999999) and Mem.PassKeyLogon is set, the key is looked up
//     in PASS_. A key that is there is used up (deleted: it logs on once) and
//     logs on as the user it stands for, when that user may log on
//     (userMayBeLoggedOn). An unknown, used or malformed key logs nobody on: the
//     logon goes on to the window.
//  2. The logon window (logon_window.h) when Mem.LogonScreen is set. Without it
//     there is no other way to log on: "Access denied!" and exit code 1.
// Returns 1 once somebody has logged on; every refusal ends the program (exit
// code 1; 0 when the user leaves the window with Esc or RejectKey).
//
// Job 2 (Mem.Security and Mem.PassKeyLogon set): a new pass-on key for
// Mem.User, drawn from the system's secure random source (10000000 to
// 99999999), stored in PASS_ and kept in Mem.PassKey; the key this run issued
// before is deleted first, so a run has one key at a time. A key that another
// run holds is drawn again (at most kPassKeyDraws times); returns the key, or 0
// when none could be stored. The caller puts "#P" and the key on the command
// line of the program it starts. Job 3 (same condition): deletes the key of
// Mem.PassKey (if still there) and sets Mem.PassKey to 0; returns 1. An error
// writing PASS_ ends the program through CHKERR.
#pragma once
#include <cstdint>
#include <functional>

constexpr int kPassKeyDraws = 20;

// How job 2 draws a key (false: no key could be drawn). Tests put a scripted
// draw in force; an empty one is the system's secure random source.
void setPassKeyDraw(std::function<bool(int64_t& key)> draw);

// job 1 log on, 2 create a pass-on key and return it, 3 delete it. Any other job
// is a programming error: "Invalid "Job" parameter in call to Pass_()" and the
// program ends with exit code 1.
int32_t PASS_(uint8_t job);
