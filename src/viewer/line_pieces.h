// How a report text file falls into the lines the viewer shows, and what of a
// line is shown. Pure functions over bytes: the file routines (view_file.h) read
// the file, these decide.
//
// Lines ("pieces"):
//  - A line ends at a line feed (10) that does not begin a printer-code marker
//    (markers.h; code 10 is a line feed). Carriage returns (13) straight after
//    that line feed belong to the line end, except one that begins a marker.
//  - A line holds at most 1023 bytes (the width of one physical read in the
//    original routines); a longer one goes on as the next line. The cut is
//    never inside a marker: a marker that would straddle it starts the next
//    line, so no line shows half a marker and printing still sees it whole.
//  - The carriage returns that end a line are taken up to 65,535 bytes from the
//    line's start (a longer run goes on as lines of their own), so a line's
//    length always fits the line index's 16-bit steps.
//  - The last line may lack a line feed. An empty file has no lines.
// A line's content is its bytes before the line feed; the length is all the
// bytes it takes in the file, line end included.
//
// Window of a line (what is shown from a column on): markers take no column.
// Skipping to startColumn counts every other byte, carriage returns included;
// then bytes are copied until `width` are copied or the line ends, passing over
// markers and carriage returns. The window is padded with blanks to `width`.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace viewer {

inline constexpr size_t kReadLimit = 1023;
inline constexpr size_t kMaxLineBytes = 65535;
// Bytes from a line's start that always suffice for nextPiece to decide: the
// longest line and a marker's look-ahead.
inline constexpr size_t kPieceLookahead = kMaxLineBytes + 32;

struct Piece {
  size_t content = 0;     // bytes of the line before its line end
  size_t length = 0;      // bytes the line takes, line end included (0: no line)
  bool needMore = false;  // the bytes given do not decide it: give more
};

// The line that starts at b[0], given `n` bytes from there; `atEof`: the file
// ends after them. With atEof, or with n >= kPieceLookahead, it always decides;
// with fewer bytes it may ask for more. An empty rest of the file is no line.
Piece nextPiece(const uint8_t* b, size_t n, bool atEof);

// Whether the line feed at b[lf] ends a line whatever line it is in, so that a
// line surely starts after it, wherever the reading began: it begins no marker,
// is followed by fewer than kMaxCrRun carriage returns (a line of at most 1023
// bytes with them stays far below the longest line) and then by a byte that is
// neither a carriage return nor a marker's fill, or by the end of the file.
// Yes gives that start in `start`; Undecided when the `n` bytes given end
// before it is known (never with atEof).
inline constexpr size_t kMaxCrRun = 16;
enum class SureEnd { No, Yes, Undecided };
SureEnd sureLineEnd(const uint8_t* b, size_t lf, size_t n, bool atEof, size_t& start);

// The window of a line's content from startColumn (1 = the first), `width`
// bytes, padded with blanks. A width below 1 gives an empty window.
void lineWindow(std::string_view content, int64_t startColumn, int64_t width, std::string& out);

// The shown text of the whole content: markers and carriage returns left out.
void shownText(std::string_view content, std::string& out);

// Letters a to z to A to Z, nothing else (accented letters are not folded).
void upperAscii(char* p, size_t n);

}  // namespace viewer
