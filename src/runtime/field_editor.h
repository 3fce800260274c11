// The field editor: the text of one entry field while the cursor is in it, and
// what each editing key does to it. It knows nothing of the screen or the
// keyboard; ACCEPT (accept.h) draws shown() at the field and feeds it keys.
//
// How a picture is edited (accept.h R9 is the user's view):
//  - Text pictures: the text itself, picture-wide.
//  - Numeric dates ("##/##/##", "##/##/####"), 24-hour times ("##:##",
//    "##:##:##") and digit patterns: a template. Only the digit positions (the
//    "slots") are edited, as one string of digits and blanks; the pattern's own
//    characters are shown around them and the cursor never lands on them.
//  - Numbers, long dates and 12-hour times: free text, shown left-aligned; the
//    first character typed before the cursor moved or anything was edited
//    replaces the whole text.
// On completion the text is read back through the picture (finish()).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "runtime/picture.h"

namespace rt {

class FieldEditor {
 public:
  FieldEditor(const Picture& picture, unsigned options);

  // The cursor enters the field whose screen text is `shown`.
  void start(std::string_view shown);
  // The cursor comes back to a field left with a text as typed that does not read
  // back (`typed`): it counts as changed, and Esc puts back `original`, the text
  // of the value the field still holds.
  void resume(std::string_view typed, std::string_view original);

  struct Outcome {
    bool handled = false;   // an editing key (else the caller decides)
    bool beep = false;      // refused
    bool autoExit = false;  // typed into the last position of an auto-exit field
  };
  // An editing key: printable, Left, Right, Home, End, Ctrl-Left, Ctrl-Right,
  // Backspace, Del, Ctrl-Home, Ctrl-End, Ins (toggles `insert`).
  Outcome key(int code, bool& insert);

  // The text to draw at the field (picture-wide) and the cursor's column in it.
  std::string shown() const;
  int cursorOffset() const;
  bool changed() const { return changed_; }

  // Esc in a changed field: back to the text at entry, cursor at the start.
  void restore();

  enum class Check { Ok, Unreadable, RequiredBlank };
  // Completion (Enter, Down, Tab, auto-exit): left-justify, read back, required.
  // On Ok `canonical` is the new screen text (the value shown through the picture).
  Check finish(std::string& canonical) const;
  // Leaving without completing (alerted key, moving back): the screen text to
  // keep: the edited text as read back, or as typed when it does not read back
  // (unreadable()); the text at entry when nothing was changed.
  std::string leaveText() const;
  // The text was changed and does not read back through the picture (a number,
  // date, time or pattern that is no value of it: "6" for a zip).
  bool unreadable() const;

  // The screen text at entry (after the upper-case option's capitals).
  const std::string& entryText() const { return entryShown_; }

 private:
  enum class Mode { Text, Template, Free };
  std::string merged() const;          // the slots put into the pattern
  bool slotAccepts(unsigned char c) const;
  int slotCount() const { return static_cast<int>(slots_.size()); }
  int endPosition() const;             // after the last non-blank slot
  int wordLeft() const;
  int wordRight() const;
  void edit(const std::string& next);  // replace the slots, noting a change
  bool readBack(const std::string& text, std::string& canonical, double* number) const;

  Picture picture_;
  unsigned options_;
  Mode mode_ = Mode::Text;
  std::string mask_;                   // Template: '#' for a slot
  std::vector<int> slotColumn_;        // Template: column of each slot
  std::string slots_;                  // the edited characters
  std::string initialSlots_;
  std::string entryShown_;
  int pos_ = 0;                        // 0..slotCount(); slotCount() = past the end
  bool changed_ = false;
  bool touched_ = false;               // moved or edited: the next key no longer replaces
};

// Helpers shared with ACCEPT's UPDATE/DISPLAY.
// The screen text that `typed` reads back to through `picture` (false: refused);
// `number` (may be null) receives the value of a numeric picture.
bool readBackText(const Picture& picture, std::string_view typed, std::string& canonical,
                  double* number);
// Capitals of code page 437 letters (ASCII and the accented pairs).
unsigned char upperCp437(unsigned char c);

}  // namespace rt
