// The vendor list and the mailing labels, the dialog that starts them and the
// report menu between the two. The road: the vendor print module (POINTER1)
// F5 -> CUSTLISTF "Print Tagged Items Only? (Y/N)" -> REPORT, the report
// choices menu -> CUSTLIST or LABEL, each a report description on the report
// run (screens/report.h: destination dialog, copies, cancel banner, clean-up).
//
// Tags. Both reports print the tags of tag table 1, the table the vendor print
// module fills, asked through the tag calls the program puts in force
// (services/tag_lookup.h), one lookup per vendor read. While Mem.TagOnly is not
// "N" (it starts blank) they print tagged vendors only; "N" prints every vendor
// and asks the tag file nothing.
//
// CUSTLIST, the vendor list, in name order (VEN.VNAME_KEY):
//  - a title block of two lines: the bold title between the printer's bold-on
//    and bold-off codes (PC_.BOLDON, PC_.BOLDOFF, 30 bytes each) and a double
//    rule under it;
//  - pages of 54 lines: a header of the column titles and their rules, the
//    vendors, a form feed as the footer;
//  - each kept vendor is a line of name (35), telephone "(###) ###-####" and
//    first contact (30), then an empty line. Every kept vendor gets its line,
//    also one whose name equals the vendor's before it (two vendors of one name
//    are two vendors, with their own telephone and contact).
// LABEL, one-up mailing labels, in vendor-code order (VEN.VEND_KEY):
//  - no title; pages of 58 lines with an empty header and a footer of a line
//    end and a form feed;
//  - a label is 5 lines: empty, name, address, city line, empty, the text from
//    column 3. The city line is "City, ST  ZIP" ("City,  ZIP" without a state),
//    at most 40 characters, the ZIP as #####-#### with its leading zeros and
//    without an extension of 0000 (data/zip_text.h), blank without a ZIP.
// Both check access with Access.Report and leave Mem.Action 0.
//
// CUSTLISTF, the tagged-print dialog (a form-engine dialog): a 6 x 40 window,
// centred, asking "Print Tagged Items Only? (Y/N)"; the answer goes to
// Mem.TagOnly. Saving it calls REPORT (Mem.Action 2 unless it is 3 or 4): back
// with Mem.Action 0 the dialog closes, otherwise the cursor returns to the
// question (to the leaving point for 3 and 4). Esc on the leaving point, or
// RejectKey, closes it. Access is Access.Form.
//
// REPORT, the report choices (ZEPH02): a menu of the menu engine
// (screens/menu.h), 12 x 25 centred, "Vendor List" (CUSTLIST) and "Mailing
// Labels" (LABEL), called by name; Esc leaves. Access is Access.Menu.
#pragma once
#include <cstdint>

namespace reports {

void CUSTLISTF();
void REPORT();
void CUSTLIST();
void LABEL();

// The tag table both reports print from: the vendor print module's.
inline constexpr int16_t kVendorTagTable = 1;

}  // namespace reports
