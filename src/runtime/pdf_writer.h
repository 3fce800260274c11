// Report text as a PDF document, so that a statement can be mailed.
//
// The input is report text as the report writer produces it: code page 437
// bytes, lines ended by LF (a CR is dropped), a form feed (12) ending the page
// wherever it stands, NUL bytes (the padding of prepared printer codes) dropped.
// Every other byte is drawn as the glyph it shows on screen (cp437.h), so box
// lines, blocks and the DOS pictures come out as on screen.
//
// Printer codes: the report's text carries the printer codes it was prepared
// with. Those named in PdfCodes are taken out of the text; the bold pair turns
// bold on and off (bold ends at the end of a page, as a printer's does not,
// because each page must stand alone). Codes are matched byte for byte, the
// longest first.
//
// Pages: Letter size, half-inch margins, one monospaced font (DejaVu Sans Mono,
// Debian's fonts-dejavu-core) sized so that `linesPerPage` lines fill the
// printable height and the widest line fits its width. The line pitch equals
// the font's ascent plus descent, so vertical box lines join from row to row;
// the character pitch is the font's advance, so horizontal ones join too. A
// page ends at a form feed, or after `linesPerPage` lines (a report with no
// pages of its own); a form feed at the very end starts no empty page.
// An empty text gives one empty page (a PDF has at least one).
//
// The document is written to a temporary file beside `path` (created
// exclusively), flushed and renamed over `path`, so a reader never sees half a
// PDF. Failures come back as false with the reason in `why` (and errno).
#pragma once
#include <string>
#include <vector>

namespace rt {

struct PdfCodes {
  std::string boldOn, boldOff;       // shown as bold between them
  std::vector<std::string> others;   // dropped from the text (pitch, italics, custom ...)
};

// The codes of screen-prepared output: printer-code markers CHR(k) followed by
// 29 CHR(255) for k = 1..19, of which 6 is bold on and 7 bold off.
PdfCodes markerCodes();

struct PdfLayout {
  int linesPerPage = 66;             // 11 inches at 6 lines per inch; 0 or less: 66
  PdfCodes codes;
};

// Renders the text read from `textFd` (from its start; the descriptor is left
// open) as the PDF `path`.
bool writePdf(int textFd, const std::string& path, const PdfLayout& layout, std::string& why);

// Whether a file name asks for PDF output: it ends in ".pdf", in any case.
bool isPdfName(std::string_view name);

}  // namespace rt
