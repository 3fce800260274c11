// Inside a ScreenForm (accept.h): the fields as stored and the parts of ACCEPT,
// shared by accept.cpp (form, selection, entry, pause) and accept_items.cpp
// (choice, menu and point fields). Not for use outside the run time.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "runtime/accept.h"
#include "runtime/picture.h"

namespace rt {

namespace detail {

void callHelp(const std::string& helpId);
// The notice hook (N1): say why; take a notice shown away (at the next key).
void notice(const std::string& text);
void clearNotice();

enum class FieldKind { Entry, Invisible, Choice, Menu, Pause, Point };

struct FormField {
  FieldKind kind = FieldKind::Invisible;
  int row = 0, col = 0;         // window-relative
  std::string help;
  int attr = -1;
  // entry
  Picture picture;
  Binding value;
  unsigned options = 0;
  std::string text;             // the screen value (entry: as shown; choice: the item's text)
  bool rejected = false;        // entry: left with a typed text that does not read back (R5)
  // choice and menu
  std::vector<Item> items;
  int current = 0;              // menu: the bar's item; choice: where the bar was last
  int barAttr = -1;
  // point
  int lines = 1, width = 1, lineHeight = 1, line = 1;
  // pause
  bool passedByRun = false;
};

struct DisplayOnly {
  int row = 0, col = 0;
  Picture picture;
  Binding value;
  int attr = -1;
};

// How one visit of a field ended: the field ACCEPT ends on, and the key code
// (-1: the key code stays as it is).
struct Ending {
  int field;
  int key;
};

// Trimmed of blanks on both sides.
std::string trimmed(std::string_view s);

}  // namespace detail

struct ScreenForm::Impl {
  int windowId = 0;
  uint8_t baseAttr = 0x07;
  std::vector<detail::FormField> fields;
  std::vector<detail::DisplayOnly> displays;
  std::string help;
  int last = 0;         // FIELD()
  int selected = 0;     // selected since the last ACCEPT (0: none)
  bool run = false;     // selectAll() in progress
  bool changed = false; // the last entry visit changed its text

  int count() const { return static_cast<int>(fields.size()); }
  detail::FormField* get(int n) { return n >= 1 && n <= count() ? &fields[static_cast<size_t>(n - 1)] : nullptr; }
  const detail::FormField* get(int n) const {
    return n >= 1 && n <= count() ? &fields[static_cast<size_t>(n - 1)] : nullptr;
  }
  int previous(int n) const { return n > 1 ? n - 1 : 1; }

  // Window-relative to screen coordinates.
  int originRow() const;
  int originCol() const;
  int screenRow(int r) const { return originRow() + r - 1; }
  int screenCol(int c) const { return originCol() + c - 1; }
  uint8_t colour(int a) const { return a < 0 ? baseAttr : static_cast<uint8_t>(a); }
  static uint8_t barColour(int a);

  // The next key for a waiting field: F1 calls the help hook and waits on;
  // `prepare` runs before every wait (cursor, field position).
  int waitKey(const detail::FormField& f, const std::function<void()>& prepare);
  const std::string& helpOf(const detail::FormField& f) const { return f.help.empty() ? help : f.help; }

  bool blankForRun(const detail::FormField& f) const;
  // An entry field whose screen text does not read back through its picture (a
  // stored value it cannot show, or a typed one left by an alerted key).
  bool unreadable(const detail::FormField& f) const;
  int firstRejected() const;  // the first field with a typed text that does not read back, 0 none
  // What the user calls the field (its help topic's title; "" none), and why its
  // text is refused (N1).
  std::string nameOf(const detail::FormField& f) const;
  std::string refusalOf(const detail::FormField& f, std::string_view text) const;
  std::string requiredText(const detail::FormField& f) const;

  detail::Ending runEntry(int n);
  detail::Ending runPause(int n);
  detail::Ending runChoice(int n);
  detail::Ending runMenu(int n);
  detail::Ending runPoint(int n);

  void drawEntry(const detail::FormField& f);
  void drawPause(const detail::FormField& f);
  // Items of a choice or menu, the bar on item `bar` (1-based; 0 none).
  void drawItems(const detail::FormField& f, int bar);
  void drawItem(const detail::FormField& f, int item, bool onBar);
  void paintPoint(const detail::FormField& f);
  int matchItem(const detail::FormField& f, std::string_view value) const;
  int lineRow(const detail::FormField& f, int line) const {
    return screenRow(f.row) + (line - 1) * f.lineHeight;
  }
};

}  // namespace rt
