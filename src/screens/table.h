// The table engine: every scrolling list of the program (the vendor table, the
// code tables, the payment lists) is one TableDesc handed to runTable, which
// carries out the common table behaviour once: the three fields and the cycle,
// the page table, the locator with type-ahead, paging, the more-above and
// more-below marks, add / copy-add / multi-add / change / view / delete through
// the file's form, lookup mode, hot keys, the empty-file behaviour and the
// access checks.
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
#include "screens/file_use.h"
#include "screens/key_reader.h"
#include "screens/window_layout.h"
#include "services/globals.h"

namespace screens {

// One column of a list line: a field of the file's record through a picture, at
// a window column. Columns lie inside the bar (barCol .. barCol + barWidth - 1).
struct ListColumn {
  int col = 0;
  int field = 0;          // field index in the file's definition
  std::string picture{};  // picture.h notation
};

struct HotKey {
  int key = 0;
  std::function<void()> procedure{};  // finds the highlighted record in the record buffer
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
  FileUse file{};
  int key = 0;       // key index of the list's order
  int keyField = 0;  // field index the locator fills (the key's first field)
  int pageRows = 10;

  // Screen: the window, the list (line 1's bar at listRow/barCol), the locator
  // (width 0: the table has none; printable keys then do nothing) and the marks.
  WindowLayout window{};
  std::string help{};
  int listRow = 0, barCol = 0, barWidth = 1, lineHeight = 1;
  int listAttr = -1, barAttr = -1;
  std::vector<ListColumn> columns{};
  int locatorRow = 0, locatorCol = 0, locatorWidth = 0;
  // The key is stored in capitals (its entry field is upper case): the locator
  // takes a small letter as its capital, so that "b" finds the codes from "B"
  // instead of passing over every capital to the last record.
  bool locatorUpper = false;
  int upMarkRow = 0, downMarkRow = 0, markLeftCol = 0, markRightCol = 0;
  std::vector<rt::DisplayDef> details{};  // the detail area, refreshed on every key

  // Permissions fixed when the table is built, and the access levels.
  bool addAllowed = true, changeAllowed = true, deleteAllowed = true;
  TableAccess access{};
  // Enter and AcceptKey choose the highlighted record whatever the request
  // (a chooser such as the vendor chooser).
  bool chooser = false;
  // Keys the table does not answer at all: Del and the multi-add key are taken
  // and nothing happens, no refusal and no beep (a chooser has neither).
  bool answersDelete = true, answersMultiAdd = true;

  // The form procedure (empty: none; add, change and delete then change nothing).
  std::function<void()> form{};
  // An add of the table's own in place of calling the form for an add (a table
  // that stores a placeholder first, say). Called like the form: Mem.Action 1,
  // the record buffer blank or pre-filled for a copy, no current record; it
  // leaves Mem.Action 0 and the new record current when it added one.
  std::function<void()> add{};
  std::vector<HotKey> hotKeys{};
  // Rules of the table's own, run first of all at entry.
  std::function<void()> onEntry{};
  // Settings that differ from the program-wide Browse settings.
  std::function<void(BrowseGroup&)> settings{};

  // The records the list shows: a range of the key and/or a filter.
  std::optional<KeyRange> range{};
  RecordFilter filter{};

  TableLocations at{};
  std::shared_ptr<TableMemory> memory = std::make_shared<TableMemory>();
};

// Runs the table until the user leaves it (the table procedure itself).
void runTable(const TableDesc& desc);

}  // namespace screens
