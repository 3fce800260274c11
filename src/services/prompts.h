// The small questions the screens ask, and the helpers of the table locator and
// the form's request text.
//
// Guarantees:
//  - PAUSEYN_ and ABORTEDITYN_ open their own window and close it before they
//    return, leaving the screen as it was; they answer only "Y", "N" or "" (blank:
//    the user refused or cancelled, which every caller treats as a refusal).
//  - PAUSEYN_'s window is 5 rows high and as wide as its message needs: a message
//    (without leading and trailing blanks) of up to 30 characters gets 36 columns,
//    31-40 gets 46, 41-60 gets 66, longer gets 80 (the text cut to 78). It is
//    placed next to the field the cursor was last on, double-framed, the message
//    on row 2 justified in its line, " Yes " and " No " on row 3 with the bar on
//    the default answer. The answers are a one-line menu: the arrows and the
//    first letters move the bar, Enter or AcceptKey take the answer under it;
//    RejectKey, or Esc back onto the leading field, answers blank. The key that
//    was in KEYCODE() when the question opened never answers it. PAUSEYN_ clears
//    the key code at the end; ABORTEDITYN_ leaves it (the form reads it).
//  - Help topics (F1): "PAUSEYN" for the yes/no question, "SAVECHANGES" for
//    "Save Changes?".
//  - ABORTEDITYN_: 7x38 at row 19, column 23, titled "Save Changes?", choices
//    "  Yes   ", "   No   ", " Cancel "; Cancel answers blank.
//  - LOCATEBREAK_ only peeks at the keyboard; it never takes a key.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/accept.h"
#include "services/globals.h"


// 1 when `active` is not 0 and the key waiting (not taken) is printable (32-254)
// or Backspace; otherwise 0.
uint8_t LOCATEBREAK_(int64_t active);

// The empty-table question. ask 0: returns 1 at once, asking nothing. Otherwise
// asks "This Table is empty.  Do you wish to add a record?"; "Y" returns 1; "N"
// or blank sets hasRecords to 0, selects the field two before the screen's
// current one (a table's leaving field) and returns 0.
uint8_t CHKADDEMPTY_(rt::ScreenForm& screen, uint8_t ask, int32_t& hasRecords);

// The request text of Mem.Action (1 "Record will be Added", 2 "Record will be
// Changed", 3 "Press Enter to Delete", 4 "Press <Enter> to Continue", others
// blank) in 30 characters, justified by Msg.ActionJustify ("L", "C", "R"; any
// other value leaves it as it stands, left in its 30 characters).
std::string ACTIONMSG_();

// The yes/no question (see above). justify "L", "C" or "R"; beep 1 beeps once;
// answer "Y" or "N" puts the bar on that choice first.
std::string PAUSEYN_(std::string_view message, std::string_view justify = "C",
                     uint8_t beep = Msg.AskBeep, std::string_view answer = "Y");

// "Save Changes?": "Y", "N" or "" (Cancel, RejectKey, Esc on the leading field).
std::string ABORTEDITYN_();
