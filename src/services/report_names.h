// The names of report outputs: the one check of a typed Disk file name, and the
// append sign of Mem.Device.
//
// A report run writes its title block to the name in Mem.Device and appends its
// body and its cancel banner to the same name with a "+" before it. Mem.Device
// is STRING(31): a name of up to kDeviceNameWidth (30) characters, as the
// destination dialog takes it, plus that "+", so the body never goes to a name
// cut short by one character.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kDeviceNameWidth = 30;   // a printer port or file name as typed
inline constexpr size_t kDeviceWidth = 31;       // Mem.Device: the name and a leading "+"

// Why a typed Disk file name cannot take a report, as the dialog's one-line
// message (at most 30 characters); empty when the name is fine. The check is
// on the name's last part (after any drive or directory), blanks clipped,
// without regard to case. Refused:
//  - a blank name ("Enter a file name");
//  - a name starting with "+" (it would read as the append sign);
//  - a name ending in ".DAT": a data file (`Name cannot end with ".DAT"`);
//  - a data file's or the unit journal's companions: NAME.DAT-wal, -shm,
//    -journal, NAME.DAT.lck, UNITS.JNL and its own;
//  - the program's own files: ERROR.LOG, HELP.HLP, the logon files USER_.DAT,
//    ACCESS_.DAT and PASS_.DAT, the tag file (Tag.FileName);
//  - the temporary files of screen reports and their viewer indexes, "$TR" or
//    "$TI" + 5 digits + ".TMP", which belong to whichever station made them;
//  - a DOS device name: PRN, LPT1.., COM1.., CON, NUL, AUX, CLOCK$, also with an
//    extension ("PRN.TXT") as DOS reads it.
// Used by the destination dialog and by the viewer's print command.
std::string_view diskNameRefusal(std::string_view name);

// Puts the append sign before `device` unless it has one (blanks before it
// are skipped); true when this call added it, to be undone by unmarkAppend.
bool markAppend(std::string& device);
// Takes the "+" away again when markAppend added it.
void unmarkAppend(std::string& device, bool added);
