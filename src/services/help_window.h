// The help window: F1 on any field shows the help topic of that field, or of its
// screen when the field names none, from the program's help file (HELP.HLP,
// runtime/help.h). The window opens over whatever is on the screen, 20 rows by
// the full width from row 3 (76 columns of text), and gives the screen back
// exactly when it closes.
//
// A topic longer than the window scrolls with Up/Down, PgUp/PgDn and Home/End;
// F1 shows the topic "KEYS" (how to reach every key in each kind of terminal);
// any other key (Esc among them) closes the window. A topic the file does not
// have says "No help for <ID>"; a help file that cannot be read says where it
// was looked for. The cursor is hidden while the window is up and put back
// where it was afterwards. The window takes its keys straight from the
// keyboard, so the field underneath sees none of them.
#pragma once
#include <string>
#include <string_view>

namespace zeph {

constexpr int kHelpRow = 3, kHelpCol = 1, kHelpRows = 20, kHelpCols = 80;
constexpr int kHelpTextWidth = kHelpCols - 4;   // a blank column inside each side of the frame
constexpr int kHelpTextRows = kHelpRows - 2;

// Shows the topic and waits until the user closes the window.
void showHelpWindow(const std::string& helpId);

// Makes showHelpWindow ACCEPT's help hook (the F1 key).
void installHelpWindow();

}  // namespace zeph
