// The form engine (see form.h). One FormEngine lives for one call of a form
// procedure; the description is read-only.
#include "screens/form.h"

#include <algorithm>
#include <memory>

#include "data/open_files.h"
#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "services/alerts.h"
#include "services/chkerr.h"
#include "services/chkpass.h"
#include "services/messages.h"
#include "services/native.h"
#include "services/procedures.h"
#include "services/prompts.h"
#include "services/status_notice.h"

namespace screens {
namespace {

constexpr std::string_view kCreatesDuplicateEntry = "Creates Duplicate Entry!";
constexpr std::string_view kChangedByAnotherStation = "Changed By Another Station!";
constexpr double kFirstHoldWait = 0.1;     // seconds: a record held elsewhere is reported at once
double g_heldRecordWait = kHeldRecordWaitSeconds;

const rt::Binding& bindingOf(const FormField& f) {
  if (const auto* e = std::get_if<rt::EntryDef>(&f.def)) return e->value;
  return std::get<rt::ChoiceDef>(f.def).value;
}

class FormEngine final : public FormRun {
 public:
  explicit FormEngine(const FormDesc& d) : d_(d), file_(*d.file.file), buf_(d.file.file->buffer()) {}

  void run();

  rt::ScreenForm& screen() override { return *form_; }
  int request() const override { return formRequest_; }
  int savedAction() const override { return savedAction_; }
  int keyField() const override { return keyNo_; }
  void showAll() override { form_->displayAll(); }

 private:
  enum class Check { Write, Back, DoneDeleted };

  bool deleteOrView() const { return savedAction_ == 3 || savedAction_ == 4; }
  bool followsInOrder(int next, int ended) const {
    return next == (ended >= form_->fieldCount() ? 1 : ended + 1);
  }
  // SELECT, remembering that the cursor was placed since the last ACCEPT (so
  // that holding the cursor on its field never undoes a placement).
  void select(int n) {
    form_->select(n);
    selected_ = true;
  }
  // Where the cursor waits again after a refused save.
  int editStop() const { return deleteOrView() ? confirmNo_ : (keyNo_ ? keyNo_ : 2); }

  void openFiles();
  void closeFiles();
  void buildScreen();
  void readHeading();
  void drawMessage();
  bool cycle();                       // false: leave
  bool deleteOrViewStep(int n, int key);
  bool abandon(int n, bool escPath);  // true: leave
  bool save(int key);                 // false: leave
  Check staleCheck();
  void fieldRules(int n);
  void keyRule(int n);
  void capitalise(int n, const FormField& f);
  void codeRule(int n, const FormField& f);
  void leave();

  const FormDesc& d_;
  rt::RecordFile& file_;
  rt::Record& buf_;
  std::vector<int32_t> lookupOpened_;
  int32_t ownOpened_ = 0, controlOpened_ = 0;

  int16_t entryAction_ = 0;
  int16_t savedAction_ = 0;
  int formRequest_ = 0;
  int64_t recordPointer_ = 0;
  std::vector<std::vector<uint8_t>> history_;   // 1 as received, 2 as first shown, 3 as edited (at saving)
  FormGroup opt_;

  int window_ = 0;
  std::unique_ptr<rt::ScreenForm> form_;
  int keyNo_ = 0, saveNo_ = 0, confirmNo_ = 0;
  int messageId_ = 0, headingId_ = 0;
  std::string messageText_, headingText_;
  StatusNotice notice_;
  bool confirmed_ = false;
  bool done_ = false;
  bool selected_ = false;
};

// ---------------------------------------------------------------- set-up

void FormEngine::openFiles() {
  lookupOpened_.assign(d_.lookupFiles.size(), 0);
  for (size_t i = 0; i < d_.lookupFiles.size(); ++i) {
    const FileUse& f = d_.lookupFiles[i];
    OPEN_(*f.file, *f.openFlag, lookupOpened_[i], f.file->buffer(), f.name);
  }
  OPEN_(file_, *d_.file.openFlag, ownOpened_, buf_, d_.file.name);
  if (d_.headingRow > 0) OPEN_(CONTROL, Mem.ControlOpen, controlOpened_, CON, "CONTROL");
}

void FormEngine::closeFiles() {
  if (d_.headingRow > 0) CLOSE_(CONTROL, Mem.ControlOpen, controlOpened_);
  CLOSE_(file_, *d_.file.openFlag, ownOpened_);
  for (size_t i = d_.lookupFiles.size(); i-- > 0;) {
    const FileUse& f = d_.lookupFiles[i];
    CLOSE_(*f.file, *f.openFlag, lookupOpened_[i]);
  }
}

void FormEngine::buildScreen() {
  window_ = openLayout(d_.window);
  rt::screen().hideCursor();
  form_ = std::make_unique<rt::ScreenForm>(window_, d_.window.attr);
  form_->setHelp(d_.help);
  form_->addInvisible(d_.leaveRow, d_.leaveCol);
  for (const FormField& f : d_.fields) {
    const int n = std::holds_alternative<rt::EntryDef>(f.def) ? form_->addEntry(std::get<rt::EntryDef>(f.def))
                                                                 : form_->addChoice(std::get<rt::ChoiceDef>(f.def));
    if (f.isKey && keyNo_ == 0) keyNo_ = n;
  }
  saveNo_ = form_->addInvisible(d_.saveRow, d_.saveCol);
  confirmNo_ = form_->addPause({.row = d_.saveRow, .col = d_.saveCol, .text = "", .help = d_.help});
  if (d_.messageRow > 0)
    messageId_ = form_->addDisplay({.row = d_.messageRow, .col = d_.messageCol,
                                    .picture = "@s" + std::to_string(d_.messageWidth),
                                    .value = rt::Binding(messageText_), .attr = d_.messageAttr});
  if (d_.headingRow > 0)
    headingId_ = form_->addDisplay({.row = d_.headingRow, .col = d_.headingCol,
                                    .picture = "@s" + std::to_string(d_.headingWidth),
                                    .value = rt::Binding(headingText_), .attr = d_.headingAttr});
}

// Record 1 of CONTROL; an empty or unreadable CONTROL leaves the heading blank.
void FormEngine::readHeading() {
  if (d_.headingRow <= 0) return;
  CONTROL.get(int64_t{1});
  if (rt::errorCode() != 0) {
    rt::clearError();
    CON.clear();
  }
  headingText_ = rt::center(CON.HEADING.get(), d_.headingWidth);
}

void FormEngine::drawMessage() {
  for (int i = 0; i < std::max<int>(1, opt_.MessageRepeat); ++i) {
    messageText_ = rt::center(Mem.Message, d_.messageWidth);
    if (messageId_) form_->showDisplayOnly(messageId_);
    if (headingId_) form_->showDisplayOnly(headingId_);
  }
  if (d_.refresh) d_.refresh(*this);
}

// ---------------------------------------------------------------- the cycle

bool FormEngine::cycle() {
  Mem.Action = savedAction_;
  Mem.Message = rt::center(Mem.Message, 30);
  FORMALERT_(opt_.AlertUp, opt_.AlertTab);
  const bool movingOn = form_->field() > 1 && rt::keycode() == 0 && form_->nextField() > form_->field();
  if (!movingOn) drawMessage();
  const int before = form_->nextField();
  HOTSTOP_(*form_);
  if (form_->nextField() != before) selected_ = true;
  if (!Mem.Advance && !selected_ && form_->field() > 0 && followsInOrder(form_->nextField(), form_->field()))
    select(form_->field());

  form_->accept();
  selected_ = false;
  Mem.Advance = 0;
  const int n = form_->field();
  form_->update(n);
  const int key = rt::keycode();
  notice_.clear();

  for (const FormHotKey& hk : d_.hotKeys) {
    if (key != hk.key) continue;
    if (hk.procedure) hk.procedure(*this);
    select(n);
    return true;
  }
  if (deleteOrView()) return deleteOrViewStep(n, key);

  if (key == RejectKey) return !abandon(n, false);
  if (key == rt::key::Up || key == rt::key::ShiftTab) {
    select(n - 1);
    CLRKCD();
    return true;
  }
  if (key == AcceptKey) {
    form_->updateAll();
    select(n);
    form_->selectAll();
    opt_.WrapToFirst = 0;
    return true;
  }
  if (key == rt::key::Enter || key == rt::key::Down || key == rt::key::Tab || key == 0) Mem.Advance = 1;
  Mem.Message = ACTIONMSG_();

  if (n == 1) {
    if (key == rt::key::Esc) return !abandon(n, true);
    Mem.Advance = 1;
    return true;
  }
  if (n == saveNo_) return save(key);
  if (n == confirmNo_) {   // only a delete or a view stops here
    select(editStop());
    return true;
  }
  fieldRules(n);
  return true;
}

// Delete and view: the record is shown, the cursor waits on the confirm field,
// and only Enter or AcceptKey there carries the request out.
bool FormEngine::deleteOrViewStep(int n, int key) {
  if (key != rt::key::Esc && key != RejectKey) Mem.Message = ACTIONMSG_();
  if (n == confirmNo_) {
    if (key == rt::key::Enter || key == AcceptKey) {
      confirmed_ = true;
      select(saveNo_);
    } else if (key == RejectKey) {
      return !abandon(n, false);
    } else {
      rt::screen().beep();
      select(confirmNo_);
    }
    return true;
  }
  if (n == saveNo_ && confirmed_) {
    confirmed_ = false;
    return save(key);
  }
  if (key == RejectKey) return !abandon(n, false);
  if (key == rt::key::Esc) return !abandon(n, true);   // Esc on the confirm field ends on the field before it
  select(confirmNo_);
  return true;
}

bool FormEngine::abandon(int n, bool escPath) {
  if (!opt_.AskOnAbandon || buf_.sameAs(history_[1])) return true;
  const std::string answer = ABORTEDITYN_();
  if (answer == "N") {
    if (recordPointer_ != 0) {
      file_.get(recordPointer_);
      if (rt::errorCode() == rt::RecordNotFound)
        rt::clearError();   // deleted meanwhile: nothing to put back
      else
        CHKERR(escPath ? d_.at.escReread : d_.at.rejectReread);
    }
    return true;
  }
  if (answer == "Y") {
    opt_.WrapToFirst = 0;
    form_->updateAll();
    select(n);
    form_->selectAll();
    return false;
  }
  select(escPath && n == 1 ? 2 : n);
  return false;
}

// ---------------------------------------------------------------- field rules

void FormEngine::fieldRules(int n) {
  const size_t i = static_cast<size_t>(n - 2);
  if (i >= d_.fields.size()) return;
  const FormField& f = d_.fields[i];
  if (f.capitalise) capitalise(n, f);
  if (f.code) codeRule(n, f);
  if (n == keyNo_) keyRule(n);
  if (f.rule) f.rule(*this, n);
}

void FormEngine::keyRule(int n) {
  const bool check = (savedAction_ == 1 && formRequest_ == 1) || savedAction_ == 2;
  if (check) {
    const bool taken = file_.duplicate(d_.key);
    CHKERR(d_.at.keyTest);
    if (taken) {
      Mem.Message = std::string(kCreatesDuplicateEntry);
      select(n);
      rt::screen().beep();
      return;
    }
  }
  select(d_.fieldAfterKey > 0 ? d_.fieldAfterKey : n + 1);
}

void FormEngine::capitalise(int n, const FormField& f) {
  const rt::Binding& b = bindingOf(f);
  if (!b.isText()) return;
  b.setText(PROPER(b.getText()));
  form_->display(n);
}

void FormEngine::codeRule(int n, const FormField& f) {
  const CodeCheck& cc = *f.code;
  const rt::Binding& b = bindingOf(f);
  // A blank code is looked up like any other: the code keys leave blank
  // records out, so it is not on file and the code table opens.
  const std::string code = rt::clip(b.getText());
  rt::RecordFile& codes = *cc.table.file;
  rt::Record& rec = codes.buffer();
  rec.clear();
  rec.setString(cc.codeField, code);
  codes.get(cc.key);
  if (rt::errorCode() == 0) {
    b.setText(rec.getString(cc.codeField));
    form_->display(n);
    return;
  }
  if (rt::errorCode() != rt::RecordNotFound) CHKERR(cc.location);
  rt::clearError();
  const zeph::Procedure lookup = zeph::findProcedure(cc.lookupProcedure);
  if (!lookup) {
    notice_.show(std::string(cc.what) + " " + (code.empty() ? "(blank)" : code) + " is not on file");
    rt::screen().beep();
    select(n);
    return;
  }
  const int16_t saved = Mem.Action;
  codes.get(int64_t{0});   // the lookup opens at the typed code, not at an older record
  rec.clear();
  rec.setString(cc.codeField, code);
  Mem.Action = 4;
  lookup();
  const bool chosen = Mem.Action == 0;
  Mem.Action = saved;
  if (!chosen) {
    select(n);
    return;
  }
  b.setText(rec.getString(cc.codeField));
  form_->display(n);
}

// ---------------------------------------------------------------- saving

FormEngine::Check FormEngine::staleCheck() {
  history_.push_back(buf_.bytes());   // entry 3: the user's version
  const std::vector<uint8_t> base = history_[0];
  auto userVersionBack = [&] {
    buf_.assign(history_[2]);
    history_.pop_back();
  };
  file_.hold(kFirstHoldWait);
  CHKERR(d_.at.hold);
  file_.get(recordPointer_);
  int err = rt::errorCode();
  if (err == rt::RecordHeld) {   // another station holds it: wait for it
    rt::clearError();
    const double wait = rt::holdWaitSeconds();
    rt::setHoldWaitSeconds(g_heldRecordWait);
    file_.hold();
    file_.get(recordPointer_);
    rt::setHoldWaitSeconds(wait);
    err = rt::errorCode();
  }
  if (err == rt::RecordNotFound) {   // another station deleted it
    rt::clearError();
    file_.release();
    if (formRequest_ == 3) {
      history_.pop_back();
      return Check::DoneDeleted;
    }
    formRequest_ = 1;
    userVersionBack();
    return Check::Write;
  }
  if (err == rt::RecordHeld) {   // still held after the wait: write nothing, let the user retry
    Mem.Message = rt::errorText();
    rt::clearError();
    rt::screen().beep();
    userVersionBack();
    select(editStop());
    return Check::Back;
  }
  CHKERR(d_.at.reread);
  if (!buf_.sameAs(base)) {   // another station changed it: show its version
    Mem.Message = std::string(kChangedByAnotherStation);
    select(form_->field());
    select(editStop());
    rt::screen().beep();
    history_[0] = buf_.bytes();
    file_.release();
    form_->displayAll();
    history_.pop_back();
    return Check::Back;
  }
  userVersionBack();
  return Check::Write;
}

bool FormEngine::save(int key) {
  if (key != 0) {
    if (opt_.WrapToFirst && (savedAction_ == 1 || savedAction_ == 2)) {
      select(1);
      return true;
    }
  } else {
    select(saveNo_);
    drawMessage();
  }
  if (formRequest_ == 2 || formRequest_ == 3) {
    const Check c = staleCheck();
    if (c == Check::Back) return true;
    if (c == Check::DoneDeleted) {
      done_ = true;
      return false;
    }
  }
  if (formRequest_ == 3 && opt_.ConfirmDelete && PAUSEYN_(Texts::ConfirmDeleteRecord) != "Y") {
    file_.release();
    return false;
  }
  switch (formRequest_) {
    case 1: file_.add(); break;
    case 2: file_.put(); break;
    case 3: file_.remove(); break;
    default: break;
  }
  if (rt::errorCode() == rt::DuplicateKey) {
    Mem.Message = rt::errorText();
    rt::clearError();
    if (formRequest_ == 2) file_.release();
    select(editStop());
    return true;
  }
  CHKERR(d_.at.write);
  if (formRequest_ == 2 || formRequest_ == 3) file_.release();
  history_[0] = buf_.bytes();
  if (formRequest_ == 1) recordPointer_ = file_.pointer();
  done_ = true;
  return false;
}

// ---------------------------------------------------------------- run

void FormEngine::leave() {
  notice_.clear();
  form_.reset();
  if (window_) rt::screen().closeWindow(window_);
  closeFiles();
  Mem.Message.clear();
  history_.clear();
  Mem.Action = done_ ? 0 : entryAction_;
}

void FormEngine::run() {
  entryAction_ = Mem.Action;
  if (entryAction_ < 1 || entryAction_ > 5) {   // a programming error of the caller
    PAUSEMSG_("Invalid call to " + std::string(d_.name) + "()");
    GODOS(1);
  }
  openFiles();
  history_.clear();
  history_.push_back(buf_.bytes());
  if (Mem.Action == 5) {
    formRequest_ = 2;
    Mem.Action = 1;
  } else {
    formRequest_ = Mem.Action;
  }
  recordPointer_ = formRequest_ == 1 ? 0 : file_.pointer();
  savedAction_ = Mem.Action;

  buildScreen();
  CLRKCD();   // a key pressed before the form started is not one of its keys
  Mem.Advance = 1;
  opt_ = Form;
  readHeading();
  if (savedAction_ == 1 && d_.addDefaults) d_.addDefaults(*this);
  if (d_.refuse && d_.refuse(*this)) {
    leave();
    return;
  }
  history_.push_back(buf_.bytes());   // entry 2: as first shown
  if (!CHKPASS_(*d_.access)) {
    leave();
    return;
  }
  form_->displayAll();
  while (cycle()) {
  }
  leave();
}

}  // namespace

void setHeldRecordWait(double seconds) { g_heldRecordWait = seconds; }

void runForm(const FormDesc& desc) {
  FormEngine engine(desc);
  engine.run();
}

}  // namespace screens
