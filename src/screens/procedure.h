// What every screen description shares. A table (table.h), a form (form.h) and
// a menu (menu.h) are each a description handed to its engine, and the three
// descriptions have one skeleton, told here once:
//
//  name      the procedure's name ("VENDOR_UPD"), for the messages of a
//            programming error.
//  files     the data files the procedure opens through OPEN_ when it starts, in
//            the order listed, then its own file (a table's list, a form's
//            record) unless it is listed among them, then CONTROL when it shows
//            the heading. On leaving, CLOSE_ closes them in the reverse order,
//            each only when this call opened it: a file the caller has open is
//            used as the caller left it and stays open.
//  heading   CON.HEADING of CONTROL record 1, centred at its place (a form, a
//            menu); a company whose CONTROL has no record 1 shows it blank.
//  access    the CHKPASS_ level checked once the files are open; refused, the
//            procedure closes what it opened and returns with the request not
//            done (a table before its window is drawn, a form and a menu after).
//  hooks     functions of the description's own, each run at one documented
//            moment, that return what they changed (Change) so that the engine
//            redraws, reads again or leaves only when told. Every engine has:
//              onEntry    first of all, before any file is opened;
//              afterOpen  the files open, the access check passed, the window
//                         drawn, before the first record is shown;
//              refresh    once per cycle, before the cycle's ACCEPT, with the
//                         current record in its buffer;
//              onLeave    last, after the window is closed and before the files
//                         are closed (it returns nothing: the procedure is ending).
//            Each engine adds its own (a list line's related records, hot keys,
//            field rules, a save step): its header says when each runs.
//  at        location strings for CHKERR, one per checked file operation
//            (TableLocations, FormLocations). The menu's only file read, the
//            heading, tolerates a missing record and is not checked.
//
// A hook sees and steers the running procedure through the engine's run
// interface (TableRun, FormRun, MenuRun): the screen, the request, select().
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/record_file.h"

namespace screens {

// What a hook changed. Flags, or-ed; each engine acts on all of them:
//   Redraw  what is shown changed: the engine shows it again (a table its page's
//           lines and details, a form every field, a menu its window's drawing,
//           heading and choices).
//   Refill  the records behind the screen changed: a table reads its page again
//           from its first line (as after a delete); a form or menu, which hold no
//           page, show everything again.
//   Leave   leave now with the request not done (Mem.Action as on entry).
//   Done    leave now with the request carried out: Mem.Action 0 (a table with the
//           highlighted record chosen; a form writes nothing more).
//   NextLine a table's bar moves on one line as the Down key moves it (scrolling
//           at the page's end, staying on the list's last record), after any
//           Redraw or Refill; forms and menus ignore it.
enum class Change : uint8_t { None = 0, Redraw = 1, Refill = 2, Leave = 4, Done = 8, NextLine = 16 };

constexpr Change operator|(Change a, Change b) {
  return static_cast<Change>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool has(Change set, Change flag) {
  return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) != 0;
}
constexpr bool leaves(Change c) { return has(c, Change::Leave) || has(c, Change::Done); }

// A data file as a procedure opens it: the file, its program-wide open flag
// (Mem.VendorsOpen ...) and its name for OPEN_'s messages.
struct FileUse {
  rt::RecordFile* file = nullptr;
  uint8_t* openFlag = nullptr;
  std::string_view name{};
};

// The files one call of a procedure opened, closed again in reverse.
class OpenFiles {
 public:
  OpenFiles() = default;
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;

  // `files` in order, then `own` (when it names a file not listed), then CONTROL
  // when `withControl`.
  void open(const std::vector<FileUse>& files, const FileUse& own, bool withControl);
  void close();   // CLOSE_ of each, in the reverse order of opening

 private:
  struct Opened {
    FileUse use;
    int32_t here = 0;
  };
  std::vector<Opened> opened_;
};

// Record buffers and current records a called procedure must not change for
// its caller (a lookup or a hot key that reads other records into a buffer the
// caller is editing): taken when made, put back when it ends. The current record
// is read again by its record number (when it is gone meanwhile the file has no
// current record), then the buffer gets back its bytes as they were, edits
// included.
class KeptRecords {
 public:
  explicit KeptRecords(std::vector<rt::RecordFile*> files);
  ~KeptRecords();
  KeptRecords(const KeptRecords&) = delete;
  KeptRecords& operator=(const KeptRecords&) = delete;

 private:
  struct Kept {
    rt::RecordFile* file;
    int64_t pointer;
    std::vector<uint8_t> bytes;
  };
  std::vector<Kept> kept_;
};

// Where the heading stands, inside the window. Row 0: no heading (CONTROL is not
// opened for it).
struct HeadingDef {
  int row = 0, col = 0, width = 22;
  int attr = -1;   // -1: the window's colour
};

// The heading text: CON.HEADING of record 1 centred in `width`; blank when
// CONTROL has no record 1 (the error is cleared).
std::string readHeading(const HeadingDef& h);

}  // namespace screens
