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
// A form with no file (a dialog that asks for values and runs a report from its
// save field) takes any Mem.Action, never asks "Save Changes?", and writes
// nothing itself: its save step is the description's `save`; reaching the save
// field carries it out (Mem.Action 0).
//
// The cycle, and where the description's hooks run (procedure.h):
//   onEntry      first of all: no file, no screen yet.
//   (files open, history entry 1, the window drawn, the heading read)
//   afterOpen    the defaults of an add and the form's refusals; before the
//                record is shown and kept as "first shown" (history entry 2),
//                and before the access check.
//   every cycle  Mem.Action = the request, the message line, the heading, then
//                refresh (computed values), then the display-only fields; the
//                one-shot stop; ACCEPT; the keys of every field (hot keys first,
//                RejectKey, Up, Shift-Tab, AcceptKey); then the field's own
//                rules: capitalise, the code check, the key check, rule.
//   beforeWrite  at the save field, after the stale-record check and the delete
//                confirmation: whether to write at all.
//   save         then, in place of the engine's ADD / PUT / DELETE.
//   afterSave    after a successful write (or a `save` that returned Done),
//                before the form leaves: posting what the record starts.
//   onLeave      after the window closed, before the files close.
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
//  - The field-by-field Esc (256, the keypad "*") in an unchanged field moves the
//    cursor to the field before it without running that field's rules (so it
//    never moves on), passing invisible steps; on field 1 it abandons.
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
#include "screens/procedure.h"
#include "screens/window_layout.h"
#include "services/globals.h"

namespace screens {

class FormRun;

// A code field tied to a code table: the code must be the key of a record there.
struct CodeCheck {
  FileUse table{};    // the code file (opened by the form as one of its files)
  int key = 0;        // its key on the code
  int codeField = 0;  // the code field's index in the code file's record
  // The code table's table procedure, called by name (services/procedures.h) so
  // that it is found once the program has it; until then the notice below.
  std::string_view lookupProcedure{};
  std::string_view what{};  // "Shipping code": the notice when no table is available
  std::string_view location{};  // CHKERR after reading the code file (each code field its own)
  // For codes stored as typed (small letters allowed): a code not on file as
  // typed is looked up in capitals too, so "up" finds "UP" while "n3" stays "n3".
  bool alsoInCapitals = false;
  // Files whose record buffers and current records the lookup must leave as the
  // form has them (procedure.h KeptRecords): the form's own record being edited,
  // the related records it shows.
  std::vector<rt::RecordFile*> keep{};
};

// A field the cursor passes through without anything shown (a leaving point, a
// step whose rule sets a value). It ends at once, with the key that brought the
// cursor there.
struct InvisibleDef {
  int row = 0, col = 0;
  std::string help{};
};

// One field of the form, of any kind:
//   EntryDef     typed text or number through a picture;
//   ChoiceDef    one of the items placed on the screen;
//   MenuDef      one of the items picked as from a menu: Left and Right move
//                the bar, Enter or a letter that starts exactly one item picks
//                (the field's rule reads the item with screen().choice(n));
//                Tab takes the item under the bar as Enter does;
//   PauseDef     a stop that waits for one key ("Press ENTER to Continue"):
//                Enter, or a run through the fields (AcceptKey, "Y" to "Save
//                Changes?"), goes on: the engine makes every such pause passed
//                by runs; any other key that is not one of every field's keys
//                beeps and stays;
//   InvisibleDef a step the cursor passes through;
//   DisplayDef   a value shown, never entered (a computed one through a bound
//                function): shown with every field, and again on every cycle
//                after refresh.
// Field numbers count the fields the cursor visits: 1 is the leaving point,
// then the fields of this list in order, display-only ones taking no number,
// then the save and the confirm field.
struct FormField {
  std::variant<rt::EntryDef, rt::ChoiceDef, rt::MenuDef, rt::PauseDef, InvisibleDef, rt::DisplayDef> def{};
  bool isKey = false;       // the duplicate test on the file's unique key
  bool capitalise = false;  // PROPER after entry
  std::optional<CodeCheck> code{};
  // A rule of the form's own, run after the field's entry ended by a key that
  // moves on (Enter, Down, Tab, a run, auto-exit), after capitalise, the code
  // check and the key check. It may move the cursor (FormRun::select: "beep and
  // stay", "straight to saving"); Redraw/Refill show every field again; Leave
  // leaves with the request not done; Done leaves with it done, nothing written.
  std::function<Change(FormRun&, int fieldNo)> rule{};
};

struct FormLocations {
  std::string_view rejectReread{};  // re-reading the record after "N" (RejectKey path)
  std::string_view escReread{};     // the same on the Esc path
  std::string_view hold{};          // holding the record at saving
  std::string_view reread{};        // re-reading it for the comparison
  std::string_view write{};         // ADD / PUT / DELETE
  std::string_view keyTest{};       // the duplicate test of the key field
};

// A key that runs a procedure on any field, before the field's rules; the
// cursor then stays on that field. Its Change as a field rule's.
struct FormHotKey {
  int key = 0;
  std::function<Change(FormRun&)> procedure{};
};

struct FormDesc {
  // ---- the skeleton (procedure.h)
  std::string_view name{};  // the procedure's name ("VENDOR_UPD"), for a programming error
  FileUse file{};           // the record's file; none (nullptr): a dialog that writes nothing
  std::vector<FileUse> files{};   // opened first (code tables and files the rules read)
  HeadingDef heading{};     // CON.HEADING of CONTROL, centred; row 0: none (CONTROL not opened)
  const uint8_t* access = &Access.Form;

  int key = 0;   // the unique key the key field must not duplicate

  // ---- the screen
  WindowLayout window{};
  std::string help{};
  int leaveRow = 0, leaveCol = 0;   // the invisible leaving field
  int saveRow = 0, saveCol = 0;     // the invisible save and confirm fields
  std::vector<FormField> fields{};  // between the leaving point and the save field
  int fieldAfterKey = 0;            // where the cursor goes after a good key (0: the next field)
  int messageRow = 0, messageCol = 0, messageWidth = 30, messageAttr = -1;  // row 0: none

  // ---- hooks (procedure.h and the cycle above)
  // First of all. Leave: return at once with the request not done; Done: with
  // Mem.Action 0.
  std::function<Change()> onEntry{};
  // The defaults of an add (FormRun::savedAction() 1) and the form's refusals
  // (show why, then Leave). Redraw is not needed: every field is shown next.
  std::function<Change(FormRun&)> afterOpen{};
  // Every cycle while the message line is drawn: related records and computed
  // values the display-only fields show. Redraw/Refill show every field again.
  std::function<Change(FormRun&)> refresh{};
  std::vector<FormHotKey> hotKeys{};
  // At the save field, after the stale-record check and the delete
  // confirmation, before the write (or `save`): a check the write depends on
  // (the access check of the posting the write starts). False: nothing is
  // written, a held record is let go, and the form goes back to editing on the
  // field the check selected (by default the key field or the first).
  std::function<bool(FormRun&)> beforeWrite{};
  // The description's own save step in place of the engine's write (see above;
  // the stale-record check has held the record of a change or delete, and the
  // engine lets it go afterwards). Done: the request is carried out (the form
  // goes on as after a write: afterSave, then leave with Mem.Action 0); Leave:
  // given up; otherwise the form goes back to editing on the field the step
  // selected (by default the key field or the first), Redraw/Refill showing
  // every field first.
  std::function<Change(FormRun&)> save{};
  // After the record was written (or `save` was Done), before leaving.
  std::function<void(FormRun&)> afterSave{};
  // Last: the window closed, the files still open; FormRun::done() says whether
  // the request was carried out.
  std::function<void(FormRun&)> onLeave{};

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
  virtual int request() const = 0;      // FormRequest: 1 add, 2 rewrite, 3 delete, 4 view (0: a dialog's)
  virtual int savedAction() const = 0;  // Mem.Action after the request mapping
  virtual int keyField() const = 0;     // field number of the key field (0: none)
  virtual int saveField() const = 0;    // field number of the save field
  virtual bool done() const = 0;        // the request has been carried out
  // The record as the form received it (before afterOpen), or as last written:
  // what a description's own save step compares the stored record with.
  virtual const std::vector<uint8_t>& received() const = 0;
  // Where the next ACCEPT starts. During a run through the fields a later field
  // moves the run on to it (the fields between are passed over), an earlier one
  // stops the run there. The engine's own placement after the rule (the field
  // after a good key) does not undo it.
  virtual void select(int field) = 0;
  virtual void showAll() = 0;           // DISPLAY of every field
  // A notice on the status line that stays until the next key: why a rule keeps
  // the cursor on its field.
  virtual void notice(std::string_view text) = 0;
};

}  // namespace screens
