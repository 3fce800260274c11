/*
 * Shows one help topic in a framed window and runs its own key loop until a key closes it.
 * showHelpWindow turns the id into a Page, then alternates drawPage with a blocking keyboard read;
 * the index of the top visible line, first, is the whole scroll state. Failed lookups also come
 * back as a Page, so the loop has no error path.
 */
#include "services/help_window.h"

#include <algorithm>
#include <vector>

#include "runtime/accept.h"
#include "runtime/expr.h"
#include "runtime/help.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"

namespace zeph {
namespace {

constexpr uint8_t kText = rt::attr(0, 3);       // black on cyan
constexpr uint8_t kTitle = rt::attr(15, 3);     // white on cyan
constexpr const char* kKeysTopic = "KEYS";

struct Page {
  std::string title;
  std::vector<std::string> lines;
};

Page pageFor(const std::string& helpId) {
  const rt::HelpLookup found = rt::helpTopic(helpId);
  switch (found.status) {
    case rt::HelpStatus::Found:
      // A topic without a title is headed by its id.
      return {found.topic.title.empty() ? found.topic.id : found.topic.title, found.topic.lines};
    case rt::HelpStatus::TopicNotFound:
      return {"Help", {"No help for " + helpId}};
    case rt::HelpStatus::FileNotFound:
      break;
  }
  const std::string& path = rt::helpFilePath();
  return {"Help", {"The help file could not be read:", "  " + (path.empty() ? "HELP.HLP" : path)}};
}

void drawPage(const Page& page, int first, bool keysTopic) {
  rt::Screen& s = rt::screen();
  const int top = kHelpRow + 1, left = kHelpCol + 2;
  s.fill(kHelpRow, kHelpCol + 1, 1, kHelpCols - 2, 0xCD, kText);   // the top border, title anew
  // 72 characters plus two blanks make 74 at most, so the title starts at column 4 or later and
  // leaves column 3 to the up arrow.
  const std::string title = " " + rt::clip(page.title).substr(0, kHelpCols - 8) + " ";
  s.show(kHelpRow, kHelpCol + (kHelpCols - static_cast<int>(title.size())) / 2, title, kTitle);
  s.fill(top, kHelpCol + 1, kHelpTextRows, kHelpCols - 2, ' ', kText);
  for (int i = 0; i < kHelpTextRows; ++i) {
    const size_t n = static_cast<size_t>(first + i);
    // Rows past the last line stay blank from the fill above.
    if (n >= page.lines.size()) break;
    s.show(top + i, left, page.lines[n].substr(0, kHelpTextWidth), kText);
  }
  const int total = static_cast<int>(page.lines.size());
  const int bottom = kHelpRow + kHelpRows - 1;
  s.fill(bottom, kHelpCol + 1, 1, kHelpCols - 2, 0xCD, kText);
  std::string legend = " ";
  if (total > kHelpTextRows) legend += "\x18\x19 PgUp PgDn: scroll   ";
  if (!keysTopic) legend += "F1: keys   ";
  legend += "Esc: close ";
  s.show(bottom, kHelpCol + kHelpCols - 2 - static_cast<int>(legend.size()), legend, kTitle);
  // The arrows are drawn after both borders are refilled, so one disappears once nothing is hidden
  // on its side.
  if (first > 0) s.show(kHelpRow, kHelpCol + 2, "\x18", kTitle);
  if (first + kHelpTextRows < total) s.show(bottom, kHelpCol + 2, "\x19", kTitle);
}

}  // namespace

void showHelpWindow(const std::string& helpId) {
  rt::Screen& s = rt::screen();
  const int cursorRow = s.cursorRow(), cursorCol = s.cursorCol();
  const int id = s.openWindow(kHelpRow, kHelpCol, kHelpRows, kHelpCols, kText, rt::FrameStyle::Double);
  s.hideCursor();

  bool keysTopic = rt::upper(helpId) == kKeysTopic;
  Page page = pageFor(helpId);
  int first = 0;
  for (;;) {
    // A 25-line topic in 18 rows gives 7; one that fits gives 0.
    const int lastFirst = std::max(0, static_cast<int>(page.lines.size()) - kHelpTextRows);
    drawPage(page, first, keysTopic);
    const int key = rt::keyboard().ask();
    // Once the keys topic is up, F1 is no longer special and closes the window.
    if (key == rt::key::F(1) && !keysTopic) {   // F1 again: the keys of this terminal
      keysTopic = true;
      page = pageFor(kKeysTopic);
      first = 0;
      continue;
    }
    int next;
    // With nothing to scroll, even the arrow keys close the window.
    if (lastFirst == 0) break;
    if (key == rt::key::Down) next = first + 1;
    else if (key == rt::key::Up) next = first - 1;
    else if (key == rt::key::PgDn) next = first + kHelpTextRows;
    else if (key == rt::key::PgUp) next = first - kHelpTextRows;
    else if (key == rt::key::Home || key == rt::key::CtrlPgUp) next = 0;
    else if (key == rt::key::End || key == rt::key::CtrlPgDn) next = lastFirst;
    else break;
    // PgDn with first at 5 in a 25-line topic asks for 23 and is held at 7.
    first = std::clamp(next, 0, lastFirst);
  }
  s.closeWindow(id);
  s.setCursor(cursorRow, cursorCol);
}

void installHelpWindow() { rt::setHelpHook(showHelpWindow); }

}  // namespace zeph
