// VIEWSEARCH_ and VIEWSEARCHA_: the search window and the search itself.
#include <algorithm>

#include "runtime/errors.h"
#include "runtime/field_editor.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/picture.h"
#include "runtime/screen.h"
#include "services/globals.h"
#include "services/help_window.h"
#include "services/messages.h"
#include "viewer/view_routines.h"
#include "viewer/view_stop.h"
#include "viewer/viewer.h"

namespace key = rt::key;

namespace {

constexpr int kRow = 9, kCol = 23, kRows = 6, kCols = 38;
// The entry lies inside the frame: columns 26 to 55 of a window that covers columns 23 to 60.
constexpr int kEntryRow = kRow + 2, kEntryCol = kCol + 3, kEntryWidth = 30;

// The entry of the search text: completed (Enter, Tab, Down, AcceptKey) it is
// the text typed; left with RejectKey or Esc it is blank.
std::string askText() {
  rt::Screen& s = rt::screen();
  const int win = s.openWindow(kRow, kCol, kRows, kCols, viewer::kTextColour, rt::FrameStyle::Single);
  s.show(kRow, kCol + 14, " Search ", viewer::kMessageColour);
  rt::FieldEditor editor(rt::Picture("@s30"), 0);
  editor.start(std::string(kEntryWidth, ' '));
  bool insert = true;
  std::string text;
  for (;;) {
    s.show(kEntryRow, kEntryCol, editor.shown(), viewer::kBarColour);
    s.setCursor(kEntryRow, kEntryCol + editor.cursorOffset());
    const int k = rt::keyboard().ask();
    // Leaves text empty, so giving up the entry looks to the caller just like entering blanks.
    if (k == key::Esc || k == RejectKey) break;
    if (k == key::Enter || k == key::Tab || k == key::Down || k == AcceptKey) {
      std::string canonical;
      // The text is taken from what finish returns and not from the editor's shown form.
      editor.finish(canonical);
      text = canonical;
      break;
    }
    if (k == key::F(1)) {
      zeph::showHelpWindow("VIEWSEARCH");
      continue;
    }
    rt::FieldEditor::Outcome outcome = editor.key(k, insert);
    if (outcome.beep) s.beep();
  }
  s.hideCursor();
  s.closeWindow(win);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.substr(0, kEntryWidth);
}

}  // namespace

int64_t VIEWSEARCHA_(viewer::ViewState& st) {
  std::string text = st.searchText;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Returns before the status line is opened; search then reports it like a text that was not
  // found.
  if (text.empty()) return 0;
  openStatusLine();
  SETMESSAGE_(VIEWMSG_(6));
  // From the line after the first scrolling row's.
  const int64_t from = std::max<int64_t>(1, st.top + st.rowLock - 1) + 1;
  const int64_t found = VIEWSEARCH__(text, from, st.linesKnown, st.endKnown, viewer::escapeStop());
  closeStatusLine();
  // Shown after the status line is closed. A stop is passed back without a message here, since
  // search sets one for it.
  if (found == kViewError) PAUSEMSG_("Error:  " + rt::errorText(), Msg.Justify, 1, 20);
  return found;
}

int64_t VIEWSEARCH_(viewer::ViewState& st) {
  st.searchText.clear();
  // Kept in st, so the repeat command can use the text again. A blank entry replaces the earlier
  // text, after which there is nothing to repeat.
  st.searchText = askText();
  return VIEWSEARCHA_(st);
}
