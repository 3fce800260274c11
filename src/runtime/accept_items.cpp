// ACCEPT for the fields that pick among items or lines: choice fields, menus and
// the point field of a repeated list (accept.h R10-R12).
#include <algorithm>
#include <cctype>

#include "runtime/accept_impl.h"
#include "runtime/field_editor.h"
#include "runtime/keys.h"
#include "runtime/screen.h"

namespace rt {

using detail::Ending;
using detail::FieldKind;
using detail::FormField;

namespace {

int itemCount(const FormField& f) { return static_cast<int>(f.items.size()); }

// The next item after `from` (cyclically) whose first non-blank character is
// `code` in either case; `from` itself when there is none.
int itemStartingWith(const FormField& f, int from, int code) {
  const int n = itemCount(f);
  const unsigned char want = upperCp437(static_cast<unsigned char>(code));
  for (int step = 1; step <= n; ++step) {
    const int i = (from - 1 + step) % n + 1;
    const std::string t = detail::trimmed(f.items[static_cast<size_t>(i - 1)].text);
    if (!t.empty() && upperCp437(static_cast<unsigned char>(t[0])) == want) return i;
  }
  return from;
}

// How many items have `code` (either case) as their first non-blank character.
int itemsStartingWith(const FormField& f, int code) {
  const unsigned char want = upperCp437(static_cast<unsigned char>(code));
  int count = 0;
  for (const Item& it : f.items) {
    const std::string t = detail::trimmed(it.text);
    if (!t.empty() && upperCp437(static_cast<unsigned char>(t[0])) == want) ++count;
  }
  return count;
}

int wrapStep(int current, int delta, int n) { return (current - 1 + delta + n) % n + 1; }

}  // namespace

int ScreenForm::Impl::matchItem(const FormField& f, std::string_view value) const {
  const std::string v = detail::trimmed(value);
  for (int i = 1; i <= itemCount(f); ++i)
    if (detail::trimmed(f.items[static_cast<size_t>(i - 1)].text) == v) return i;
  if (v.empty()) return 0;
  for (int i = 1; i <= itemCount(f); ++i)
    if (detail::trimmed(f.items[static_cast<size_t>(i - 1)].text).starts_with(v)) return i;
  return 0;
}

void ScreenForm::Impl::drawItem(const FormField& f, int item, bool onBar) {
  if (item < 1 || item > itemCount(f)) return;
  const Item& it = f.items[static_cast<size_t>(item - 1)];
  screen().show(screenRow(it.row), screenCol(it.col), it.text,
                onBar ? barColour(f.barAttr) : colour(it.attr));
}

void ScreenForm::Impl::drawItems(const FormField& f, int bar) {
  for (int i = 1; i <= itemCount(f); ++i) drawItem(f, i, i == bar);
}

void ScreenForm::Impl::paintPoint(const FormField& f) {
  const int col = screenCol(f.col);
  for (int line = 1; line <= f.lines; ++line)
    screen().paint(lineRow(f, line), col, f.lineHeight, f.width,
                   line == f.line ? barColour(f.barAttr) : colour(f.attr));
}

// ---- Choice field (R10) --------------------------------------------------------------

Ending ScreenForm::Impl::runChoice(int n) {
  FormField& f = *get(n);
  const int count = itemCount(f);
  if (count == 0) return {n, -1};
  const std::string textAtEntry = f.text;
  const int chosen = matchItem(f, f.text);
  // A value that is none of the items (stored by another program) is kept until
  // the user moves the bar: no item is lit, and Enter keeps the value.
  const bool foreign = chosen == 0 && !detail::trimmed(f.text).empty();
  const int barAtEntry = chosen ? chosen : std::clamp(f.current, 1, count);
  int bar = barAtEntry;
  bool moved = false;
  drawItems(f, foreign ? 0 : bar);
  // The screen value follows the bar, as the screen shows it: UPDATE after an
  // alerted key (AcceptKey saving a form) stores the item under the bar.
  auto moveBar = [&](int to) {
    if (to < 1 || (to == bar && (moved || !foreign))) return;
    drawItem(f, bar, false);
    bar = to;
    drawItem(f, bar, true);
    f.current = bar;
    f.text = f.items[static_cast<size_t>(bar - 1)].text;
    moved = true;
  };
  auto leaveWithoutPick = [&](Ending e) {
    drawItems(f, matchItem(f, f.text));
    return e;
  };
  auto prepare = [&] {
    screen().hideCursor();
    const Item& it = f.items[static_cast<size_t>(bar - 1)];
    screen().setLastFieldPosition(screenRow(it.row), screenCol(it.col),
                                  std::max(1, static_cast<int>(it.text.size())));
  };
  for (;;) {
    const int k = waitKey(f, prepare);
    if (k == 0) return leaveWithoutPick({n, -1});
    if (isAlerted(k)) return leaveWithoutPick({n, k});
    switch (k) {
      case key::Enter:
      case key::Down:
      case key::Tab:
        if (foreign && !moved) {   // nothing chosen: the stored value stays
          f.value.setText(f.text);
          return {n, k};
        }
        f.current = bar;
        f.text = f.items[static_cast<size_t>(bar - 1)].text;
        f.value.setText(f.text);
        drawItems(f, bar);
        return {n, k};
      case key::Esc:
        if (moved) {  // back to the item at entry; the field waits on
          f.text = textAtEntry;
          bar = barAtEntry;
          f.current = bar;
          moved = false;
          drawItems(f, foreign ? 0 : bar);
          break;
        }
        return leaveWithoutPick({previous(n), k});
      case key::Up:
      case key::ShiftTab:
        return leaveWithoutPick({previous(n), k});
      case key::Left: moveBar(foreign && !moved ? count : wrapStep(bar, -1, count)); break;
      case key::Right: moveBar(foreign && !moved ? 1 : wrapStep(bar, +1, count)); break;
      case key::Home: moveBar(1); break;
      case key::End: moveBar(count); break;
      default:
        if (key::isPrintable(k) && k != ' ') moveBar(itemStartingWith(f, foreign && !moved ? 0 : bar, k));
        break;
    }
  }
}

// ---- Menu field (R11) -----------------------------------------------------------------

Ending ScreenForm::Impl::runMenu(int n) {
  FormField& f = *get(n);
  const int count = itemCount(f);
  if (count == 0) return {n, -1};
  f.current = std::clamp(f.current, 1, count);
  drawItems(f, f.current);
  auto moveBar = [&](int to) {
    if (to == f.current) return;
    drawItem(f, f.current, false);
    f.current = to;
    drawItem(f, f.current, true);
  };
  auto prepare = [&] {
    screen().hideCursor();
    const Item& it = f.items[static_cast<size_t>(f.current - 1)];
    screen().setLastFieldPosition(screenRow(it.row), screenCol(it.col),
                                  std::max(1, static_cast<int>(it.text.size())));
  };
  for (;;) {
    const int k = waitKey(f, prepare);
    if (k == 0) return {n, -1};
    if (isAlerted(k)) return {n, k};
    switch (k) {
      case key::Enter:
        f.value.setNumber(f.current);
        return {n, k};
      case key::Esc:
        return {previous(n), k};
      case key::Left:
      case key::Up:
      case key::ShiftTab:
        moveBar(wrapStep(f.current, -1, count));
        break;
      case key::Right:
      case key::Down:
      case key::Tab:
        moveBar(wrapStep(f.current, +1, count));
        break;
      case key::Home: moveBar(1); break;
      case key::End: moveBar(count); break;
      default:
        if (key::isPrintable(k) && k != ' ') {
          moveBar(itemStartingWith(f, f.current, k));
          if (itemsStartingWith(f, k) == 1) {  // the only item with that letter: picked
            f.value.setNumber(f.current);
            return {n, key::Enter};
          }
        }
        break;
    }
  }
}

// ---- Point field (R12) ----------------------------------------------------------------

Ending ScreenForm::Impl::runPoint(int n) {
  FormField& f = *get(n);
  f.line = std::clamp(f.line, 1, f.lines);
  paintPoint(f);
  auto prepare = [&] {
    screen().setLastFieldPosition(lineRow(f, f.line), screenCol(f.col), f.width);
  };
  for (;;) {
    const int k = waitKey(f, prepare);
    if (k == 0) return {n, -1};
    if (isAlerted(k)) return {n, k};
    if (k == key::Enter || key::isPrintable(k)) return {n, k};
    if (k == key::Esc) return {previous(n), k};
  }
}

}  // namespace rt
