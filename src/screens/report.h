// The report engine: every report of the program (statements, code listings,
// the vendor list, labels) is one ReportDesc handed to runReport, which carries
// out the report run every report follows: the destination asked once, then
// one pass per copy (or, with the run-again option, as long as the user says
// "Y"), each pass a title block of its own and the body appended to it.
//
// The run (files, access, then the passes):
//  1. onEntry; the files opened in order (procedure.h), the tag check's open,
//     the printer control file; the main file's current record remembered;
//     CHKPASS_ with `access` (refused: everything closed, return); afterOpen.
//  2. Mem.Device blank, destination 1, copies 1; GETDEVICE_ (cancelled: return).
//  3. Each pass:
//     - later passes with runAgain ask "Run Report Again?" (PAUSEYN_): not "Y"
//       ends the run;
//     - SETDEST_; the status line opened with "Building Index"; startPass;
//     - the title block printed to Mem.Device as a report of its own (creating
//       or replacing a file); a name that cannot be opened ("Cannot create NAME:
//       reason") is shown with PAUSEMSG_ and ends the run: nothing goes to paper;
//     - the append sign put before Mem.Device (unless it has one), the body
//       opened with the page header and footer, every record of the loop read:
//       processed counted, the tag check asked, a kept record counted printed,
//       onRecord run and its detail printed; a body that kept no record
//       still gets its page (the header and the footer); endPass before the
//       body closes (after a stop too);
//       the sign taken away again;
//     - a pass stopped by the user gets the cancel banner (SHOWCANCEL_); the
//       pass's print job is sent (rt::endReportPass) after the banner, so the
//       title, body and banner are one job; CLEANRPT_ when the output was
//       made; the status line closed;
//       the remembered record read again (one deleted meanwhile by another
//       station is forgotten, not an error).
//     - a stopped pass ends the run: the copies still to come are not printed.
//  4. onLeave; the printer control file, the tag check and the files closed in
//     the reverse order.
//
// Progress: the status line shows
//   "<records> Records, <processed> Processed, <printed> Printed,  <Esc> to Abort"
// (records the file's count at the start of the pass) at most once per time
// slice (Rpt.SliceMs) and once more, exactly, at the end of the pass. The
// keyboard is looked at once per time slice too: Esc or RejectKey stops the
// pass; any other key is taken and "<Esc> to abort.  Any other key to
// continue." waits for one: Esc or RejectKey then stops, any other goes on.
//
// Sections are fields with pictures at (line, column) of the section, 1-based,
// plus fixed texts; a section is as many lines as its `lines`, trailing blanks
// cut; `formFeed` ends its last line with a form feed (a page footer that moves
// the paper on). A field marked `pageNumber` shows the page being printed.
//
// Location strings: `at.read` for the record loop's reads, `at.reread` for the
// remembered record read again; other failures of the remembered record than
// "not found" go to CHKERR there.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/binding.h"
#include "runtime/report.h"
#include "screens/key_reader.h"
#include "screens/procedure.h"

namespace screens {

class ReportRun;

struct ReportText {
  int line = 1, col = 1;
  std::string text;            // code page 437 bytes, printer codes included
};

struct ReportField {
  int line = 1, col = 1;
  std::string picture;         // picture.h
  rt::Binding value{};
  bool pageNumber = false;     // shows the page number instead of `value`
};

struct ReportSectionDef {
  int lines = 0;               // 0: the section is absent
  std::vector<ReportText> texts{};
  std::vector<ReportField> fields{};
  bool formFeed = false;
};

// The lines of a section with its values as they are now.
rt::ReportSection renderSection(const ReportSectionDef& s, int page);

// The tag check: asked for every record read, by its record number. `open`
// and `close` frame the run (the tag file's OPENTF_/CLOSETF_); any may be empty,
// `tagged` empty keeps every record.
struct TagCheck {
  std::function<void()> open{};
  std::function<bool(int64_t recordNumber)> tagged{};
  std::function<void()> close{};
};

struct ReportLocations {
  std::string_view read{};
  std::string_view reread{};
};

struct ReportDesc {
  // ---- the skeleton (procedure.h)
  std::string_view name{};
  FileUse file{};                        // the main file the record loop reads
  std::vector<FileUse> files{};          // opened before it (or around it, when listed)
  const uint8_t* access = nullptr;       // the level CHKPASS_ checks (nullptr: 0)
  ReportLocations at{};

  // ---- the record loop: the main file in key order, limited by a range of the
  // key and/or a filter (key_reader.h), then by the tag check.
  int key = 0;
  std::optional<KeyRange> range{};
  RecordFilter filter{};
  TagCheck tags{};

  // ---- the layout
  int pageLength = 66;                   // lines per page, header and footer included; 0: one endless page
  ReportSectionDef title{};              // the title block, once per pass
  ReportSectionDef pageHeader{};
  ReportSectionDef detail{};             // once per kept record
  ReportSectionDef pageFooter{};
  bool runAgain = false;                 // ask "Run Report Again?" after each pass

  // ---- hooks (procedure.h). Leave (or Done) from onEntry, afterOpen,
  // startPass or endPass ends the run (a pass under way is closed first, as at
  // its end, without the banner); from onRecord it ends the record loop only.
  std::function<Change()> onEntry{};
  std::function<Change(ReportRun&)> afterOpen{};   // files open, access passed, before the dialog
  std::function<Change(ReportRun&)> startPass{};   // after SETDEST_, before the title block
  // A kept record in the buffer, before its detail: working values, extra
  // sections through run.print. Leave: the loop ends before this record's
  // detail, and the pass goes on as after the last record (endPass, the copies).
  std::function<Change(ReportRun&)> onRecord{};
  // The loop over (also when the user stopped it: a statement under way gets
  // its footer before the banner), the body still open.
  std::function<Change(ReportRun&)> endPass{};
  std::function<void(ReportRun&)> onLeave{};
};

// What the hooks of a report may see and do.
class ReportRun {
 public:
  virtual ~ReportRun() = default;
  virtual uint8_t destination() const = 0;     // 1 Printer, 2 Screen, 3 Disk
  virtual int pass() const = 0;                // 1 for the first
  virtual int64_t processed() const = 0;       // records read this pass
  virtual int64_t printed() const = 0;         // records kept this pass
  virtual int page() const = 0;                // the body's page, 0 before the first
  virtual bool stopped() const = 0;            // the user stopped this pass (Esc, RejectKey)
  // Prints a section of the description's own into the body (a group's
  // heading or total). False with the last error set when it could not.
  virtual bool print(const ReportSectionDef& section) = 0;
};

void runReport(const ReportDesc& report);

}  // namespace screens
