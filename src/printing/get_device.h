// GETDEVICE_: the dialog that asks where a report goes -- Printer, Screen or
// Disk, the printer or file name, and the number of copies. A dialog of the
// form engine (screens/form.h), 8 rows by 50 columns at screen row 9, column
// 17, under the title " Please choose a destination for the report ".
//
// The fields, in the order the cursor visits them:
//   the destination menu  Printer, Screen, Disk (from the viewer: Printer,
//                         Disk); Enter, Tab or the item's first letter picks.
//   Printer: the printer name, all 32 characters of a printer's name shown and
//            kept, chosen through GETPRNCTL_ (the printer table when the name
//            is not on file, the port question when it has none); Mem.Device
//            gets the printer's port; then the copies (at least 1).
//   Screen:  Mem.Device is a fresh reserved temporary file (RANDOMFILE_), the
//            name shows "CON", copies is 1; straight to the final stop.
//   Disk:    the file name, up to 30 characters, refused with the one name
//            check's message (diskNameRefusal: ".DAT" names and their
//            companions, the program's files, devices, "+" ...) and the
//            cursor left on it; copies is 1; then the final stop.
//   the final stop        Enter or AcceptKey accepts; any other key beeps.
// AcceptKey runs through the fields left with their values as they stand and
// accepts at the final stop; RejectKey, and Esc on the menu, cancel. The
// cursor never stops on a field the chosen destination does not use (Up from
// the final stop of a Disk report goes to the file name, never to copies).
// The printer-control file is opened around the dialog (OPENPC_/CLOSEPC_)
// and PC_ holds the codes of the destination chosen (INITPC_PRN_ /
// INITPC_VIEW_ / INITPC_DISK_).
//
// Returns 1 with destination (1 Printer, 2 Screen, 3 Disk), copies and
// Mem.Device set. Returns 0 when cancelled: destination, copies and Mem.Device
// are as on entry, and a temporary file the dialog reserved is removed, as it
// is whenever the user changes the destination away from Screen.
#pragma once
#include <cstdint>

uint8_t GETDEVICE_(uint8_t& destination, int16_t& copies, bool fromViewer = false);

namespace printing {

// The dialog's window on the screen (row, column of its top-left corner).
inline constexpr int kDeviceRow = 9, kDeviceCol = 17;

}  // namespace printing
