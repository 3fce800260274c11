// SETDEST_: readies Mem.Device and the printer codes for one pass of a report.
//  1 Printer: the printer codes (INITPC_PRN_); a blank Mem.Device becomes "PRN".
//  2 Screen:  the screen codes (INITPC_VIEW_); Mem.Device becomes a fresh
//             reserved temporary name (RANDOMFILE_) when it is blank or names
//             no reservation of this station that still stands -- the last
//             pass's file was shown and removed -- so every pass has its own.
//  3 Disk:    the disk codes (INITPC_DISK_); Mem.Device must hold the name.
// The code preparations are called by name: until the printer-control file is
// in the build they are passed over.
//
// Returns false, the last error set, when no temporary name could be reserved.
// A Disk pass without a name, or any other destination, is a programming
// error: "Filename missing from Mem:Device" / "Invalid call to SetDest_()"
// through PAUSEMSG_, and the program ends with exit code 1.
#pragma once
#include <cstdint>

bool SETDEST_(uint8_t destination);
