// The printer-control file PRNCTL_ (prefix PC_) and its record buffer as the
// reports use it: a printer's name, its port and 19 control codes of 30 bytes
// (code k at offset 36 + 30 * (k - 1): 1..3 pitch 10/12/15, 4..5 lines 6/8,
// 6..7 bold on/off, 8..9 italics, 10..11 underline, 12..19 custom 1..8).
//
// Reports print the code fields of PC_ wherever they want an effect. Before a
// run the buffer holds the chosen printer's codes and is then prepared for the
// destination; the preparation changes the buffer only, never the file:
//   INITPC_PRN_   printer: each code clipped of its trailing blanks and padded
//                 with NULs (a 30-character code goes out whole, no NUL);
//   INITPC_VIEW_  screen: each code becomes its marker, CHR(k) and 29 CHR(255),
//                 the markers the viewer and the PDF writer (rt::pdfCodes())
//                 know: 6 bold on, 7 bold off;
//   INITPC_DISK_  disk: 30 NULs each, removed from the finished file.
// Each first checks Rpt.PrnCtlSize against the record size the file has (606):
// a program built with another layout shows "You have changed the PrnCtl_
// file!" and ends with exit code 1.
//
// A prepared buffer is never written back: preparedCode() tells a prepared code
// field from a stored one (stored codes end in blanks unless all 30 bytes are
// used), and every write of PC_ (the printer form, the port write) checks it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "data/records.h"

namespace printing {

inline constexpr int kCodeCount = 19;
inline constexpr int kCodeSize = 30;
inline constexpr int kVisibleCodeSize = 20;   // what the printer form shows and takes of a code
inline constexpr int kRecordSize = 606;

// The code field k (1..19) of a printer record.
rt::StringField& codeField(PrnCtlRecord& rec, int k);
const rt::StringField& codeField(const PrnCtlRecord& rec, int k);
// The code's name as the printer form labels it ("Bold On", "Custom 3").
std::string_view codeName(int k);

// The 30-byte marker of code k.
std::string marker(int k);

// Whether the code field k of `rec` holds what a preparation leaves there in
// place of a stored code: a marker, or NUL padding at its end.
bool preparedCode(const PrnCtlRecord& rec, int k);
// The first prepared code field of `rec` (1..19), 0 when none.
int firstPreparedCode(const PrnCtlRecord& rec);

// The DOS device a printer's port prints on: "LPT1".."LPT3" as stored (in any
// case, blanks around ignored), "PRN" for anything else ("None", blank, a
// value another program stored), so a port never names a file.
std::string printerDevice(std::string_view port);

}  // namespace printing

// Opens PrnCtl_ through OPEN_ under the name "PrnCtl_" unless Rpt.PrnCtlOpen
// says it is open already, with Mem.PrnCtlCreatePolicy as the create policy for
// that call (put back afterwards). openedHere: 1 when this call opened it.
void OPENPC_(int32_t& openedHere);
// Closes PrnCtl_ only when the matching OPENPC_ opened it (CLOSE_).
void CLOSEPC_(int32_t& openedHere);

void INITPC_PRN_();
void INITPC_VIEW_();
void INITPC_DISK_();
