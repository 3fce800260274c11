// The report viewer: a full-screen, read-only browser over a text file of any
// length (the file routines of view_routines.h do the reading). CLEANRPT_ shows
// screen output of a report in it; `zeph view FILE` shows any text file.
//
// The screen: row 1 a message, rows 2-24 the text (light grey on blue), row 25
// the status line: "Rows:" (the file lines shown in the scrolling rows),
// "Columns:" (the file columns shown in the scrolling columns), "Marked:" (the
// range P prints) and the keys. Values too long for their field take a compact
// form (range_text.h), never a cut one.
//
// Keys (letters in either case, with Ctrl or with Alt):
//   Up Down PgUp PgDn        a line / a screen of scrolling rows
//   Ctrl-PgUp Ctrl-PgDn      the start / the end of the file
//   Left Right Home End      10 columns / the left side / so that the end of the
//                            longest shown line is in view; Right goes no
//                            further than End would (past it no line has text)
//   S, A                     search (a to z in either case) from the line after
//                            the first shown one, forward; A again with the
//                            same text
//   R, C, U                  freeze rows at the top / columns at the left
//                            (pointed at with a bar), unfreeze both
//   T, B                     mark the first / last line to print (pointed at)
//   P                        print the marked range (all when nothing is
//                            marked) to a printer or a Disk file
//   F1                       the viewer's key help; F1 there: the help topic
//   Esc, RejectKey           leave
//
// Frozen rows keep the lines they showed when frozen; the scrolling rows below
// them go on from there, so row r of the screen (2..24) shows line top + r - 2
// of the file (top: ViewState::top), and the Rows value names
// the lines of the scrolling rows: top + frozen rows ... top + 22 (no further
// than the last line once the end is known). PgDn and Ctrl-PgDn stop with the
// last line on row 24, and "*** End of Report ***" shows when it is there.
// Columns are alike: the Columns value names the file columns of the scrolling
// columns.
//
// Long work (a search, Ctrl-PgDn, reading to the end to print) stops on Esc or
// RejectKey typed while it runs, and says so on row 1; what was read stays
// read. Other keys typed meanwhile wait for their turn.
//
// Ctrl-PgDn on a large file draws the last screen first, found by reading back
// from the end, and counts the lines afterwards while the viewer waits for a
// key (Rows: "(counting)" until then); a key other than Esc that comes first
// finishes the count (Esc stops it) before it acts.
//
// Marks never pass the last line; a mark set on a frozen row marks the line
// that row shows. Printing to Disk refuses what diskNameRefusal()
// (services/report_names.h) refuses and the file being viewed; a Disk file is
// tidied by FIXFILE_ afterwards. A bottom mark above the top mark prints
// nothing and says so.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/view_file.h"

namespace viewer {

// The state of one viewer run.
struct ViewState {
  int64_t top = -1;            // first file line on row 2; -1 / -2: nothing drawn yet
  int64_t requestedTop = 1;
  int64_t left = -1;           // file column of the first screen column
  int64_t requestedLeft = 1;   // always 1 + 10k
  uint8_t rowLock = 1;         // 1 + frozen rows
  uint8_t columnLock = 1;      // 1 + frozen columns
  int64_t frozenTop = 1;       // top when the rows were frozen: what they show
  int64_t markedTop = 0, markedBottom = 0;  // 0: not marked
  int64_t linesKnown = 0;
  int16_t endKnown = 0;
  std::string lineBuffer;      // the line read by Down for row 24
  std::string searchText;      // STRING(30)
  // The end drawn before the lines are counted (tailShown); top is then unknown.
  bool tailShown = false;
  ViewFile::Tail tail;
  bool leave = false;          // a failure that ends the run

  int page() const { return 23 - (rowLock - 1); }
  int width() const { return 80 - (columnLock - 1); }
};

}  // namespace viewer

// Shows the file (a DOS name) until the user leaves.
void VIEW_(std::string_view fileName);

// Redraws the text area for the requested top and left and makes them current.
void VIEWSHOW_(viewer::ViewState& state);

// The viewer's fixed texts 1..13; any other number gives a blank text.
std::string VIEWMSG_(int n);

// The key help: a window that any key closes (F1 there shows the help topic).
void VIEWHELP_();

// Pointing with a bar: kind 'R' rows to freeze (1..22), 'C' columns to freeze
// (1..79), 'L' a line to mark (1..23). n gives the start and receives the
// position picked (Enter): 1; Esc or RejectKey: 0. Any other kind is a
// programming error: the message, then the program ends with exit code 1.
uint8_t VIEWPOINT_(char kind, int64_t& n);

// Paints the frozen rows ('R', rows 2 .. lock) or columns ('C', columns
// 1 .. lock - 1) bright white on red.
void VIEWLOCK_(char kind, uint8_t lock);
// Unfreezes rows and columns: rows 2-24 in the text colours, a full redraw next.
void VIEWUNLOCK_(viewer::ViewState& state);

// S: asks for a text (state.searchText) and searches from the line after the
// first shown one. A: the same with the stored text. The line found or 0;
// kViewStopped when stopped with Esc, kViewError after a read error (shown).
int64_t VIEWSEARCH_(viewer::ViewState& state);
int64_t VIEWSEARCHA_(viewer::ViewState& state);

// Prints lines markedTop .. markedBottom (0: from the first / to the last) to
// `device` with the printer codes of PC_ as the destination dialog prepared
// them. 1: printed; 0: nothing printed (an empty range, Esc while reading to
// the end); kViewStopped: Esc while printing, what was sent stays;
// kViewError: shown to the user.
int16_t VIEWPRINT_(std::string_view device, viewer::ViewState& state);

namespace viewer {
// Screen colours.
inline constexpr uint8_t kTextColour = 0x17;     // light grey on blue
inline constexpr uint8_t kFrozenColour = 0x4F;   // bright white on red
inline constexpr uint8_t kMessageColour = 0x1F;  // bright white on blue: row 1
inline constexpr uint8_t kStatusColour = 0x30;   // black on cyan: row 25
inline constexpr uint8_t kStatusKeyColour = 0x3F;  // bright white on cyan: its keys
inline constexpr uint8_t kBarColour = 0x70;      // black on light grey: the pointing bar

// Messages of the viewer beyond the fixed thirteen.
inline constexpr std::string_view kSearchStopped = "*** Search Stopped ***";
inline constexpr std::string_view kReadingStopped = "*** Reading Stopped ***";
inline constexpr std::string_view kPrintingStopped = "*** Printing Stopped ***";
inline constexpr std::string_view kNothingToPrint = "*** Nothing to Print ***";
inline constexpr std::string_view kCounting = "(counting)";
}  // namespace viewer
