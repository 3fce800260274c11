#include "services/prompts.h"

#include <vector>

#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "services/justify.h"

uint8_t LOCATEBREAK_(int64_t active) {
  if (active == 0) return 0;
  const int k = rt::keyboard().peek();
  return (rt::key::isPrintable(k) || k == rt::key::Backspace) ? 1 : 0;
}

std::string ACTIONMSG_() {
  std::string_view text;
  switch (Mem.Action) {
    case 1: text = Texts::RecordWillBeAdded; break;
    case 2: text = Texts::RecordWillBeChanged; break;
    case 3: text = Texts::PressEnterToDelete; break;
    case 4: text = Texts::PressEnterToContinue; break;
    default: break;
  }
  return justifyText(text, Msg.ActionJustify, 30);
}

namespace {

// Help topics of the two questions.
constexpr const char* kYesNoHelp = "PAUSEYN";
constexpr const char* kSaveChangesHelp = "SAVECHANGES";

// The first non-blank character of a choice item, as a one-letter answer.
std::string firstLetter(std::string_view item) {
  const std::string_view t = trimBlanks(item);
  return t.empty() ? std::string() : std::string(1, t.front());
}

// The question loop shared by PAUSEYN_ and ABORTEDITYN_: field 1 is an invisible
// leading field, field 2 the answers as a one-line menu (the bar moves with the
// arrows and the first letters; Enter takes the answer under the bar, and so
// does AcceptKey, whatever the bar was moved to). Returns the answer's first
// non-blank letter, or "" when the user refused (RejectKey, or Esc back onto the
// leading field).
std::string askChoice(rt::ScreenForm& form, int answers, const std::vector<rt::Item>& items) {
  rt::clearAlerts();
  rt::alert(AcceptKey);
  rt::alert(RejectKey);
  rt::clearKeycode();  // the key that called us must not answer for the user
  for (;;) {
    form.accept();
    const int key = rt::keycode();
    if (key == RejectKey) return {};
    if (key == AcceptKey) {
      form.updateAll();
      form.selectAll();
      continue;
    }
    if (form.field() == 1) {
      if (key == rt::key::Esc) return {};
      continue;
    }
    if (form.field() == answers) {
      const int item = form.choice(answers);
      if (item < 1 || item > static_cast<int>(items.size())) return {};
      return firstLetter(items[item - 1].text);
    }
  }
}

// The answers' menu, the bar on the item whose first letter is `initial`.
int addAnswers(rt::ScreenForm& form, const std::vector<rt::Item>& items, std::string_view initial,
               const char* help) {
  rt::MenuDef def;
  def.items = items;
  def.help = help;
  const int n = form.addMenu(std::move(def));
  for (size_t i = 0; i < items.size(); ++i)
    if (firstLetter(items[i].text) == trimBlanks(initial).substr(0, 1)) form.setChoice(n, static_cast<int>(i) + 1);
  form.setHelp(help);
  return n;
}

}  // namespace

std::string PAUSEYN_(std::string_view message, std::string_view justify, uint8_t beep,
                     std::string_view answer) {
  const size_t length = trimBlanks(message).size();
  const int line = length <= 30 ? 30 : length <= 40 ? 40 : length <= 60 ? 60 : 78;
  const int width = line == 78 ? 80 : line + 6;
  rt::Screen& s = rt::screen();
  const uint8_t windowAttr = rt::attr(15, 1);  // bright white on blue
  const int win = s.openWindow(0, 0, 5, width, windowAttr, rt::FrameStyle::Double);
  const rt::Screen::Rect at = s.windowRect(win);
  s.hideCursor();
  s.show(at.row + 1, at.col + (width - line) / 2, justifyText(message, justify, line), windowAttr);
  if (beep == 1) s.beep();

  const std::vector<rt::Item> items = {{" Yes ", 3, (width - 11) / 2 + 1},
                                       {" No ", 3, (width - 11) / 2 + 8}};
  rt::ScreenForm form(win, windowAttr);
  form.addInvisible();
  const int choice = addAnswers(form, items, answer, kYesNoHelp);
  form.displayAll();
  std::string result = askChoice(form, choice, items);
  s.closeWindow(win);
  rt::clearKeycode();
  return result;
}

std::string ABORTEDITYN_() {
  constexpr int kRow = 19, kCol = 23, kRows = 7, kCols = 38;
  rt::Screen& s = rt::screen();
  const uint8_t windowAttr = rt::attr(15, 1);
  const int win = s.openWindow(kRow, kCol, kRows, kCols, windowAttr, rt::FrameStyle::Double);
  const std::string_view title = " Save Changes? ";
  s.show(kRow, kCol + (kCols - static_cast<int>(title.size())) / 2, title, windowAttr);
  s.hideCursor();

  const std::vector<rt::Item> items = {
      {"  Yes   ", 4, 5}, {"   No   ", 4, 16}, {" Cancel ", 4, 27}};
  rt::ScreenForm form(win, windowAttr);
  form.addInvisible();
  const int choice = addAnswers(form, items, "Y", kSaveChangesHelp);
  form.displayAll();
  std::string result = askChoice(form, choice, items);
  s.closeWindow(win);
  return result == "C" ? std::string() : result;
}

uint8_t CHKADDEMPTY_(rt::ScreenForm& screen, uint8_t ask, int32_t& hasRecords) {
  if (ask == 0) return 1;
  if (PAUSEYN_(Texts::TableEmptyAddRecord, Msg.Justify, Msg.PauseBeep) == "Y") return 1;
  hasRecords = 0;
  screen.select(screen.field() - 2);
  return 0;
}
