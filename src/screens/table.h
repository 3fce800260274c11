// The table engine: every scrolling list of the program (the vendor table, the
// code tables, the payment lists) is one TableDesc handed to runTable, which
// carries out the common table behaviour once: the three fields and the cycle,
// the page table, the locator with type-ahead, paging, the more-above and
// more-below marks, add / copy-add / multi-add / change / view / delete through
// the file's form, lookup mode, hot keys, the empty-file behaviour and the
// access checks.
//
// The run, and where the description's hooks run (procedure.h):
//   onEntry      first of all: no file, no screen yet.
//   (the files open, the entry access check, the window, the column rules)
//   afterOpen    before the first page is filled.
//   every cycle  the marks, Mem.Action = the request, the highlighted record
//                read, refresh, the details; the one-shot stop; ACCEPT; hot keys
//                first, then the keys of every field, then the field's own keys.
//   lineRefresh  whenever a list line is drawn, with its record in the buffer.
//   onLeave      after the window closed, before the files close.
//
// Guarantees:
//  - Only the visible page lives in memory: at most pageRows (record number,
//    key value) pairs. A keystroke reads at most a page of records by key, plus
//    two to recompute the first/last bounds when the file's record count changed.
//  - The file is the truth: the highlighted record is re-read before every key;
//    when another station deleted it, the page is filled again around the place
//    it held, without a message. Marks are recomputed whenever RECORDS differs
//    from the count they were computed for, so they stay true as other stations
//    add and delete.
//  - The table never holds a record. It opens its file through OPEN_ and closes
//    it through CLOSE_ (only when it opened it), and releases the key cache.
//  - Exit: Mem.Action = 0 with the chosen record in the file's record buffer
//    when a record was chosen (lookup mode, a chooser, AcceptKey with
//    Browse.AcceptSelects); otherwise Mem.Action is its entry value.
//  - Refusals ("You may not Add records!", "You may not Delete records!") go to
//    Mem.Message with a beep and are shown on the status line until the next key
//    (a table has no message line of its own).
//  - Unexpected file errors go to CHKERR with the table's location strings.
//  - The field-by-field Esc (key code 256, the keypad "*") goes back one step per
//    key: a typed locator is cleared first, the cursor staying on the list; the
//    next takes the cursor to the leaving point, which waits for a key; Esc there
//    leaves, any other key goes back into the list. RejectKey leaves from anywhere.
//
// Behaviour decided here where the rules leave a gap (each is sound and tested):
//  - When the highlighted record vanished, the page is filled around the record
//    that now follows its key value (its successor; the last record when none).
//  - Positioning after or before the page re-reads the page's last or first
//    record; when that record vanished meanwhile, the record found in its place
//    is not passed over.
//  - The bar is never left on an empty line: after a re-fill it is kept within
//    the lines filled.
//  - After multi-add mode the page is filled around the last record added.
//  - Stepping back Browse.LocateContext records before a target reads those
//    records (a range or filter counts only the records the list shows).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/accept.h"
#include "runtime/record_file.h"
#include "screens/key_reader.h"
#include "screens/procedure.h"
#include "screens/window_layout.h"
#include "services/globals.h"

namespace screens {

class TableRun;

// One column of a list line, at a window column inside the bar (barCol ..
// barCol + barWidth - 1): a field of the list's record through a picture, or,
// when `value` is bound, another value (a related record's field read by
// lineRefresh, a computed one).
struct ListColumn {
  int col = 0;
  int line = 1;           // the row inside a list line of several rows (1..lineHeight)
  int field = 0;          // field index in the list file's definition
  std::string picture{};  // picture.h notation
  rt::Binding value{};    // bound: shown instead of `field`
};

// Vertical rules between a list's columns: a line at each window column from the
// list frame's top border row to its bottom border row, joined to the lines it
// meets. The rule stays on every list line as lines are drawn, blanked and scrolled.
struct ColumnRules {
  std::vector<int> cols{};
  int top = 0, bottom = 0;
  rt::FrameStyle style = rt::FrameStyle::Single;
};

// A key that calls a procedure for the highlighted record. Before the call the
// highlighted record is in the file's record buffer (when the cursor is on the
// list) and Mem.Action is 0. What it returns is acted on (procedure.h Change):
// Refill re-reads the page from its first line; Redraw shows the lines and
// details again; Leave leaves; Done leaves with the highlighted record chosen.
// The cursor then stays on the field it was on.
struct HotKey {
  int key = 0;
  std::function<Change(TableRun&)> procedure{};
  // The key acts on the highlighted record only: it is answered on the list
  // when the list has records; elsewhere (the leading points, an empty list)
  // it is taken and nothing happens.
  bool needsRecord = false;
};

// Location strings for CHKERR, per operation.
struct TableLocations {
  std::string_view lineRead{};        // reading the record of a line that shows more than its key
  std::string_view forwardRead{};     // NEXT in a forward fill
  std::string_view backwardRead{};    // PREVIOUS in a backward fill
  std::string_view positionBefore{};  // re-reading the page's first record before a backward fill
  std::string_view positionAfter{};   // re-reading the page's last record before a forward fill
  std::string_view currentRecord{};   // reading the highlighted record
  std::string_view boundsFirst{};     // reading the first record of the list
  std::string_view boundsLast{};      // reading the last record of the list
};

// Access levels handed to CHKPASS_ (pointers to the program-wide settings, so a
// change of the setting is seen by the next call).
struct TableAccess {
  const uint8_t* entry = &Access.TableEntry;
  const uint8_t* add = &Access.Add;
  const uint8_t* change = &Access.Change;
  const uint8_t* remove = &Access.Delete;
  const uint8_t* view = &Access.View;
};

// What outlives one call of a table: the record to pre-fill a copy-add with.
struct TableMemory {
  std::vector<uint8_t> savedRecord;
  bool copyReady = false;
};

struct TableDesc {
  // ---- the skeleton (procedure.h)
  std::string_view name{};
  FileUse file{};                 // the list's file
  std::vector<FileUse> files{};   // files opened before it (or around it, when it is listed)
  TableAccess access{};           // .entry on entering; the others before each request

  // ---- the list
  int key = 0;       // key index of the list's order
  int keyField = 0;  // field index the locator fills (the key's first field)
  int pageRows = 10;
  // The records the list shows: a range of the key and/or a filter.
  std::optional<KeyRange> range{};
  RecordFilter filter{};

  // ---- the screen: the window, the list (line 1's bar at listRow/barCol), the
  // column rules, the locator, the marks and the detail area.
  WindowLayout window{};
  std::string help{};
  int listRow = 0, barCol = 0, barWidth = 1, lineHeight = 1;
  int listAttr = -1, barAttr = -1;
  std::vector<ListColumn> columns{};
  ColumnRules columnRules{};
  // The locator: typed keys find the first record at or after the typed value.
  // Its picture gives its width and what it takes: a text picture ("@s8") any
  // printable key, a numeric one ("@n9") the characters of a number (digits,
  // and "." or "-" when the picture has decimals or a sign; other keys beep and
  // change nothing), the number typed going into the key field. Shown as typed,
  // from locatorCol. Empty: the table has no locator; printable keys do nothing.
  int locatorRow = 0, locatorCol = 0;
  std::string locatorPicture{};
  // The key is stored in capitals (its entry field is upper case): the locator
  // takes a small letter as its capital, so that "b" finds the codes from "B"
  // instead of passing over every capital to the last record.
  bool locatorUpper = false;
  int upMarkRow = 0, downMarkRow = 0, markLeftCol = 0, markRightCol = 0;
  std::vector<rt::DisplayDef> details{};  // the detail area, shown again on every key

  // ---- requests
  // Permissions fixed when the table is built.
  bool addAllowed = true, changeAllowed = true, deleteAllowed = true;
  // Enter and AcceptKey choose the highlighted record whatever the request
  // (a chooser such as the vendor chooser).
  bool chooser = false;
  // Keys the table does not answer at all: each is taken and nothing happens, no
  // refusal and no beep (a chooser has no Del and no multi-add; a list that
  // only shows records, such as the products a vendor carries, answers none of
  // the four). The empty list's own add is not a key: it still runs, and with
  // adds not allowed it says "There are no records available" and leaves.
  bool answersInsert = true, answersCopy = true, answersDelete = true, answersMultiAdd = true;

  // The form procedure (empty: none; add, change and delete then change nothing).
  std::function<void()> form{};
  // The table's own add in place of calling the form for an add (a table that
  // stores a placeholder first). Called like the form: Mem.Action 1, the record
  // buffer blank or pre-filled for a copy, no current record; it leaves
  // Mem.Action 0 and the new record current when it added one.
  std::function<void()> add{};
  std::vector<HotKey> hotKeys{};
  // Settings that differ from the program-wide Browse settings.
  std::function<void(BrowseGroup&)> settings{};

  // ---- hooks (procedure.h), each given the running table
  // First of all, before the files open and the screen is built (a list that is
  // always a lookup sets Mem.Action 4 here; a table entered for an add sets its
  // defaults). Leave: return at once, nothing opened; Done: the same with
  // Mem.Action 0.
  std::function<Change()> onEntry{};
  // The files open, the entry access check passed and the window drawn, before
  // the first page is filled (a total computed once). The page is then filled
  // around the file's current record when the table is a lookup, as always.
  // Redraw/Refill: nothing more to do yet; Leave/Done: leave before the first key.
  std::function<Change(TableRun&)> afterOpen{};
  // Every cycle, with the highlighted record in the buffer (the buffer cleared on
  // an empty page), before the details are shown: related records the details
  // show (the vendor of the highlighted invoice). Leave/Done leave. Refill
  // re-reads the page, Redraw draws its lines again; then the highlighted record
  // is read again and refresh runs once more (only its Leave or Done count
  // then), so the details show the highlighted line's related records and not
  // those lineRefresh read for the last line drawn.
  std::function<Change(TableRun&)> refresh{};
  // Each time a list line is drawn, with that line's record in the buffer, before
  // its columns are shown: the related records its columns show. It only reads:
  // it may not move the list's file (the page is being drawn).
  std::function<void(TableRun&, int line)> lineRefresh{};
  // Last, after the window is closed and before the files are closed, with
  // Mem.Action as the table returns it: put back the caller's record buffers.
  std::function<void(TableRun&)> onLeave{};

  TableLocations at{};
  std::shared_ptr<TableMemory> memory = std::make_shared<TableMemory>();
};

// What the hooks of a table may see and do.
class TableRun {
 public:
  virtual ~TableRun() = default;
  // The table's fields: 1 and 2 the leading points, 3 the list.
  virtual rt::ScreenForm& screen() = 0;
  virtual int savedAction() const = 0;   // Mem.Action as the table was entered
  virtual int line() const = 0;          // the bar's line, 1..pageRows (0: an empty page)
  // A notice on the status line that stays until the next key (a hot key whose
  // procedure this build does not have, say so without waiting for a key).
  virtual void notice(std::string_view text) = 0;
  // Counts `n` records a hook read from the list's file itself (a total computed
  // once on opening) among the records the table has read (table_probe.h), so
  // that measurements see every read the table caused.
  virtual void countReads(int64_t n) = 0;
};

// Runs the table until the user leaves it (the table procedure itself).
void runTable(const TableDesc& desc);

}  // namespace screens
