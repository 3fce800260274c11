#include "frame/apmenu.h"

#include <string>

#include "data/open_files.h"
#include "data/records.h"
#include "frame/chkerr.h"
#include "frame/globals.h"
#include "frame/native.h"
#include "frame/pass.h"
#include "frame/procedures.h"
#include "runtime/accept.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "screens/alerts.h"
#include "screens/messages.h"

namespace zeph {

const std::array<MenuChoice, 7> kMainMenuChoices = {{
    {" Vendor Update ", 6, 6, "VENDOR"},
    {"Statements/Payments", 6, 26, "REPORTX"},
    {"General Reports", 6, 50, "POINTER1"},
    {"Tax Code Update", 8, 7, "TAXTBLE"},
    {"Net Terms Update", 8, 28, "TERMS"},
    {"Shipping Update", 8, 50, "SHIP"},
    {"Exit", 10, 33, ""},
}};

}  // namespace zeph

namespace {

using namespace zeph;

constexpr int kExitChoice = 7;
constexpr uint8_t kBody = rt::attr(15, 1);        // white on blue
constexpr uint8_t kTitleBar = rt::attr(15, 4);    // white on red
constexpr uint8_t kExitText = rt::attr(12, 1);    // light red on blue
constexpr uint8_t kLegend = rt::attr(13, 1);      // light magenta on blue

enum Field { LeavingPoint = 1, SecondLeavingPoint = 2, Choices = 3 };

// Opens the menu window and draws everything but the fields; returns its id.
int openMenuWindow() {
  rt::Screen& s = rt::screen();
  const int top = kMainMenuRow, left = kMainMenuCol;
  const int id = s.openWindow(top, left, kMainMenuRows, kMainMenuCols, kBody, rt::FrameStyle::Double);
  // Rows 3 and 14 are double lines, row 12 a single one, each joined to the frame.
  s.hline(top + 2, left, kMainMenuCols, rt::FrameStyle::Double, kBody);
  s.hline(top + 11, left, kMainMenuCols, rt::FrameStyle::Single, kBody);
  s.fill(top + 1, left + 1, 1, kMainMenuCols - 2, ' ', kTitleBar);
  s.show(top + 1, left + 26, "Vendor Maintenance", kTitleBar);
  s.show(top + 12, left + 10, "\x1B\x18\x19\x1A", kLegend);
  s.show(top + 12, left + 26, " Enter To Select", kLegend);
  s.hideCursor();
  return id;
}

// A choice whose procedure is not in this build: say so and come back.
void notAvailable(std::string_view choiceText) {
  const std::string name = rt::clip(std::string(choiceText.substr(choiceText.find_first_not_of(' '))));
  PAUSEMSG_(name + " is not available yet");
}

// Runs choice `n` (1..6); true when the menu is to be left afterwards.
bool runChoice(int n, int& windowId, rt::ScreenForm& form, int16_t afterChoice) {
  const MenuChoice& choice = kMainMenuChoices[static_cast<size_t>(n - 1)];
  if (afterChoice != 0) {
    rt::screen().closeWindow(windowId);
    windowId = 0;
  }
  if (Procedure proc = findProcedure(choice.procedure))
    proc();
  else
    notAvailable(choice.text);
  if (afterChoice > 0) return true;
  if (afterChoice < 0) {
    windowId = openMenuWindow();
    form.attach(windowId);
    form.displayAll();
  }
  return false;
}

}  // namespace

void APMENU() {
  int32_t controlOpenedHere = 0;
  OPEN_(CONTROL, Mem.ControlOpen, controlOpenedHere, CON, "CONTROL");

  int windowId = openMenuWindow();
  Mem.Advance = 1;
  int16_t savedRequest = Mem.Action;
  const MenuGroup menu = Menu;
  const FormGroup form = Form;
  const uint8_t accessLevel = Access.Menu;

  // Record 1 holds the heading. A company without one shows a blank heading.
  CONTROL.get(int64_t{1});
  if (rt::errorCode() != rt::NoError) {
    CON.clear();
    CLRERR();
  }

  std::string heading;
  int16_t picked = 1;
  rt::ScreenForm screen(windowId, kBody);
  screen.setHelp("APMENU");
  screen.addInvisible();
  screen.addInvisible();
  rt::MenuSpec choices;
  choices.help = "APMENU";
  choices.choice = rt::Binding(picked);
  for (const MenuChoice& c : kMainMenuChoices)
    choices.items.push_back({std::string(c.text), c.row, c.col, c.procedure.empty() ? kExitText : kBody});
  screen.addMenu(std::move(choices));
  const int headingField = screen.addDisplay({4, 25, "@s22", rt::Binding(heading), kBody});
  screen.displayAll();

  auto leave = [&] {
    if (windowId != 0) rt::screen().closeWindow(windowId);
    CLOSE_(CONTROL, Mem.ControlOpen, controlOpenedHere);
  };

  if (!CHKPASS_(accessLevel)) {
    leave();
    return;
  }
  if (menu.ClearAction) savedRequest = 0;
  // The menu starts on its invisible leaving points, which end on the key code in
  // force: a key left over from before the menu must not count as the user's.
  CLRKCD();

  for (;;) {
    Mem.Action = savedRequest;
    for (int i = 0; i < form.MessageRepeat; ++i) {
      heading = rt::center(CON.HEADING.get(), 22);
      screen.showDisplayOnly(headingField);
    }
    if (screen.nextField() == LeavingPoint || screen.nextField() == SecondLeavingPoint)
      FORMALERT_(form.AlertUp, form.AlertTab);
    else
      MENUALERT_(0);
    HOTSTOP_(screen);
    if (Mem.Advance == 0 && screen.nextField() == screen.field() + 1) screen.select(screen.field());

    screen.accept();
    Mem.Advance = 0;
    screen.update(screen.field());
    const int key = rt::keycode();
    const int field = screen.field();

    // Keys, on any field.
    if (key == RejectKey) {
      if (menu.RejectLeaves) break;
      screen.select(field);
      continue;
    }
    if (key == rt::key::Up || key == rt::key::ShiftTab) {
      screen.selectRelative(-1);
      CLRKCD();
      continue;
    }
    bool runPicked = false;
    if (key == AcceptKey) {
      if (field != Choices) {
        screen.updateAll();
        screen.select(field);
        screen.selectAll();
        continue;
      }
      if (menu.AcceptLeaves) {
        Mem.Action = 0;
        break;
      }
      runPicked = true;   // as Enter
    }
    if (key == rt::key::Enter || key == rt::key::Down || key == rt::key::Tab || key == 0) {
      Mem.Advance = 1;
      runPicked = true;
    }

    // By field.
    if (field == LeavingPoint) {
      if (key == rt::key::Esc && menu.RejectLeaves) break;
      Mem.Advance = 1;
      CLRKCD();
      continue;
    }
    if (field == SecondLeavingPoint) {
      if (key == rt::key::Esc) {
        screen.select(LeavingPoint);
      } else {
        Mem.Advance = 1;
        screen.selectRelative(+1);
      }
      continue;
    }
    // The choices. Only Enter (or F10) runs one: another key that ended the
    // menu field (a function or control key) leaves the bar where it is.
    if (!runPicked) {
      screen.select(Choices);
      continue;
    }
    const int n = screen.choice(Choices);
    if (n == kExitChoice) break;
    if (n < 1 || n > kExitChoice) {
      screen.select(Choices);
      continue;
    }
    if (runChoice(n, windowId, screen, menu.AfterChoice)) break;
    // Back from the choice: the bar stays on it, and the key that ended the
    // called procedure (Esc there) does not count as a key on the menu.
    CLRKCD();
    screen.select(Choices);
  }
  leave();
}
