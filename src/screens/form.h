// The form engine: every entry form of the program (the vendor form, the code
// forms, the payment form) is one FormDesc handed to runForm, which carries out
// one request on one record: add, change, delete or view, or completing a record
// the caller already stored (request 5).
//
// Request protocol: Mem.Action on entry (1 add, 2 change, 3 delete, 4 view, 5
// complete a placed record); the file's record buffer holds the record, and for
// 2 to 5 the file's current record is that record. On return Mem.Action is 0
// when the request was carried out (after an add the buffer and the file's
// current record are the new record), otherwise its entry value; when the user
// discarded the changes of a change, the buffer holds the record as stored.
//
// Guarantees:
//  - The record is not held while the user edits. At saving, a change or delete
//    holds the record (a 0.1 s wait, then up to 120 s when another station holds
//    it), re-reads it and compares it as a whole with the record as received:
//    when it differs, nothing is written, "Changed By Another Station!" is shown
//    with the other station's values and the user must save again. A change of a
//    record deleted meanwhile is written as a new record; a delete of one counts
//    as done.
//  - The key field refuses another record's key ("Creates Duplicate Entry!"); a
//    duplicate found only at writing shows the run time's text; both leave the
//    cursor on the key field and write nothing.
//  - Abandoning a changed form asks "Save Changes?" (Form.AskOnAbandon).
//  - The form opens its files through OPEN_ (lookup files, its own file, then
//    CONTROL when it shows the heading) and closes what it opened, in reverse.
//  - A code field takes only a code on file (a blank code is none: the code
//    keys leave blank records out). A code not on file opens the code table as
//    a lookup; a table that is not available yet leaves the cursor on the field
//    with "<what> <code> is not on file" ("<what> (blank) ..." for a blank one)
//    on the status line.
//
// Decided here where the rules leave a gap (sound, and tested):
//  - The confirm field of a delete or view confirms only with Enter or
//    AcceptKey; RejectKey and Esc abandon; any other key (Up and Shift-Tab
//    included) beeps and stays, so no key moving back can delete a record.
//  - After waiting for another station's hold the record is compared as on the
//    first read. When it is still held after the wait, nothing is written: the
//    run time's text is shown and the user may save again.
//  - "N" to "Save Changes?" for a record that another station deleted meanwhile
//    just leaves (there is nothing to re-read).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/accept.h"
#include "screens/file_use.h"
#include "screens/window_layout.h"
#include "services/globals.h"

namespace screens {

class FormRun;

// A code field tied to a code table: the code must be the key of a record there.
struct CodeCheck {
  FileUse table{};    // the code file (opened by the form as a lookup file)
  int key = 0;        // its key on the code
  int codeField = 0;  // the code field's index in the code file's record
  // The code table's table procedure, called by name (services/procedures.h) so
  // that it is found once the program has it; until then the notice below.
  std::string_view lookupProcedure{};
  std::string_view what{};  // "Shipping code": the notice when no table is available
  std::string_view location{};  // CHKERR after reading the code file (each code field its own)
};

struct FormField {
  std::variant<rt::EntryDef, rt::ChoiceDef> def{};
  bool isKey = false;       // the duplicate test on the file's unique key
  bool capitalise = false;  // PROPER after entry
  std::optional<CodeCheck> code{};
  std::function<void(FormRun&, int fieldNo)> rule{};  // a rule of the form's own, after entry
};

struct FormLocations {
  std::string_view rejectReread{};  // re-reading the record after "N" (RejectKey path)
  std::string_view escReread{};     // the same on the Esc path
  std::string_view hold{};          // holding the record at saving
  std::string_view reread{};        // re-reading it for the comparison
  std::string_view write{};         // ADD / PUT / DELETE
  std::string_view keyTest{};       // the duplicate test of the key field
};

struct FormHotKey {
  int key = 0;
  std::function<void(FormRun&)> procedure{};
};

struct FormDesc {
  std::string_view name{};  // the procedure's name ("VENDOR_UPD"), for a programming error
  FileUse file{};
  int key = 0;                         // the unique key the key field must not duplicate
  std::vector<FileUse> lookupFiles{};  // opened first (code tables and files the rules read)

  WindowLayout window{};
  std::string help{};
  int leaveRow = 0, leaveCol = 0;   // the invisible leaving field
  int saveRow = 0, saveCol = 0;     // the invisible save and confirm fields
  std::vector<FormField> fields{};  // fields 2 .. n+1, in ACCEPT order
  int fieldAfterKey = 0;            // where the cursor goes after a good key (0: the next field)

  int messageRow = 0, messageCol = 0, messageWidth = 30, messageAttr = -1;  // row 0: none
  // CON.HEADING of record 1 of CONTROL, centred; headingRow 0: the form shows no
  // heading and does not open CONTROL.
  int headingRow = 0, headingCol = 0, headingWidth = 22, headingAttr = -1;

  const uint8_t* access = &Access.Form;

  // Rules of the form's own.
  std::function<void(FormRun&)> addDefaults{};  // an add (Mem.Action 1), before the form is shown
  std::function<bool(FormRun&)> refuse{};       // true: the request is refused (after saying why)
  std::function<void(FormRun&)> refresh{};      // each cycle while the message line is drawn
  std::vector<FormHotKey> hotKeys{};            // on any field, before the field rules

  FormLocations at{};
};

// Runs the form until the request is carried out or given up.
void runForm(const FormDesc& desc);

// How long saving waits for a record another station holds (120 seconds);
// tests shorten it.
void setHeldRecordWait(double seconds);
inline constexpr double kHeldRecordWaitSeconds = 120;

// What the hooks of a form may see and do.
class FormRun {
 public:
  virtual ~FormRun() = default;
  virtual rt::ScreenForm& screen() = 0;
  virtual int request() const = 0;      // FormRequest: 1 add, 2 rewrite, 3 delete, 4 view
  virtual int savedAction() const = 0;  // Mem.Action after the request mapping
  virtual int keyField() const = 0;     // field number of the key field (0: none)
  virtual void showAll() = 0;           // DISPLAY of every field
};

}  // namespace screens
