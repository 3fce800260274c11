// Screen structures and ACCEPT: the run time's field-by-field input loop.
//
// A ScreenForm belongs to a window and holds numbered fields in ACCEPT order
// (1..fieldCount()), plus display-only fields that are not numbered. Positions are
// relative to the window's top-left corner (row 1, column 1 is that corner, frame
// included). Each field is bound to a variable (binding.h). A field keeps its own
// "screen value": the text shown in an entry field, the item chosen in a choice
// field, the bar's item in a menu. DISPLAY moves variables to the screen, UPDATE
// moves the screen to the variables; ACCEPT edits only the screen (except a choice
// pick, which also stores the item's text, and a menu pick into a bound number).
//
// Program-wide input state (shared by every screen, as the procedures expect):
// the key code (KEYCODE/CLRKCD), the alerted keys, the typing mode (insert or
// overwrite; overwrite at start), the NumLock flag and the help hook.
//
// ACCEPT runs one step: it enters one field, waits for keys as that field needs,
// and returns with field() = the field it ended on and keycode() = the key that
// ended it. The rules:
//
//  R1. It starts on the field selected since the last ACCEPT, else on the field
//      after field(): field 1 at the first ACCEPT, and field 1 after the last.
//  R2. An invisible entry field never waits: ACCEPT ends on it at once and
//      keycode() stays what it was (the key that brought the cursor there; 0 if
//      none since clearKeycode()).
//  R3. A pause field (visible or invisible) waits for one key, the cursor hidden.
//      An alerted key ends it with that key; Esc (256) moves back (R7); any other
//      key ends it with that key.
//  R4. Entry, choice, menu and point fields wait for keys (unless in a run, R8).
//  F1. F1 (2049) is handled before anything else while a field waits: it calls
//      the help hook with the field's help id, or the screen's when the field has
//      none, and the field goes on waiting. With no hook set, F1 does nothing.
//      A character code page 437 cannot hold (key::Untypable) beeps, and the
//      field goes on waiting with its text as it was.
//  R5. An alerted key ends ACCEPT on the current field with that key, without the
//      field's checks (required, left-justify). An entry whose text does not read
//      back through its picture (a number too large for it, a zip of one digit)
//      keeps the text as typed and says why (N1); UPDATE then leaves its variable
//      as it was, and no run passes it (R8). Up, Shift-Tab and Tab are the
//      exception: with such a text they keep the cursor, alerted or not (R7).
//  R6. Enter, Down and Tab (when not alerted), and auto-exit (a character typed
//      into the last position; key code 0) complete the field: left-justified
//      strips leading blanks; a picture field reads its text back (a text that
//      does not read back keeps the cursor, with a beep and the reason, N1) and
//      shows it again in the picture's form; a required field that is blank
//      (text) or 0 (number) keeps the cursor, with a beep and "... is required".
//      Then ACCEPT ends on the field with that key, and the next ACCEPT starts on
//      the following field (R1).
//  R7. Moving back: Esc in an entry field changed during this visit puts back the
//      text it had when the cursor entered and keeps the cursor there; Esc in an
//      unchanged field, and Up or Shift-Tab when not alerted (entry and choice
//      fields), end ACCEPT on the PREVIOUS field with that key (on field 1
//      itself when there is none). The next ACCEPT then starts on the field that
//      was left, unless the procedure selects another. An entry whose text does
//      not read back keeps the cursor on Up, Shift-Tab and Tab (with a beep and
//      the reason, N1): leaving it there would show one value while the variable
//      holds another. Esc puts the text back; in a field the cursor comes back to
//      with a text kept as typed (R5), Esc puts back the value its variable holds.
//  N1. A refusal says why through the notice hook ("Zip Code takes 5 or 9
//      digits", "02/29/2021 is not a date": Picture::refusal; "Name is
//      required"), naming the field by the title of its help topic ("This field"
//      without one). The notice is taken away at the next key any field reads.
//  R8. A run (selectAll()): from the field ACCEPT starts on, each ACCEPT ends at
//      once on its field with keycode() 0, so the procedure applies its rule for
//      that field; the run goes on with the next ACCEPT. It stops, and that field
//      waits for input as usual (with a beep for the last case), at a required
//      field that is blank or 0 (saying so, N1), at a pause field (unless it
//      is passedByRun: then the run goes on past it), and at an
//      entry field whose typed text does not read back. A stored value the
//      picture cannot show (shown as stars) is not typed: the run passes it, and
//      it stays stored as it is. Before every step, a field left earlier with a
//      typed text that does not read back (R5) is entered instead and the run
//      stops there with the reason (N1), so no screen is ever run through (and
//      saved) with a typed value unsaved, whichever field the run started on or
//      skips. A run changes nothing: no text is edited and the "changed" flags
//      stay false.
//      A select(n) during a run: n after the field the run is on moves the run on
//      to n (the fields between are not visited: a procedure that skips a field
//      keeps doing so during a run); n at or before it stops the run, and n waits.
//  R9. Entry fields (the field editor):
//      - printable keys type at the cursor; the upper-case option stores letters
//        as capitals (and turns the text into capitals when the cursor enters).
//        In overwrite mode a key replaces the character under the cursor; in
//        insert mode the rest moves right, and a key is refused with a beep when
//        the last position is not blank. A key typed into the last position
//        completes the field with auto-exit; otherwise the cursor stays at the
//        end and further keys are refused with a beep until one moves it.
//      - Left/Right/Home/End move (End: after the last non-blank character),
//        Ctrl-Left/Ctrl-Right move by word, Backspace deletes before the cursor,
//        Del at it, Ctrl-End deletes from the cursor to the end, Ctrl-Home deletes
//        from the start up to the cursor; Ins toggles insert/overwrite.
//      - An insert or overwrite option sets the mode when the cursor enters; the
//        mode in force before is put back when it leaves. A field with neither
//        option goes on in the current mode. The program starts in overwrite.
//      - NumLock: the NumLock flag is set while the cursor is in the field and
//        put back when it leaves (a terminal's NumLock cannot be switched; the
//        flag is what a keyboard layer would act on).
//      - How each kind of picture is typed:
//        text      the text itself, as wide as the picture.
//        numbers   the text of the number, shown left-aligned while it is edited;
//                  digits, "-", ".", ",", "$" and blank may be typed. The first
//                  character typed before the cursor has moved or anything was
//                  edited replaces the whole text (so typing over a value starts
//                  afresh; End first appends). Read back on completion.
//        patterns  digit patterns ("(###) ###-####", "#####-####") and the
//        dates,    numeric dates and times ("##/##/####", "##:##") are typed
//        times     digit by digit: the cursor steps over the pattern's own
//                  characters, only digits and blank go in, and insert/delete
//                  move the digits, never the pattern. A pattern with no digits
//                  is no value (0).
//        other     long dates and 12-hour clock times are typed as free text,
//                  like numbers (any printable character; the first replaces).
//      - "Changed": whether any character was typed, deleted or cleared during
//        this visit (changed()); Esc's put-back (R7) makes it false again.
// R10. Choice field: on entry the bar is on the item whose text equals the
//      screen value (blanks around either ignored; failing that, the first item
//      whose text starts with the value: "Y" finds " Yes "); else on the item the
//      bar was last on. Left/Right move it (wrapping), Home/End to the first/last
//      item, a printable key to the next item (cyclically) whose first non-blank
//      character is that key in either case. The screen value follows the bar
//      (so UPDATE after an alerted key stores the item under it). Enter, Down
//      and Tab (R6) pick the item under the bar: it is also stored in the
//      variable. Esc after the bar moved puts it back on the item it was on at
//      entry and the field waits on; Esc otherwise moves back (R7). The chosen
//      item is shown in the bar colour also while the cursor is elsewhere. The
//      cursor is hidden. A screen value that is none of the items (a value
//      another program stored) lights no item and stays until the user moves the
//      bar: Enter, Down and Tab then keep it; the first arrow or letter lights an
//      item (Right the first, Left the last); Esc after a move gives it back.
// R11. Menu field: the bar (black on light grey unless given) on the current
//      item; Left/Up previous, Right/Down next (wrapping), Home/End first/last,
//      Tab next, Shift-Tab previous, a printable key to the next item whose
//      first non-blank character it is (either case) — each unless alerted.
//      Enter ends it with Enter and the item under the bar picked (choice();
//      stored in a bound number variable); so does a printable key that starts
//      exactly one item (the menu ends as if Enter had been pressed on it; a
//      letter shared by several items only moves the bar). Esc moves back (R7). Moving the bar rewrites only the
//      two items. The cursor is hidden.
// R12. Point field (the repeated list): the bar is painted in the bar colour over
//      the current line (setCurrentLine; line 1 at first) and every other line's
//      bar area in the list colour. The cursor is left where the procedure put it
//      (a table shows its locator cursor). Printable keys and Enter end it with
//      that key; Esc moves back (R7); other unalerted keys are ignored.
//
// Before a field waits, ACCEPT tells the screen where it is
// (Screen::setLastFieldPosition), so a window opened without a position is placed
// next to it.
//
// A confirmation stop that must wait for a key is a pause field (visible or not);
// an invisible entry field never waits (R2).
//
// Errors: these operations do not fail on data. A field number out of range is a
// programming error: queries give 0 / "" and commands do nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/binding.h"

namespace rt {

// ---- Program-wide input state --------------------------------------------------

int keycode();               // KEYCODE(): the key that ended the last ACCEPT (or as set)
void setKeycode(int key);    // e.g. after a plain ASK that the caller counts as input
void clearKeycode();         // CLRKCD: keycode() = 0

void alert(int key);                  // ALERT(key): the key ends any field (R5)
void alert(int firstKey, int lastKey);  // ALERT(first, last), inclusive
void clearAlerts();                   // ALERT with no key: none alerted
bool isAlerted(int key);

bool insertMode();                    // the typing mode in force (false: overwrite)
void setInsertMode(bool on);
bool numLock();
void setNumLock(bool on);

using HelpHook = std::function<void(const std::string& helpId)>;
void setHelpHook(HelpHook hook);      // empty: F1 does nothing

// Where ACCEPT says why it refuses what was typed (N1), for the status line;
// called with "" to take the notice away. Empty: only the beep.
using NoticeHook = std::function<void(const std::string& text)>;
void setNoticeHook(NoticeHook hook);

// Back to the program's start state (key code 0, no alerts, overwrite, NumLock
// off, no help or notice hook). For tests and for the main program at start.
void resetInputState();

// ---- Field descriptions ----------------------------------------------------------

// Entry options, or-ed together.
namespace opt {
constexpr unsigned Required = 1u << 0;     // blank / 0 cannot be completed (R6) and stops a run (R8)
constexpr unsigned Upper = 1u << 1;        // capitals (R9)
constexpr unsigned LeftJustify = 1u << 2;  // leading blanks removed on completion
constexpr unsigned NumLock = 1u << 3;      // NumLock flag on while in the field
constexpr unsigned Insert = 1u << 4;       // editing starts in insert mode
constexpr unsigned Overwrite = 1u << 5;    // editing starts in overwrite mode
constexpr unsigned AutoExit = 1u << 6;     // typing the last position completes the field
}  // namespace opt

// Colours: -1 means the screen's colour (the window's colour, see ScreenForm).
struct EntryDef {
  int row = 0, col = 0;
  std::string picture{};     // picture.h notation: "@s8", "@n$,10.2", "@d10", "@p#####-####"
  Binding value{};
  unsigned options = 0;    // opt::
  std::string help{};
  int attr = -1;
};

struct Item {
  std::string text{};
  int row = 0, col = 0;
  int attr = -1;           // the item's colour when the bar is not on it
};

struct ChoiceDef {
  std::vector<Item> items{};
  Binding value{};           // text: the picked item's text
  unsigned options = 0;    // opt::Required
  std::string help{};
  int barAttr = -1;        // -1: black on light grey
};

struct MenuDef {
  std::vector<Item> items{};
  Binding choice{};          // optional number: the item picked (1-based)
  std::string help{};
  int barAttr = -1;        // -1: black on light grey
};

struct PauseDef {
  int row = 0, col = 0;
  std::string text{};        // empty: an invisible pause (nothing drawn)
  std::string help{};
  int attr = -1;
  // A run passes it as any other field (a prompt whose Enter a run stands for,
  // such as "Press ENTER to Continue" before a form's save); false: a run stops
  // there and the pause waits (R8).
  bool passedByRun = false;
};

struct PointDef {
  int row = 0, col = 0;    // top-left of line 1's bar
  int lines = 1;           // lines of the list (the REPEAT count)
  int width = 1;           // the bar's width
  int lineHeight = 1;      // rows per line
  std::string help{};
  int barAttr = -1;        // -1: black on light grey
  int attr = -1;           // the list colour under the other lines
};

struct DisplayDef {
  int row = 0, col = 0;
  std::string picture{};
  Binding value{};
  int attr = -1;
};

// ---- The screen structure --------------------------------------------------------

class ScreenForm {
 public:
  // A form on window `windowId` (Screen::openWindow; 0 = the whole screen). `attr`
  // is the colour fields use when none is given; -1 takes the colour of the
  // window's top-left cell as it is now (the window's colour right after it opened).
  explicit ScreenForm(int windowId = 0, int attr = -1);
  ~ScreenForm();
  ScreenForm(const ScreenForm&) = delete;
  ScreenForm& operator=(const ScreenForm&) = delete;

  // The window was closed and opened again (it has a new id and maybe a new place).
  void attach(int windowId);
  int windowId() const;

  // Fields, numbered in the order they are added. Each add returns the number.
  int addEntry(EntryDef def);
  int addInvisible(int row = 0, int col = 0, std::string help = {});
  int addChoice(ChoiceDef def);
  int addMenu(MenuDef def);
  int addPause(PauseDef def);
  int addPoint(PointDef def);
  int fieldCount() const;
  // Display-only fields: their own numbering from 1, shown by displayAll() and
  // showDisplayOnly(id).
  int addDisplay(DisplayDef def);
  void setHelp(std::string helpId);   // the screen's help id (F1 on a field with none)

  // ACCEPT: one step of input (rules above).
  void accept();
  int field() const;          // FIELD(): the field the last ACCEPT ended on (0 before any)
  int nextField() const;      // the field the next ACCEPT will start on
  void select(int n);         // SELECT(n); clamped to 1..fieldCount()
  void selectRelative(int delta);  // SELECT(field() + delta)
  void selectAll();           // SELECT(): a run from the next field (R8)
  bool running() const;       // a run is in progress

  // UPDATE and DISPLAY.
  // A text variable receives the screen text picture-wide (blank-padded, as a
  // STRING field holds it); a number variable the value read back. A text that
  // does not read back (only a stored value the picture cannot show) leaves the
  // variable as it is.
  void update(int n);         // screen value -> variable
  void updateAll();
  void display(int n);        // variable -> screen value, drawn
  void displayAll();          // every numbered field, then every display-only field
  void showDisplayOnly(int id);

  // The screen value of an entry field (as shown, picture width), or the chosen
  // item's text of a choice field.
  std::string screenText(int n) const;
  // Whether an entry field shows its variable's value (what DISPLAY shows), not
  // a typed text UPDATE could not store; true for the other kinds.
  bool showsValue(int n) const;
  // Menu and choice fields: the item under the bar / picked (1-based; 0 none).
  int choice(int n) const;
  void setChoice(int n, int item);   // moves the bar (drawn when the field is shown)
  // Whether the last entry field the cursor visited was changed during that visit.
  bool changed() const;

  // Point field: the current line (1-based), and the screen row of any line.
  int currentLine(int n) const;
  void setCurrentLine(int n, int line);
  int lineRow(int n, int line) const;

  // Screen coordinates of a field: ROW, COL (top-left), ROWS, COLS. An entry is
  // one row of its picture's width; a choice or menu spans its items; a point
  // field gives its current line's bar; a pause its text.
  int row(int n) const;
  int col(int n) const;
  int rows(int n) const;
  int cols(int n) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt
