// The viewer's file routines: what the report viewer and the report clean-up
// call to read, search, print and clean report text files. One file is open for
// viewing at a time, from VIEWOPEN__ to VIEWCLOSE__ (view_file.h holds it).
//
// Names are DOS file or device names (runtime/dos_names.h): "$TR48213.TMP",
// "\RPT\MAY.TXT", "LPT1". Lines count from 1 and are 64-bit, as are offsets, so
// reports beyond 4 GiB read as any other. What a line is and what of it is shown
// is in line_pieces.h; printer-code markers in markers.h.
//
// The caller keeps two variables per open file and passes them to every
// reading routine, which keeps them up to date:
//   linesKnown  lines known to exist: the highest line read so far, or, once
//               the end is known, all lines of the file
//   endKnown    1 once a read has found the end of the file
// Both start at 0 after VIEWOPEN__. (The routines keep their own index, which
// may run ahead; these say only what the reads so far have shown.)
//
// Errors: every routine clears the run time's last error (errors.h) when it
// succeeds and sets it when it fails, and then says so in its result: a read
// error is never given as a line or as the end of the file. The reading
// routines take an optional `stop`, asked on the calling thread every 256 KiB
// of reading (every few milliseconds at most when a long pass is shared among
// threads, view_file.h): when it returns true the routine ends with
// kViewStopped (the viewer's Esc), leaving the last error clear.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/view_file.h"

inline constexpr int16_t kViewError = -1;    // failed; the last error says why
inline constexpr int16_t kViewStopped = -2;  // the stop check asked to stop

// Opens the file read-only for viewing (closing one that was open). False with
// the last error set: 2 missing, 5 no access or not a regular file.
bool VIEWOPEN__(std::string_view name);
// Closes the file and drops its line index.
void VIEWCLOSE__();

// Puts the window of line `line` (from startColumn, width bytes, padded with
// blanks) in buffer. 1: the line exists; 0: it is past the end (buffer blank,
// endKnown set); kViewError, kViewStopped.
int16_t VIEWREAD__(int64_t line, std::string& buffer, int64_t startColumn, int16_t width, int64_t& linesKnown,
                   int16_t& endKnown, const viewer::StopCheck& stop = {});

// The longest shown length, trailing blanks removed, of lines first + 1 ...
// last + 1 (the arguments count from 0) as seen from each line's second column;
// lines past the end are none. kViewError, kViewStopped.
int16_t VIEWLEN__(int64_t first, int64_t last, int64_t& linesKnown, int16_t& endKnown,
                  const viewer::StopCheck& stop = {});

// The first line at or after fromLine whose shown text holds `text`, a to z
// compared as capitals (no other letters folded), trailing blanks of the text
// ignored: its number, or 0 when there is none (endKnown is set then) or the
// text is blank. kViewError, kViewStopped.
int64_t VIEWSEARCH__(std::string_view text, int64_t fromLine, int64_t& linesKnown, int16_t& endKnown,
                     const viewer::StopCheck& stop = {});

// Copies lines fromLine ... toLine as they are to `device` (a port opens the
// port's setting, a file name creates or replaces the file), every marker
// replaced by its code from `codes`, the 606 bytes of the printer record (code k
// at offset 36 + 30 * (k - 1)). Lines past the end are none; when no line is in
// the range nothing is written and the device is not opened. 1: done;
// kViewError (also when codes is not 606 bytes, or device is the file being
// viewed), kViewStopped (what was copied stays).
int16_t VIEWPRINT__(std::string_view device, int64_t fromLine, int64_t toLine, std::string_view codes,
                    const viewer::StopCheck& stop = {});

// Rewrites the disk report `name` as clean text in place (fix_file.h). False
// with the last error set; the report is then as it was. A PDF report
// (rt::isPdfName) is left as it is: the report writer has finished it.
bool FIXFILE__(std::string_view name);

// FIXFILE__ with "Fixing NAME . . ." on the status line while it works. The
// caller checks the last error afterwards.
void FIXFILE_(std::string_view name);

namespace viewer {
// The file open for viewing (for tests and benchmarks).
ViewFile& viewedFile();
}  // namespace viewer
