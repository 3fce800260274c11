#include "screens/menu.h"

#include <memory>

#include "data/records.h"
#include "runtime/accept.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "services/alerts.h"
#include "services/chkpass.h"
#include "services/globals.h"
#include "services/messages.h"
#include "services/native.h"
#include "services/procedures.h"

namespace screens {

int menuTop(int rows) { return (rt::kRows - rows) / 2 + 1; }
int menuLeft(int cols) { return (rt::kCols - cols) / 2 + 1; }

namespace {

enum Field { LeavingPoint = 1, SecondLeavingPoint = 2, Choices = 3 };

int openMenuWindow(const MenuDesc& menu) {
  WindowLayout w = menu.window;
  if (w.row == 0) {
    w.row = menuTop(w.rows);
    w.col = menuLeft(w.cols);
  }
  const int id = openLayout(w);
  rt::screen().hideCursor();
  return id;
}

// A choice whose procedure is not in this build: say so and come back.
void notAvailable(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  const std::string name = first == std::string_view::npos ? "This choice" : rt::clip(text.substr(first));
  PAUSEMSG_(name + " is not available yet");
}

class MenuEngine final : public MenuRun {
 public:
  explicit MenuEngine(const MenuDesc& menu) : menu_(menu), settings_(Menu), form_(Form) {}

  // ---- MenuRun: what the hooks see
  rt::ScreenForm& screen() override { return *screen_; }
  int choice() const override { return screen_->choice(Choices); }

  void run() {
    if (menu_.onEntry) {
      const Change c = menu_.onEntry();
      if (has(c, Change::Done)) Mem.Action = 0;
      if (leaves(c)) return;
    }
    files_.open(menu_.files, FileUse{}, hasHeading());
    windowId_ = openMenuWindow(menu_);
    Mem.Advance = 1;
    int16_t savedRequest = Mem.Action;
    // Record 1 holds the heading. A company without one shows a blank heading.
    if (hasHeading()) heading_ = readHeading(menu_.heading);
    buildScreen();
    if (!CHKPASS_(menu_.access ? *menu_.access : 0)) {
      leave();
      return;
    }
    if (settings_.ClearAction) savedRequest = 0;
    if (menu_.afterOpen) {
      const Change c = menu_.afterOpen(*this);
      if (leaves(c)) {
        if (has(c, Change::Done)) savedRequest = 0;
        Mem.Action = savedRequest;
        leave();
        return;
      }
    }
    // The menu starts on its invisible leaving points, which end on the key code
    // in force: a key left over from before the menu must not count.
    CLRKCD();
    while (cycle(savedRequest)) {
    }
    leave();
  }

 private:
  bool hasHeading() const { return menu_.heading.row > 0; }

  void buildScreen() {
    screen_ = std::make_unique<rt::ScreenForm>(windowId_, menu_.window.attr);
    screen_->setHelp(menu_.help);
    // The leaving point waits for a key when a step back brings the cursor there
    // (an invisible pause), so that one field-by-field Esc never leaves at once.
    screen_->addPause({.help = menu_.help});
    screen_->addInvisible();
    rt::MenuDef choices;
    choices.help = menu_.help;
    choices.choice = rt::Binding(picked_);
    for (const MenuItem& item : menu_.items)
      choices.items.push_back({std::string(item.text), item.row, item.col, item.attr});
    screen_->addMenu(std::move(choices));
    if (hasHeading())
      headingField_ = screen_->addDisplay({menu_.heading.row, menu_.heading.col,
                                          "@s" + std::to_string(menu_.heading.width), rt::Binding(heading_),
                                          menu_.heading.attr < 0 ? menu_.window.attr : menu_.heading.attr});
    screen_->displayAll();
  }

  // One cycle; false when the menu is to be left.
  bool cycle(int16_t savedRequest) {
    Mem.Action = savedRequest;
    if (menu_.refresh) {
      const Change c = menu_.refresh(*this);
      if (has(c, Change::Done)) {
        Mem.Action = 0;
        return false;
      }
      if (has(c, Change::Leave)) return false;
      if (has(c, Change::Redraw) || has(c, Change::Refill)) {
        drawLayout(windowId_, menu_.window);
        screen_->displayAll();
      }
    }
    if (headingField_ != 0)
      for (int i = 0; i < form_.MessageRepeat; ++i) {
        heading_ = rt::center(CON.HEADING.get(), menu_.heading.width);   // as the buffer holds it now
        screen_->showDisplayOnly(headingField_);
      }
    // The leaving point waits only when a step back brought the cursor there;
    // otherwise (the start) it is passed as a key that is not Esc passes it.
    if (screen_->nextField() == LeavingPoint && !backToLeave_) screen_->select(SecondLeavingPoint);
    backToLeave_ = false;
    if (screen_->nextField() == LeavingPoint || screen_->nextField() == SecondLeavingPoint)
      FORMALERT_(form_.AlertUp, form_.AlertTab);
    else
      MENUALERT_(0);
    HOTSTOP_(*screen_);
    if (Mem.Advance == 0 && screen_->nextField() == screen_->field() + 1) screen_->select(screen_->field());

    screen_->accept();
    Mem.Advance = 0;
    screen_->update(screen_->field());
    const int key = rt::keycode();
    const int field = screen_->field();

    // Keys, on any field.
    if (key == RejectKey) {
      if (settings_.RejectLeaves) return false;
      screen_->select(field);
      return true;
    }
    if (key == rt::key::Up || key == rt::key::ShiftTab) {
      screen_->selectRelative(-1);
      backToLeave_ = field <= SecondLeavingPoint;
      CLRKCD();
      return true;
    }
    bool runPicked = false;
    if (key == AcceptKey) {
      if (field != Choices) {
        screen_->updateAll();
        screen_->select(field);
        screen_->selectAll();
        return true;
      }
      if (settings_.AcceptLeaves) {
        Mem.Action = 0;
        return false;
      }
      runPicked = true;   // as Enter
    }
    if (key == rt::key::Enter || key == rt::key::Down || key == rt::key::Tab || key == 0) {
      Mem.Advance = 1;
      runPicked = true;
    }

    // By field.
    if (field == LeavingPoint) {
      if (key == rt::key::Esc && settings_.RejectLeaves) return false;
      Mem.Advance = 1;
      CLRKCD();
      return true;
    }
    if (field == SecondLeavingPoint) {
      if (key == rt::key::Esc) {
        screen_->select(LeavingPoint);
        backToLeave_ = true;
      } else {
        Mem.Advance = 1;
        screen_->selectRelative(+1);
      }
      return true;
    }
    // The choices. Only Enter (or AcceptKey) runs one: another key that ended
    // the menu field (a function or control key) leaves the bar where it is.
    const int n = screen_->choice(Choices);
    if (!runPicked || n < 1 || n > static_cast<int>(menu_.items.size())) {
      screen_->select(Choices);
      return true;
    }
    const MenuItem& item = menu_.items[static_cast<size_t>(n - 1)];
    if (item.leaves) return false;
    if (runChoice(item)) return false;
    // Back from the choice: the bar stays on it, and the key that ended the
    // called procedure (Esc there) does not count as a key on the menu.
    CLRKCD();
    screen_->select(Choices);
    return true;
  }

  // Runs a choice; true when the menu is to be left afterwards.
  bool runChoice(const MenuItem& item) {
    const int16_t after = settings_.AfterChoice;
    if (after != 0) {
      rt::screen().closeWindow(windowId_);
      windowId_ = 0;
    }
    if (zeph::Procedure proc = zeph::findProcedure(item.procedure))
      proc();
    else
      notAvailable(item.text);
    if (after > 0) return true;
    if (after < 0) {
      windowId_ = openMenuWindow(menu_);
      screen_->attach(windowId_);
      screen_->displayAll();
    }
    return false;
  }

  void leave() {
    if (windowId_ != 0) rt::screen().closeWindow(windowId_);
    windowId_ = 0;
    if (menu_.onLeave) menu_.onLeave(*this);
    files_.close();
  }

  const MenuDesc& menu_;
  const MenuGroup settings_;
  const FormGroup form_;
  OpenFiles files_;
  int windowId_ = 0;
  std::unique_ptr<rt::ScreenForm> screen_;   // built once the window is open
  int headingField_ = 0;
  std::string heading_;
  int16_t picked_ = 1;
  bool backToLeave_ = false;   // a step back selected the leaving point: it waits there
};

}  // namespace

void runMenu(const MenuDesc& menu) { MenuEngine(menu).run(); }

}  // namespace screens
