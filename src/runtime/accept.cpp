// ScreenForm: fields, selection, UPDATE/DISPLAY, and ACCEPT for entry, invisible
// and pause fields (accept.h is the manual). Choice, menu and point fields are in
// accept_items.cpp.
#include "runtime/accept.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "runtime/accept_impl.h"
#include "runtime/field_editor.h"
#include "runtime/help.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"

namespace rt {

using detail::Ending;
using detail::FieldKind;
using detail::FormField;

namespace detail {

// Only blanks count, not tabs or line ends. A text of nothing but blanks gives an empty string; "
// AB " has its first non-blank at 2 and its last at 3, so two characters are kept.
std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace detail

namespace {

// The screen text of a value through a picture.
std::string shownValue(const Picture& p, const Binding& b) {
  // The binding's own type picks the format overload. The result is also the yardstick for a
  // stored value: unreadable() and showsValue() compare a field's text with it, and runEntry()
  // hands it to the editor as the text to go back to.
  return b.isText() ? p.format(b.getText()) : p.format(b.getNumber());
}

// A number read from plain text (a number variable shown through a text picture).
bool plainNumber(std::string_view text, double& out) {
  // A blank text reads as 0 and succeeds. Otherwise the number must use up the whole text: "12A"
  // stops at the "A" and gives false, yet out already holds 12, so callers must look at the result
  // before using it.
  std::string t = detail::trimmed(text);
  if (t.empty()) { out = 0; return true; }
  char* end = nullptr;
  out = std::strtod(t.c_str(), &end);
  return end && *end == '\0';
}

}  // namespace

// ---- Impl: geometry and helpers ----------------------------------------------------

int ScreenForm::Impl::originRow() const {
  // Window 0 is the whole screen, whose corner is 1,1. The rectangle is asked for on each call, so
  // a moved or reattached window needs no update here; one without a positive row counts as row 1.
  if (windowId == 0) return 1;
  Screen::Rect r = screen().windowRect(windowId);
  return r.row > 0 ? r.row : 1;
}

int ScreenForm::Impl::originCol() const {
  if (windowId == 0) return 1;
  Screen::Rect r = screen().windowRect(windowId);
  return r.col > 0 ? r.col : 1;
}

uint8_t ScreenForm::Impl::barColour(int a) { return a < 0 ? attr(0, 7) : static_cast<uint8_t>(a); }

// The one place where fields in this file read a key. prepare runs before each ask, so text and
// cursor are put right again after help or a refused key. F1 and Untypable are used up here and
// never reach the caller, even when alerted.
int ScreenForm::Impl::waitKey(const FormField& f, const std::function<void()>& prepare) {
  for (;;) {
    prepare();
    // 0: no key can come (no key source, or asked from the idle procedure);
    // the field then ends at once rather than wait for ever.
    int k = keyboard().ask();
    // Only a real key takes the notice away; with 0 nobody has pressed anything, so the reason
    // stays readable.
    if (k != 0) detail::clearNotice();
    if (k == key::F(1)) {
      detail::callHelp(helpOf(f));
      continue;
    }
    if (k == key::Untypable) {  // a character no field can hold: refused, the text stays
      screen().beep();
      continue;
    }
    return k;
  }
}

// Asked only for a run. A number text that does not parse is not blank here: it gives false, and
// unreadable() stops the run for it instead.
bool ScreenForm::Impl::blankForRun(const FormField& f) const {
  if (!(f.options & opt::Required)) return false;
  if (f.kind == FieldKind::Choice) return detail::trimmed(f.text).empty();
  if (f.kind != FieldKind::Entry) return false;
  if (f.picture.kind() == Picture::Kind::Text) return detail::trimmed(f.text).empty();
  auto v = f.picture.parseNumber(f.text);
  return v && *v == 0;
}

// A text picture takes any text, so only the other entry pictures can fail.
bool ScreenForm::Impl::unreadable(const FormField& f) const {
  if (f.kind != FieldKind::Entry || f.picture.kind() == Picture::Kind::Text) return false;
  // A stored value the picture cannot show (stars) is the variable's own: kept
  // as it is, never a text typed and left unsaved.
  if (f.value.bound() && f.text == shownValue(f.picture, f.value)) return false;
  // The canonical text is thrown away; only whether the read-back succeeds matters here.
  std::string canonical;
  return !readBackText(f.picture, f.text, canonical, nullptr);
}

// Goes up from field 1, so the lowest-numbered rejected field is found first. 0 can mean "none"
// because field numbers start at 1.
int ScreenForm::Impl::firstRejected() const {
  for (int n = 1; n <= count(); ++n)
    if (get(n)->rejected) return n;
  return 0;
}

// Looks at the field's own help id only, not the form's. An empty result makes requiredText() fall
// back to "This field".
std::string ScreenForm::Impl::nameOf(const FormField& f) const {
  if (f.help.empty()) return {};
  const HelpLookup h = helpTopic(f.help);
  return h.found() ? detail::trimmed(h.topic.title) : std::string();
}

std::string ScreenForm::Impl::refusalOf(const FormField& f, std::string_view text) const {
  return f.picture.refusal(text, nameOf(f));
}

std::string ScreenForm::Impl::requiredText(const FormField& f) const {
  const std::string name = nameOf(f);
  return (name.empty() ? std::string("This field") : name) + " is required";
}

void ScreenForm::Impl::drawEntry(const FormField& f) {
  screen().show(screenRow(f.row), screenCol(f.col), f.text, colour(f.attr));
}

void ScreenForm::Impl::drawPause(const FormField& f) {
  if (!f.text.empty()) screen().show(screenRow(f.row), screenCol(f.col), f.text, colour(f.attr));
}

// ---- Entry, invisible and pause fields ---------------------------------------------

Ending ScreenForm::Impl::runEntry(int n) {
  // Runs one visit to an entry field. The FieldEditor holds the text while keys come in, and the
  // form's copy in f.text is written back only by leave(). The result pairs the field to end on
  // with the key, where -1 means that no key came.
  FormField& f = *get(n);
  FieldEditor ed(f.picture, f.options);
  // A field left earlier with a text that did not read back opens with that text still in it,
  // while the editor gets the variable's value as its put-back text. An unbound field has no such
  // value and starts from its own text.
  if (f.rejected && f.value.bound()) {
    ed.resume(f.text, shownValue(f.picture, f.value));   // Esc gives back the value it holds
  } else {
    ed.start(f.text);
    f.text = ed.entryText();  // the upper-case option's capitals
  }
  // Cleared at entry, so changed() speaks of this visit only; leave() stores the outcome.
  changed = false;

  // The old mode is put back only when an option set one. In a field with neither option, an Ins
  // pressed by the user therefore stays in force for the fields that follow.
  const bool setsMode = (f.options & (opt::Insert | opt::Overwrite)) != 0;
  const bool modeBefore = insertMode();
  // With both options given, insert wins.
  if (f.options & opt::Insert) setInsertMode(true);
  else if (f.options & opt::Overwrite) setInsertMode(false);
  const bool numLockBefore = numLock();
  if (f.options & opt::NumLock) setNumLock(true);

  const int row = screenRow(f.row), col = screenCol(f.col);
  const uint8_t a = colour(f.attr);
  // Each return of runEntry() goes through here, so the typing mode and NumLock are put back on
  // every way out. A new exit must do the same, or the field's modes leak into the next one. The
  // rejected flag set here is what firstRejected() later looks for.
  auto leave = [&](std::string text, Ending e) {
    f.text = std::move(text);
    f.rejected = ed.unreadable();
    drawEntry(f);
    changed = ed.changed();
    if (setsMode) setInsertMode(modeBefore);
    if (f.options & opt::NumLock) setNumLock(numLockBefore);
    return e;
  };
  auto prepare = [&] {
    screen().show(row, col, ed.shown(), a);
    screen().setCursor(row, col + ed.cursorOffset());
    screen().setLastFieldPosition(row, col, f.picture.width());
  };

  // The field keeps the cursor, and the user hears and reads why (N1).
  auto refuse = [&](const std::string& why) {
    screen().beep();
    detail::notice(why);
  };

  for (;;) {
    const int k = waitKey(f, prepare);
    // The -1 makes accept() leave keycode() as it was.
    if (k == 0) return leave(ed.leaveText(), {n, -1});
    // Moving to another field would leave a text on screen that is not the value.
    if ((k == key::Up || k == key::ShiftTab || (k == key::Tab && isAlerted(k))) && ed.unreadable()) {
      refuse(refusalOf(f, ed.shown()));
      continue;
    }
    if (isAlerted(k)) {
      if (ed.unreadable()) detail::notice(refusalOf(f, ed.shown()));  // kept as typed (R5)
      return leave(ed.leaveText(), {n, k});
    }
    // -1 goes on waiting, 0 is auto-exit, and any other value is the key that completes the field.
    int completeWith = -1;
    switch (k) {
      case key::Enter:
      case key::Down:
      case key::Tab:
        completeWith = k;
        break;
      // The first Esc after a change only restores the text. The editor then counts as unchanged,
      // so a second Esc leaves the field.
      case key::Esc:
        if (ed.changed()) {
          ed.restore();
          continue;
        }
        return leave(ed.entryText(), {previous(n), k});
      case key::Up:
      case key::ShiftTab:
        // The text reads back at this point, since the check above has already kept the cursor
        // otherwise.
        return leave(ed.leaveText(), {previous(n), k});
      default: {
        // The mode goes to the editor in a local variable and is written back afterwards, so a
        // switch made by the editor reaches the program-wide mode.
        bool ins = insertMode();
        FieldEditor::Outcome o = ed.key(k, ins);
        setInsertMode(ins);
        if (o.beep) screen().beep();
        if (o.autoExit) completeWith = 0;
        break;
      }
    }
    if (completeWith < 0) continue;
    std::string canonical;
    // Only completion runs finish(). Esc, Up, Shift-Tab and alerted keys leave without it, so the
    // required check does not hold them.
    const FieldEditor::Check check = ed.finish(canonical);
    if (check == FieldEditor::Check::RequiredBlank) {
      refuse(requiredText(f));
      continue;
    }
    if (check == FieldEditor::Check::Unreadable) {
      refuse(refusalOf(f, ed.shown()));
      continue;
    }
    // The field keeps the canonical text rather than the keystrokes, so a later update() reads the
    // picture's own form.
    return leave(canonical, {n, completeWith});
  }
}

Ending ScreenForm::Impl::runPause(int n) {
  // Nothing is edited here, so changed() still tells of the last entry field visited.
  const FormField& f = *get(n);
  drawPause(f);
  const int k = waitKey(f, [&] {
    screen().hideCursor();
    // A pause without a row has no place on the screen, so the last field's position stays in
    // force for placing a window. The width is at least 1 because the text may be empty.
    if (f.row > 0)
      screen().setLastFieldPosition(screenRow(f.row), screenCol(f.col),
                                    std::max(1, static_cast<int>(f.text.size())));
  });
  if (k == 0) return {n, -1};
  if (isAlerted(k)) return {n, k};
  if (k == key::Esc) return {previous(n), k};
  return {n, k};
}

// ---- ScreenForm --------------------------------------------------------------------

ScreenForm::ScreenForm(int windowId, int attr) : impl_(std::make_unique<Impl>()) {
  // Must be set before the colour is chosen: originRow() and originCol() use it to find the corner
  // cell. The colour is read once, so create the form before anything else is drawn on that
  // corner.
  impl_->windowId = windowId;
  if (attr >= 0)
    impl_->baseAttr = static_cast<uint8_t>(attr);
  else if (windowId != 0)
    impl_->baseAttr = screen().cell(impl_->originRow(), impl_->originCol()).attr;
  else
    impl_->baseAttr = screen().hue();
}

ScreenForm::~ScreenForm() = default;

// Fields, values and the base colour all stay as they are; the colour is not read again from the
// new window.
void ScreenForm::attach(int windowId) { impl_->windowId = windowId; }
int ScreenForm::windowId() const { return impl_->windowId; }

int ScreenForm::addEntry(EntryDef def) {
  FormField f;
  f.kind = FieldKind::Entry;
  f.row = def.row;
  f.col = def.col;
  f.help = std::move(def.help);
  f.attr = def.attr;
  // The picture has to be parsed before the text is made below, because the text is formatted
  // through it.
  f.picture = Picture::parse(def.picture);
  f.value = std::move(def.value);
  f.options = def.options;
  // An unbound entry starts as the empty text put through its picture.
  f.text = f.value.bound() ? shownValue(f.picture, f.value) : f.picture.format(std::string_view{});
  impl_->fields.push_back(std::move(f));
  return impl_->count();
}

int ScreenForm::addInvisible(int row, int col, std::string help) {
  FormField f;
  f.kind = FieldKind::Invisible;
  f.row = row;
  f.col = col;
  f.help = std::move(help);
  impl_->fields.push_back(std::move(f));
  return impl_->count();
}

int ScreenForm::addChoice(ChoiceDef def) {
  FormField f;
  f.kind = FieldKind::Choice;
  f.items = std::move(def.items);
  f.value = std::move(def.value);
  f.options = def.options;
  f.help = std::move(def.help);
  f.barAttr = def.barAttr;
  // The first item stands in as the field's own position; row() and col() work from the box around
  // all the items instead.
  if (!f.items.empty()) {
    f.row = f.items.front().row;
    f.col = f.items.front().col;
  }
  f.text = f.value.getText();
  // A value that matches no item keeps its text, and only the remembered bar position falls back
  // to item 1. The stored value is thus not replaced just by building the form.
  f.current = std::max(impl_->matchItem(f, f.text), 1);
  impl_->fields.push_back(std::move(f));
  return impl_->count();
}

int ScreenForm::addMenu(MenuDef def) {
  FormField f;
  f.kind = FieldKind::Menu;
  f.items = std::move(def.items);
  f.value = std::move(def.choice);
  f.help = std::move(def.help);
  f.barAttr = def.barAttr;
  if (!f.items.empty()) {
    f.row = f.items.front().row;
    f.col = f.items.front().col;
  }
  const int n = static_cast<int>(f.items.size());
  const int bound = static_cast<int>(f.value.getNumber());
  // A bound number outside the list falls back to the first item: with 2 items, 5 gives 1. An
  // empty menu gets 0, meaning no item.
  f.current = bound >= 1 && bound <= n ? bound : (n > 0 ? 1 : 0);
  impl_->fields.push_back(std::move(f));
  return impl_->count();
}

int ScreenForm::addPause(PauseDef def) {
  FormField f;
  f.kind = FieldKind::Pause;
  f.row = def.row;
  f.col = def.col;
  f.text = std::move(def.text);
  f.help = std::move(def.help);
  f.attr = def.attr;
  f.passedByRun = def.passedByRun;
  impl_->fields.push_back(std::move(f));
  return impl_->count();
}

int ScreenForm::addPoint(PointDef def) {
  FormField f;
  f.kind = FieldKind::Point;
  f.row = def.row;
  f.col = def.col;
  // At least one line is kept, so the clamp to 1..lines in setCurrentLine() always has a valid
  // range.
  f.lines = std::max(def.lines, 1);
  f.width = std::max(def.width, 1);
  f.lineHeight = std::max(def.lineHeight, 1);
  f.help = std::move(def.help);
  f.barAttr = def.barAttr;
  f.attr = def.attr;
  impl_->fields.push_back(std::move(f));
  return impl_->count();
}

int ScreenForm::fieldCount() const { return impl_->count(); }

// Returns an id for showDisplayOnly(), not a field number; accept() and update() do not see these
// entries.
int ScreenForm::addDisplay(DisplayDef def) {
  detail::DisplayOnly d;
  d.row = def.row;
  d.col = def.col;
  d.picture = Picture::parse(def.picture);
  d.value = std::move(def.value);
  d.attr = def.attr;
  impl_->displays.push_back(std::move(d));
  return static_cast<int>(impl_->displays.size());
}

void ScreenForm::setHelp(std::string helpId) { impl_->help = std::move(helpId); }

// ---- ACCEPT and selection ------------------------------------------------------------

void ScreenForm::accept() {
  // Takes one step: picks the field, lets a run pass it if it may, and otherwise hands over to the
  // routine for its kind. Field and key are stored at the end for field() and keycode().
  Impl& m = *impl_;
  if (m.count() == 0) return;
  // nextField() reads the selection, so it must be asked before the selection is cleared. A
  // selection counts for one ACCEPT only.
  const int n = nextField();
  m.selected = 0;
  FormField& f = *m.get(n);
  if (m.run) {
    // No step of a run while a field holds a typed text that does not read back:
    // the run goes to that field and stops there (R8), so the screen is never
    // saved without it.
    if (const int bad = m.firstRejected(); bad != 0) {
      m.run = false;
      screen().beep();
      detail::notice(m.refusalOf(*m.get(bad), m.get(bad)->text));
      Ending e = m.runEntry(bad);
      m.last = e.field;
      if (e.key >= 0) setKeycode(e.key);
      return;
    }
    // Any of three things stops a run: a pause not marked as passed, a required blank, or a typed
    // text that does not read back.
    const bool stops = (f.kind == FieldKind::Pause && !f.passedByRun) || m.blankForRun(f) || m.unreadable(f);
    if (stops && m.blankForRun(f)) detail::notice(m.requiredText(f));
    if (!stops) {
      // An entry passed by a run counts as visited without a change, so a flag left from an
      // earlier visit does not linger.
      if (f.kind == FieldKind::Entry) m.changed = false;
      m.last = n;
      setKeycode(0);
      // Passing the last field ends the run. With 5 fields and field() at 2, selectAll() gives
      // three steps ending on 3, 4 and 5; the ACCEPT after them waits on field 1 as usual.
      if (n == m.count()) m.run = false;
      return;
    }
    // The run is over before the field waits, so running() is already false while the user types.
    m.run = false;
    if (m.unreadable(f)) screen().beep();
  }
  // An invisible field keeps this default: it ends on itself at once, and the -1 leaves keycode()
  // alone.
  Ending e{n, -1};
  switch (f.kind) {
    case FieldKind::Invisible: break;
    case FieldKind::Entry: e = m.runEntry(n); break;
    case FieldKind::Pause: e = m.runPause(n); break;
    case FieldKind::Choice: e = m.runChoice(n); break;
    case FieldKind::Menu: e = m.runMenu(n); break;
    case FieldKind::Point: e = m.runPoint(n); break;
  }
  m.last = e.field;
  if (e.key >= 0) setKeycode(e.key);
}

int ScreenForm::field() const { return impl_->last; }

// With 5 fields, field() at 2 gives 3 and field() at 5 gives 1. Before the first ACCEPT field() is
// 0, which gives 1. A pending selection goes before all of these.
int ScreenForm::nextField() const {
  const Impl& m = *impl_;
  if (m.count() == 0) return 0;
  if (m.selected) return m.selected;
  return m.last >= m.count() ? 1 : m.last + 1;
}

// The number is clamped before it is compared with the run, so select(0) means field 1. To run
// from an earlier field, call select() first and selectAll() second; in the other order, a field
// at or before field() ends the run again.
void ScreenForm::select(int n) {
  Impl& m = *impl_;
  if (m.count() == 0) return;
  n = std::clamp(n, 1, m.count());
  if (m.run && n <= m.last) m.run = false;
  m.selected = n;
}

void ScreenForm::selectRelative(int delta) { select(impl_->last + delta); }

// A pending selection is kept and becomes the first field of the run.
void ScreenForm::selectAll() {
  if (impl_->count() > 0) impl_->run = true;
}

bool ScreenForm::running() const { return impl_->run; }

// ---- UPDATE and DISPLAY ----------------------------------------------------------------

void ScreenForm::update(int n) {
  FormField* f = impl_->get(n);
  if (!f || !f->value.bound()) return;
  switch (f->kind) {
    case FieldKind::Entry: {
      if (f->value.isText()) {
        std::string canonical;
        if (readBackText(f->picture, f->text, canonical, nullptr)) f->value.setText(canonical);
      } else if (f->picture.kind() == Picture::Kind::Text) {
        // A number shown through a text picture cannot be parsed by the picture, so the plain
        // reading is used. A blank text stores 0.
        double v = 0;
        if (plainNumber(f->text, v)) f->value.setNumber(v);
      } else if (auto v = f->picture.parseNumber(f->text)) {
        f->value.setNumber(*v);
      }
      break;
    }
    case FieldKind::Choice:
      // Stores the text even when it matches no item, so a foreign value goes back unchanged.
      f->value.setText(f->text);
      break;
    case FieldKind::Menu:
      f->value.setNumber(f->current);
      break;
    default:
      break;
  }
}

void ScreenForm::updateAll() {
  for (int n = 1; n <= impl_->count(); ++n) update(n);
}

// Going from variable to screen drops whatever was typed and not yet updated.
void ScreenForm::display(int n) {
  Impl& m = *impl_;
  FormField* f = m.get(n);
  if (!f) return;
  switch (f->kind) {
    case FieldKind::Entry:
      if (f->value.bound()) {
        // The typed text is replaced by the stored value, so the field no longer holds up a run.
        // An unbound entry keeps both its text and its flag.
        f->text = shownValue(f->picture, f->value);
        f->rejected = false;
      }
      m.drawEntry(*f);
      break;
    case FieldKind::Choice:
      if (f->value.bound()) f->text = f->value.getText();
      m.drawItems(*f, m.matchItem(*f, f->text));
      break;
    case FieldKind::Menu: {
      const int bound = static_cast<int>(f->value.getNumber());
      // A bound number outside the items leaves the bar where it was.
      if (f->value.bound() && bound >= 1 && bound <= static_cast<int>(f->items.size()))
        f->current = bound;
      m.drawItems(*f, f->current);
      break;
    }
    case FieldKind::Pause:
      m.drawPause(*f);
      break;
    case FieldKind::Point:
      m.paintPoint(*f);
      break;
    case FieldKind::Invisible:
      break;
  }
}

// Display-only fields come last, so where positions overlap they are drawn over the numbered ones.
void ScreenForm::displayAll() {
  for (int n = 1; n <= impl_->count(); ++n) display(n);
  for (int id = 1; id <= static_cast<int>(impl_->displays.size()); ++id) showDisplayOnly(id);
}

void ScreenForm::showDisplayOnly(int id) {
  Impl& m = *impl_;
  if (id < 1 || id > static_cast<int>(m.displays.size())) return;
  const detail::DisplayOnly& d = m.displays[static_cast<size_t>(id - 1)];
  screen().show(m.screenRow(d.row), m.screenCol(d.col), shownValue(d.picture, d.value), m.colour(d.attr));
}

// ---- Queries -------------------------------------------------------------------------------

std::string ScreenForm::screenText(int n) const {
  const FormField* f = impl_->get(n);
  return f && (f->kind == FieldKind::Entry || f->kind == FieldKind::Choice) ? f->text : std::string();
}

bool ScreenForm::showsValue(int n) const {
  const FormField* f = impl_->get(n);
  if (!f || f->kind != FieldKind::Entry || !f->value.bound()) return true;
  return f->text == shownValue(f->picture, f->value);
}

// For a choice field the answer comes from the text, not from the remembered bar position, so a
// value that is none of the items is not reported as item 1.
int ScreenForm::choice(int n) const {
  const FormField* f = impl_->get(n);
  if (!f) return 0;
  if (f->kind == FieldKind::Menu) return f->current;
  if (f->kind == FieldKind::Choice) return impl_->matchItem(*f, f->text);
  return 0;
}

// Changes the screen value only. On a field bound to a value in the list, call update() before
// display(), or display() reads the variable again and undoes the move. An item out of range is
// ignored.
void ScreenForm::setChoice(int n, int item) {
  FormField* f = impl_->get(n);
  if (!f || (f->kind != FieldKind::Menu && f->kind != FieldKind::Choice)) return;
  if (item < 1 || item > static_cast<int>(f->items.size())) return;
  f->current = item;
  if (f->kind == FieldKind::Choice) f->text = f->items[static_cast<size_t>(item - 1)].text;
}

bool ScreenForm::changed() const { return impl_->changed; }

int ScreenForm::currentLine(int n) const {
  const FormField* f = impl_->get(n);
  return f && f->kind == FieldKind::Point ? f->line : 0;
}

// Only remembers the line; display(n) paints the bar there.
void ScreenForm::setCurrentLine(int n, int line) {
  FormField* f = impl_->get(n);
  if (f && f->kind == FieldKind::Point) f->line = std::clamp(line, 1, f->lines);
}

int ScreenForm::lineRow(int n, int line) const {
  const FormField* f = impl_->get(n);
  return f && f->kind == FieldKind::Point ? impl_->lineRow(*f, line) : 0;
}

namespace {

// In window coordinates; rows and cols are counts that include both edges.
struct Box {
  int row, col, rows, cols;
};

// Smallest rectangle around all the items. " Yes " at row 5, column 10 and " No " at row 5, column
// 16 end at columns 14 and 19, which gives 1 row and 10 columns. No items give all zeros.
Box itemsBox(const std::vector<Item>& items) {
  if (items.empty()) return {0, 0, 0, 0};
  int top = items[0].row, left = items[0].col, bottom = top, right = left;
  for (const Item& it : items) {
    top = std::min(top, it.row);
    left = std::min(left, it.col);
    bottom = std::max(bottom, it.row);
    // An item with an empty text still takes up one column.
    right = std::max(right, it.col + std::max(static_cast<int>(it.text.size()), 1) - 1);
  }
  return {top, left, bottom - top + 1, right - left + 1};
}

}  // namespace

// Item boxes and plain positions are relative to the window and are converted to screen rows here.
// A point field answers for its current line, so the result moves with setCurrentLine().
int ScreenForm::row(int n) const {
  const FormField* f = impl_->get(n);
  if (!f) return 0;
  if (f->kind == FieldKind::Point) return impl_->lineRow(*f, f->line);
  if (f->kind == FieldKind::Choice || f->kind == FieldKind::Menu) return impl_->screenRow(itemsBox(f->items).row);
  return impl_->screenRow(f->row);
}

int ScreenForm::col(int n) const {
  const FormField* f = impl_->get(n);
  if (!f) return 0;
  if (f->kind == FieldKind::Choice || f->kind == FieldKind::Menu) return impl_->screenCol(itemsBox(f->items).col);
  return impl_->screenCol(f->col);
}

// For a point field this is the height of one line, not of the whole list, in keeping with row().
int ScreenForm::rows(int n) const {
  const FormField* f = impl_->get(n);
  if (!f) return 0;
  if (f->kind == FieldKind::Point) return f->lineHeight;
  if (f->kind == FieldKind::Choice || f->kind == FieldKind::Menu) return itemsBox(f->items).rows;
  return 1;
}

int ScreenForm::cols(int n) const {
  const FormField* f = impl_->get(n);
  if (!f) return 0;
  switch (f->kind) {
    case FieldKind::Entry: return f->picture.width();
    case FieldKind::Point: return f->width;
    case FieldKind::Choice:
    case FieldKind::Menu: return itemsBox(f->items).cols;
    case FieldKind::Pause: return std::max(static_cast<int>(f->text.size()), 1);
    case FieldKind::Invisible: return 1;
  }
  return 0;
}

}  // namespace rt
