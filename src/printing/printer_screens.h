// The printer table and form (GETPRNCTL__, UPDPRNCTL__) and the printer
// chooser GETPRNCTL_ with its port question. Each screen is a description
// handed to the table or form engine (screens/table.h, form.h).
//
// GETPRNCTL__: PrnCtl_ in name order, a window of 17 rows by 49 columns in
//   the middle of the screen, eleven printers a page (name and port). Entered
//   with Mem.Action 4 it is a lookup: Enter leaves with the printer in PC_ and
//   Mem.Action 0; Esc leaves with nothing chosen. Ins, F10 and Del add, change
//   and delete through UPDPRNCTL__ while Rpt.PrinterUpdates is on. An empty
//   table asks whether to add a printer.
// UPDPRNCTL__: one printer on the full screen: its name (the key, all 32
//   characters), its port (LPT1, LPT2, LPT3 or None) and its 19 codes, 20
//   characters of each shown and typed. A code another program stored longer
//   (up to its 30) is shown by its first 20 with "»" after them, and stays whole
//   unless those 20 are changed, when the code becomes what was typed. A record
//   whose codes were prepared for output (printer_control.h) is never written:
//   saving says which code and keeps the cursor on it.
// GETPRNCTL_(name, port): chooses a printer for a report. The printer `name`
//   (Rpt.PrinterName when none is given) is looked up with all its characters;
//   when there is none the table opens as a lookup. A printer with no port is
//   asked for one ("What port is this printer on?") and the port is stored
//   (printer_port.h: held, re-read, only the port set). Esc or RejectKey on the
//   question opens the table, where Esc gives up; a port another station keeps
//   held through the wait is used for this report without being stored, and
//   the user is told. Returns 1 with the printer in PC_, Rpt.PrinterName set,
//   and Rpt.PrinterPort and `port` set to the DOS device it prints on
//   (printerDevice: LPT1..LPT3, else PRN); `name` gets the printer's name
//   (clipped). 0 when given up. Mem.Action is as on entry either way.
#pragma once
#include <cstdint>
#include <string>

void GETPRNCTL__();
void UPDPRNCTL__();
uint8_t GETPRNCTL_(std::string* name = nullptr, std::string* port = nullptr);

namespace printing {

// The port question's and the table's windows (screen row, column).
inline constexpr int kPortRow = 10, kPortCol = 21;
inline constexpr int kTableRow = 5, kTableCol = 16;

}  // namespace printing
