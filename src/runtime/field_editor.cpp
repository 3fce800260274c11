/*
 * Edits one entry field as a fixed-length string of slots and turns the result into screen text
 * through the field's picture. The constructor chooses the mode, start() or resume() fills the
 * slots, key() alters them through edit(), and finish() or leaveText() produces the text to keep.
 * Until the slots are filled, key() handles nothing but Ins. Each edit keeps the number of slots
 * the same, which the cursor arithmetic and merged() depend on. changed_ decides between the entry
 * text and the edited text, while touched_ decides whether typing replaces a free-text value.
 */
#include "runtime/field_editor.h"

#include "runtime/cp437.h"

#include <algorithm>

#include "runtime/accept.h"
#include "runtime/keys.h"

namespace rt {

namespace {

// The template of a numeric date or time picture, or of a digit pattern;
// "" when the picture is typed as free text.
std::string templateOf(const Picture& p) {
  switch (p.kind()) {
    case Picture::Kind::Pattern:
      return p.mask();
    case Picture::Kind::Date:
      if (p.dateStyle() == Picture::DateStyle::Short) return "##/##/##";
      if (p.dateStyle() == Picture::DateStyle::Full) return "##/##/####";
      return {};
    case Picture::Kind::Time:
      if (p.timeStyle() == Picture::TimeStyle::HoursMinutes) return "##:##";
      if (p.timeStyle() == Picture::TimeStyle::HoursMinutesSeconds) return "##:##:##";
      return {};
    default:
      return {};
  }
}

bool allBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// Cuts before padding, so the unsigned subtraction cannot wrap. The width must not be negative.
std::string padTo(std::string s, int width) {
  if (static_cast<int>(s.size()) > width) s.resize(static_cast<size_t>(width));
  s.append(static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

std::string leftTrimmed(std::string_view s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string_view::npos ? std::string() : std::string(s.substr(i));
}

}  // namespace

unsigned char upperCp437(unsigned char c) { return cp437::toUpper(c); }

// The outputs are written only on success, so a refused text leaves the caller's canonical and
// number as they were. A text picture has no value and leaves number alone even then.
bool readBackText(const Picture& picture, std::string_view typed, std::string& canonical,
                  double* number) {
  if (picture.kind() == Picture::Kind::Text) {
    auto t = picture.parseText(typed);
    if (!t) return false;
    canonical = *t;
    return true;
  }
  auto v = picture.parseNumber(typed);
  if (!v) return false;
  // Formatting the parsed value again gives the picture's own spelling, which can differ from what
  // was typed.
  canonical = picture.format(*v);
  if (number) *number = *v;
  return true;
}

FieldEditor::FieldEditor(const Picture& picture, unsigned options)
    : picture_(picture), options_(options) {
  if (picture_.kind() == Picture::Kind::Text) {
    mode_ = Mode::Text;
  } else {
    mask_ = templateOf(picture_);
    // A picture without a template is edited as free text. For "##/##/##" the loop below records
    // the slot columns 0, 1, 3, 4, 6 and 7.
    mode_ = mask_.empty() ? Mode::Free : Mode::Template;
    for (int i = 0; i < static_cast<int>(mask_.size()); ++i)
      if (mask_[static_cast<size_t>(i)] == '#') slotColumn_.push_back(i);
  }
}

void FieldEditor::start(std::string_view shown) {
  const int width = picture_.width();
  std::string text = padTo(std::string(shown), width);
  switch (mode_) {
    case Mode::Text:
      // Capitals are made before the entry text is stored, so they are part of the starting point
      // and do not count as a change.
      if (options_ & opt::Upper)
        for (char& c : text) c = static_cast<char>(upperCp437(static_cast<unsigned char>(c)));
      slots_ = text;
      break;
    case Mode::Template:
      slots_.clear();
      // Picks out only the characters at digit columns: "12/31/99" becomes "123199". Anything else
      // there, such as a star, becomes a blank slot, while entryShown_ still keeps the full text.
      for (int col : slotColumn_) {
        char c = col < static_cast<int>(text.size()) ? text[static_cast<size_t>(col)] : ' ';
        slots_.push_back(c >= '0' && c <= '9' ? c : ' ');
      }
      break;
    case Mode::Free:
      // Only the slots are left-aligned. entryShown_ keeps the alignment it came with, and that is
      // what an unchanged field returns.
      slots_ = padTo(leftTrimmed(text), width);
      break;
  }
  entryShown_ = text;
  initialSlots_ = slots_;
  pos_ = 0;
  changed_ = false;
  touched_ = false;
}

void FieldEditor::resume(std::string_view typed, std::string_view original) {
  // The first start() serves only to turn the typed text into slots. The second sets the entry
  // text and initial slots from the original, so it must come last; the typed slots are then put
  // back. The cursor is at the start and touched_ is false, so in free text the first character
  // typed still replaces everything.
  start(typed);
  const std::string slots = slots_;
  start(original);
  slots_ = slots;
  changed_ = slots_ != initialSlots_;
}

void FieldEditor::restore() {
  slots_ = initialSlots_;
  pos_ = 0;
  changed_ = false;
  // Clearing this as well makes the next character typed into free text replace the whole value
  // again, as on entry.
  touched_ = false;
}

std::string FieldEditor::merged() const {
  if (mode_ != Mode::Template) return slots_;
  std::string out = mask_;
  // Needs exactly one slot for each recorded column. Slots "1231  " in "##/##/##" give "12/31/  ".
  for (size_t i = 0; i < slotColumn_.size(); ++i) out[static_cast<size_t>(slotColumn_[i])] = slots_[i];
  return out;
}

std::string FieldEditor::shown() const { return padTo(merged(), picture_.width()); }

int FieldEditor::cursorOffset() const {
  const int n = slotCount();
  if (n == 0) return 0;
  // pos_ may stand one past the last slot, but the cursor is drawn on the last one. In a six-slot
  // date, position 6 is shown at column 7.
  const int p = std::min(pos_, n - 1);
  return mode_ == Mode::Template ? slotColumn_[static_cast<size_t>(p)] : p;
}

bool FieldEditor::slotAccepts(unsigned char c) const {
  switch (mode_) {
    case Mode::Template:
      return (c >= '0' && c <= '9') || c == ' ';
    case Mode::Free:
      // Numbers admit the sign, point, comma and dollar anywhere; whether the whole makes a number
      // is settled only when the text is read back.
      if (picture_.kind() == Picture::Kind::Number)
        return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ',' || c == '$' || c == ' ';
      return key::isPrintable(c);
    case Mode::Text:
      return key::isPrintable(c);
  }
  return false;
}

// Gives 0 for blank slots and the slot count when the last slot is filled, which is past the end.
int FieldEditor::endPosition() const {
  size_t last = slots_.find_last_not_of(' ');
  return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
}

// Words: runs of non-blank characters; in a template, the groups of digit
// positions between the pattern's own characters.
int FieldEditor::wordLeft() const {
  int p = std::min(pos_, slotCount());
  if (mode_ == Mode::Template) {
    // Slots belong to one group while their columns are adjacent. With columns 0, 1, 3, 4, 6, 7,
    // slot 3 goes back to 2, and from slot 2 the next call goes to 0.
    auto groupStart = [&](int i) {
      while (i > 0 && slotColumn_[static_cast<size_t>(i - 1)] == slotColumn_[static_cast<size_t>(i)] - 1) --i;
      return i;
    };
    if (p >= slotCount()) p = slotCount() - 1;
    int s = groupStart(p);
    if (s < p) return s;
    return s > 0 ? groupStart(s - 1) : 0;
  }
  // Skips the blanks left of the cursor, then the word before them, and lands on that word's first
  // character.
  int i = p - 1;
  while (i >= 0 && slots_[static_cast<size_t>(i)] == ' ') --i;
  while (i >= 0 && slots_[static_cast<size_t>(i)] != ' ') --i;
  return i + 1;
}

int FieldEditor::wordRight() const {
  const int n = slotCount();
  int p = pos_;
  if (mode_ == Mode::Template) {
    // Stops at the first slot whose column does not follow its neighbour's: from slot 0 of
    // "##/##/##" that is slot 2. In the last group the cursor stays where it is.
    int i = p + 1;
    while (i < n && slotColumn_[static_cast<size_t>(i)] == slotColumn_[static_cast<size_t>(i - 1)] + 1) ++i;
    return i < n ? i : p;
  }
  int i = p;
  while (i < n && slots_[static_cast<size_t>(i)] != ' ') ++i;
  while (i < n && slots_[static_cast<size_t>(i)] == ' ') ++i;
  // With no further word the cursor goes just after the last non-blank, which may lie to its left:
  // in "AB   " position 4 goes to 2.
  return i < n ? i : std::min(endPosition(), n);
}

void FieldEditor::edit(const std::string& next) {
  // The flag is only ever raised here, so editing back to the initial text still counts as a
  // change.
  if (next != slots_) changed_ = true;
  slots_ = next;
  touched_ = true;
}

FieldEditor::Outcome FieldEditor::key(int code, bool& insert) {
  Outcome out;
  out.handled = true;
  const int n = slotCount();
  if (n == 0) {
    out.handled = code == key::Ins;
    if (code == key::Ins) insert = !insert;
    return out;
  }
  if (key::isPrintable(code)) {
    unsigned char c = static_cast<unsigned char>(code);
    // Done before the acceptance test, so the character tested is the one stored.
    if ((options_ & opt::Upper) && mode_ == Mode::Text) c = upperCp437(c);
    if (!slotAccepts(c)) { out.beep = true; return out; }
    // Work goes on in a copy, so a refused character leaves the slots untouched.
    std::string next = slots_;
    if (mode_ == Mode::Free && !touched_) {   // typing over a value starts afresh
      next.assign(static_cast<size_t>(n), ' ');
      pos_ = 0;
    }
    if (pos_ >= n) { out.beep = true; return out; }
    if (insert) {
      // Inserting pushes the last slot out, so it is refused unless that slot is blank. Inserting
      // X at position 1 of "AB " gives "AXB".
      if (next[static_cast<size_t>(n - 1)] != ' ') { out.beep = true; return out; }
      next.pop_back();
      next.insert(next.begin() + pos_, static_cast<char>(c));
    } else {
      next[static_cast<size_t>(pos_)] = static_cast<char>(c);
    }
    changed_ = true;   // a character typed counts even when it equals the one under it
    edit(next);
    ++pos_;
    if (pos_ == n && (options_ & opt::AutoExit)) out.autoExit = true;
    return out;
  }
  std::string next = slots_;
  switch (code) {
    case key::Left:
      // Past the end the cursor is already drawn on the last slot, so Left must go to the one
      // before it to move visibly: with 5 slots, position 5 goes to 3.
      pos_ = pos_ >= n ? std::max(n - 2, 0) : std::max(pos_ - 1, 0);
      touched_ = true;
      break;
    case key::Right:
      // Right stops on the last slot; the position past it is reached by typing or by End.
      if (pos_ < n - 1) ++pos_;
      touched_ = true;
      break;
    case key::Home:
      pos_ = 0;
      touched_ = true;
      break;
    case key::End:
      pos_ = endPosition();
      touched_ = true;
      break;
    case key::CtrlLeft:
      pos_ = wordLeft();
      touched_ = true;
      break;
    case key::CtrlRight:
      pos_ = wordRight();
      touched_ = true;
      break;
    case key::Backspace:
      if (pos_ > 0) {
        next.erase(next.begin() + (pos_ - 1));
        // The blank added at the end keeps the slot count. In a template later digits move across
        // the separators: Backspace at position 2 of "12/31/99" gives "13/19/9 ".
        next.push_back(' ');
        --pos_;
        edit(next);
      }
      break;
    case key::Del:
      if (pos_ < n) {
        next.erase(next.begin() + pos_);
        next.push_back(' ');
        edit(next);
      }
      break;
    case key::CtrlEnd:
      for (int i = pos_; i < n; ++i) next[static_cast<size_t>(i)] = ' ';
      edit(next);
      break;
    case key::CtrlHome:
      // Drops what is before the cursor and moves the rest to the front: "ABCD" at position 2
      // becomes "CD  ".
      next.erase(0, static_cast<size_t>(std::min(pos_, n)));
      next.append(static_cast<size_t>(n) - next.size(), ' ');
      pos_ = 0;
      edit(next);
      break;
    case key::Ins:
      insert = !insert;
      break;
    default:
      out.handled = false;
      break;
  }
  return out;
}

bool FieldEditor::readBack(const std::string& text, std::string& canonical, double* number) const {
  return readBackText(picture_, text, canonical, number);
}

FieldEditor::Check FieldEditor::finish(std::string& canonical) const {
  const int width = picture_.width();
  if (mode_ == Mode::Text) {
    std::string t = slots_;
    // Justified before the read, so canonical is made from the shifted text.
    if (options_ & opt::LeftJustify) t = padTo(leftTrimmed(t), width);
    if ((options_ & opt::Required) && allBlank(t)) return Check::RequiredBlank;
    if (!readBack(t, canonical, nullptr)) return Check::Unreadable;
    return Check::Ok;
  }
  double value = 0;
  if (!changed_) {
    // Untouched: the screen text stays as it was, even one the picture cannot
    // read back (a stored value too wide for it shows as stars and is kept).
    canonical = entryShown_;
    std::string ignored;
    // Here a value of zero is what counts as blank. Entry text that cannot be read passes, since
    // no value is known for it.
    if ((options_ & opt::Required) && readBack(entryShown_, ignored, &value) && value == 0)
      return Check::RequiredBlank;
    return Check::Ok;
  }
  // A template with no digits is read as empty text, because merged() would still contain the
  // pattern's own characters.
  std::string t = (mode_ == Mode::Template && allBlank(slots_)) ? std::string() : merged();
  // Reading comes before the required check, so bad text is reported as unreadable, and canonical
  // is already overwritten when RequiredBlank is returned for a zero.
  if (!readBack(t, canonical, &value)) return Check::Unreadable;
  if ((options_ & opt::Required) && value == 0) return Check::RequiredBlank;
  return Check::Ok;
}

bool FieldEditor::unreadable() const {
  if (!changed_ || mode_ == Mode::Text) return false;
  // Builds the text by the same rule as finish() and leaveText(), so all three judge the same
  // string.
  std::string t = (mode_ == Mode::Template && allBlank(slots_)) ? std::string() : merged();
  std::string canonical;
  return !readBack(t, canonical, nullptr);
}

std::string FieldEditor::leaveText() const {
  if (!changed_) return entryShown_;
  // Text is kept just as edited: left-justifying and the picture's own check happen only in
  // finish().
  if (mode_ == Mode::Text) return padTo(slots_, picture_.width());
  std::string t = (mode_ == Mode::Template && allBlank(slots_)) ? std::string() : merged();
  std::string canonical;
  // A text that does not read back stays as typed: the user's typing is never
  // dropped unseen; a run through the fields stops on it (accept.h R5, R8).
  return readBack(t, canonical, nullptr) ? canonical : padTo(t, picture_.width());
}

}  // namespace rt
