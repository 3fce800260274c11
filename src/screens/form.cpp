// The form engine (see form.h). One FormEngine lives for one call of a form
// procedure; the description is read-only.
#include "screens/form.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "data/open_files.h"
#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/field_editor.h"
#include "runtime/help.h"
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
  static const rt::Binding none;
  if (const auto* e = std::get_if<rt::EntryDef>(&f.def)) return e->value;
  if (const auto* c = std::get_if<rt::ChoiceDef>(&f.def)) return c->value;
  return none;
}

class FormEngine final : public FormRun {
 public:
  explicit FormEngine(const FormDesc& d)
      : d_(d), file_(d.file.file), buf_(d.file.file ? &d.file.file->buffer() : nullptr) {}

  void run();

  // ---- FormRun: what the hooks see
  rt::ScreenForm& screen() override { return *form_; }
  int request() const override { return formRequest_; }
  int savedAction() const override { return savedAction_; }
  int keyField() const override { return keyNo_; }
  int saveField() const override { return saveNo_; }
  bool done() const override { return done_; }
  const std::vector<uint8_t>& received() const override {
    static const std::vector<uint8_t> none;
    return history_.empty() ? none : history_.front();
  }
  // SELECT, remembering that the cursor was placed since the last ACCEPT (so
  // that holding the cursor on its field never undoes a placement).
  void select(int n) override {
    form_->select(n);
    selected_ = true;
  }
  void showAll() override { form_->displayAll(); }
  void notice(std::string_view text) override { notice_.show(text); }

 private:
  enum class Check { Write, Back, DoneDeleted };

  bool deleteOrView() const { return savedAction_ == 3 || savedAction_ == 4; }
  bool followsInOrder(int next, int ended) const {
    return next == (ended >= form_->fieldCount() ? 1 : ended + 1);
  }
  // Where the cursor waits again after a refused save.
  int editStop() const { return deleteOrView() ? confirmNo_ : (keyNo_ ? keyNo_ : 2); }
  // The description's field behind a field number (nullptr: the engine's own).
  const FormField* fieldOf(int n) const {
    return n >= 1 && n < static_cast<int>(byNumber_.size()) ? byNumber_[static_cast<size_t>(n)] : nullptr;
  }
  bool changedSinceShown() const { return buf_ && !buf_->sameAs(history_[1]); }

  void buildScreen();
  void drawMessage();
  bool act(Change c);                 // a hook's changes; false: leave
  bool cycle();                       // false: leave
  bool deleteOrViewStep(int n, int key);
  bool abandon(int n, bool escPath);  // true: leave
  bool save(int key);                 // false: leave
  bool ownSave();                     // false: leave
  void saved();                       // the request was carried out
  Check staleCheck();
  bool fieldRules(int n, int key);    // false: leave
  void keyRule(int n);
  void normalise(int n);
  bool fitForWriting();
  void capitalise(int n, const FormField& f);
  void codeRule(int n, const FormField& f);
  void leave();

  const FormDesc& d_;
  rt::RecordFile* file_;   // nullptr: a dialog with no file
  rt::Record* buf_;
  OpenFiles files_;

  int16_t entryAction_ = 0;
  int16_t savedAction_ = 0;
  int formRequest_ = 0;
  int64_t recordPointer_ = 0;
  std::vector<std::vector<uint8_t>> history_;   // 1 as received, 2 as first shown, 3 as edited (at saving)
  FormGroup opt_;

  int window_ = 0;
  std::unique_ptr<rt::ScreenForm> form_;
  int keyNo_ = 0, saveNo_ = 0, confirmNo_ = 0;
  std::vector<const FormField*> byNumber_;   // index: field number
  std::vector<int> displayIds_;              // the description's display-only fields
  int messageId_ = 0, headingId_ = 0;
  std::string messageText_, headingText_;
  StatusNotice notice_;
  bool confirmed_ = false;
  bool done_ = false;
  bool selected_ = false;
};

// ---------------------------------------------------------------- set-up

void FormEngine::buildScreen() {
  window_ = openLayout(d_.window);
  rt::screen().hideCursor();
  form_ = std::make_unique<rt::ScreenForm>(window_, d_.window.attr);
  form_->setHelp(d_.help);
  byNumber_.assign(1, nullptr);
  const auto numbered = [&](int n, const FormField* f) {
    byNumber_.resize(static_cast<size_t>(n) + 1, nullptr);
    byNumber_[static_cast<size_t>(n)] = f;
    return n;
  };
  numbered(form_->addInvisible(d_.leaveRow, d_.leaveCol), nullptr);
  for (const FormField& f : d_.fields) {
    int n = 0;
    if (const auto* e = std::get_if<rt::EntryDef>(&f.def))
      n = form_->addEntry(*e);
    else if (const auto* c = std::get_if<rt::ChoiceDef>(&f.def))
      n = form_->addChoice(*c);
    else if (const auto* m = std::get_if<rt::MenuDef>(&f.def))
      n = form_->addMenu(*m);
    else if (const auto* p = std::get_if<rt::PauseDef>(&f.def)) {
      rt::PauseDef pause = *p;
      pause.passedByRun = true;   // AcceptKey's run, and "Y" to Save Changes?, go on past it
      n = form_->addPause(std::move(pause));
    }
    else if (const auto* i = std::get_if<InvisibleDef>(&f.def))
      n = form_->addInvisible(i->row, i->col, i->help);
    else
      displayIds_.push_back(form_->addDisplay(std::get<rt::DisplayDef>(f.def)));
    if (n == 0) continue;
    numbered(n, &f);
    if (f.isKey && keyNo_ == 0) keyNo_ = n;
  }
  saveNo_ = numbered(form_->addInvisible(d_.saveRow, d_.saveCol), nullptr);
  confirmNo_ = numbered(form_->addPause({.row = d_.saveRow, .col = d_.saveCol, .text = "", .help = d_.help}), nullptr);
  if (d_.messageRow > 0)
    messageId_ = form_->addDisplay({.row = d_.messageRow, .col = d_.messageCol,
                                    .picture = "@s" + std::to_string(d_.messageWidth),
                                    .value = rt::Binding(messageText_), .attr = d_.messageAttr});
  if (d_.heading.row > 0)
    headingId_ = form_->addDisplay({.row = d_.heading.row, .col = d_.heading.col,
                                    .picture = "@s" + std::to_string(d_.heading.width),
                                    .value = rt::Binding(headingText_), .attr = d_.heading.attr});
}

// The message line and the heading (Form.MessageRepeat times), and the
// description's display-only fields.
void FormEngine::drawMessage() {
  for (int i = 0; i < std::max<int>(1, opt_.MessageRepeat); ++i) {
    messageText_ = rt::center(Mem.Message, d_.messageWidth);
    if (messageId_) form_->showDisplayOnly(messageId_);
    if (headingId_) form_->showDisplayOnly(headingId_);
  }
  for (int id : displayIds_) form_->showDisplayOnly(id);
}

// A hook's changes (procedure.h); false: leave.
bool FormEngine::act(Change c) {
  if (has(c, Change::Done)) {
    done_ = true;
    return false;
  }
  if (has(c, Change::Leave)) return false;
  if (has(c, Change::Redraw) || has(c, Change::Refill)) form_->displayAll();
  return true;
}

// ---------------------------------------------------------------- the cycle

bool FormEngine::cycle() {
  Mem.Action = savedAction_;
  Mem.Message = rt::center(Mem.Message, 30);
  FORMALERT_(opt_.AlertUp, opt_.AlertTab);
  const bool movingOn = form_->field() > 1 && rt::keycode() == 0 && form_->nextField() > form_->field();
  if (!movingOn) {
    if (d_.refresh && !act(d_.refresh(*this))) return false;
    drawMessage();
  }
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
  normalise(n);
  const int key = rt::keycode();
  notice_.clear();

  for (const FormHotKey& hk : d_.hotKeys) {
    if (key != hk.key) continue;
    if (hk.procedure && !act(hk.procedure(*this))) return false;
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
  // The field-by-field Esc ended on the field before the one it was pressed in:
  // the cursor goes there, without that field's rules (which may move it on).
  // Invisible steps are passed backwards, so that Esc never stops on one.
  if (key == rt::key::Esc && fieldOf(n)) {
    if (std::holds_alternative<InvisibleDef>(fieldOf(n)->def))
      select(n - 1);
    else
      select(n);
    return true;
  }
  if (n == saveNo_) return save(key);
  if (n == confirmNo_) {   // only a delete or a view stops here
    select(editStop());
    return true;
  }
  return fieldRules(n, key);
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
  if (!opt_.AskOnAbandon || !changedSinceShown()) return true;
  const std::string answer = ABORTEDITYN_();
  if (answer == "N") {
    if (recordPointer_ != 0) {
      file_->get(recordPointer_);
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

bool FormEngine::fieldRules(int n, int key) {
  const FormField* f = fieldOf(n);
  if (!f) return true;
  if (std::holds_alternative<rt::PauseDef>(f->def) && key != 0 && key != rt::key::Enter) {
    rt::screen().beep();   // a pause goes on only by Enter or a run
    select(n);
    return true;
  }
  if (f->capitalise) capitalise(n, *f);
  if (f->code) codeRule(n, *f);
  if (n == keyNo_) keyRule(n);
  return !f->rule || act(f->rule(*this, n));
}

void FormEngine::keyRule(int n) {
  const bool check = file_ && ((savedAction_ == 1 && formRequest_ == 1) || savedAction_ == 2);
  if (check) {
    const bool taken = file_->duplicate(d_.key);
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

// A text field's normalising options (left-justify, upper case, capitalise),
// however the field was left: Tab and the other alerted keys end it without the
// run time's completion, and what is stored must still be what the field allows.
void FormEngine::normalise(int n) {
  const FormField* f = fieldOf(n);
  const auto* e = f ? std::get_if<rt::EntryDef>(&f->def) : nullptr;
  if (!e || !e->value.isText() || !form_->showsValue(n)) return;
  const std::string was = e->value.getText();
  std::string v = was;
  if (e->options & rt::opt::LeftJustify) v.erase(0, std::min(v.size(), v.find_first_not_of(' ')));
  if (e->options & rt::opt::Upper)
    for (char& c : v) c = static_cast<char>(rt::upperCp437(static_cast<unsigned char>(c)));
  if (f->capitalise) v = PROPER(v);
  if (rt::clip(v) == rt::clip(was)) return;
  e->value.setText(v);
  form_->display(n);
}

namespace {
// What the user calls a field: its help topic's title.
std::string fieldName(const std::string& help) {
  const rt::HelpLookup h = help.empty() ? rt::HelpLookup{} : rt::helpTopic(help);
  std::string t = h.found() ? rt::clip(h.topic.title) : std::string();
  t.erase(0, std::min(t.size(), t.find_first_not_of(' ')));
  return t.empty() ? std::string("This field") : t;
}
bool blank(const rt::Binding& b) { return b.isText() ? rt::clip(b.getText()).empty() : b.getNumber() == 0; }
}  // namespace

// Before a write, whatever way the cursor reached the save field (Tab passes a
// field without its checks): every required field filled, the key not blank,
// no field showing a typed text its variable does not hold. The first that
// fails takes the cursor, with why on the status line.
bool FormEngine::fitForWriting() {
  for (int n = 2; n < saveNo_; ++n) {
    const FormField* f = fieldOf(n);
    if (!f) continue;
    std::string why;
    if (const auto* e = std::get_if<rt::EntryDef>(&f->def)) {
      if (!form_->showsValue(n))
        why = fieldName(e->help) + " cannot hold the value typed";
      else if (((e->options & rt::opt::Required) || (f->isKey && file_)) && blank(e->value))
        why = fieldName(e->help) + " is required";
    } else if (const auto* c = std::get_if<rt::ChoiceDef>(&f->def)) {
      if ((c->options & rt::opt::Required) && blank(c->value)) why = fieldName(c->help) + " is required";
    }
    if (why.empty()) continue;
    notice_.show(why);
    rt::screen().beep();
    select(n);
    return false;
  }
  return true;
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
  // A numeric code (an invoice number) is looked up by its value; 0 is blank.
  const bool numeric = b.isNumber();
  const int64_t number = numeric ? std::llround(b.getNumber()) : 0;
  const std::string code = numeric ? (number == 0 ? std::string() : std::to_string(number)) : rt::clip(b.getText());
  rt::RecordFile& codes = *cc.table.file;
  rt::Record& rec = codes.buffer();
  const auto takeCode = [&] {
    if (numeric)
      b.setNumber(codes.buffer().getReal(cc.codeField));
    else
      b.setText(codes.buffer().getString(cc.codeField));
  };
  rec.clear();
  rec.setString(cc.codeField, code);
  codes.get(cc.key);
  if (rt::errorCode() == rt::RecordNotFound && cc.alsoInCapitals && rt::upper(code) != code) {
    rt::clearError();
    rec.clear();
    rec.setString(cc.codeField, rt::upper(code));
    codes.get(cc.key);
  }
  if (rt::errorCode() == 0) {
    takeCode();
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
  {
    KeptRecords kept(cc.keep);
    lookup();
  }
  const bool chosen = Mem.Action == 0;
  Mem.Action = saved;
  if (!chosen) {
    select(n);
    return;
  }
  takeCode();
  form_->display(n);
}

// ---------------------------------------------------------------- saving

FormEngine::Check FormEngine::staleCheck() {
  history_.push_back(buf_->bytes());   // entry 3: the user's version
  const std::vector<uint8_t> base = history_[0];
  auto userVersionBack = [&] {
    buf_->assign(history_[2]);
    history_.pop_back();
  };
  file_->hold(kFirstHoldWait);
  CHKERR(d_.at.hold);
  file_->get(recordPointer_);
  int err = rt::errorCode();
  if (err == rt::RecordHeld) {   // another station holds it: wait for it
    rt::clearError();
    const double wait = rt::holdWaitSeconds();
    rt::setHoldWaitSeconds(g_heldRecordWait);
    file_->hold();
    file_->get(recordPointer_);
    rt::setHoldWaitSeconds(wait);
    err = rt::errorCode();
  }
  if (err == rt::RecordNotFound) {   // another station deleted it
    rt::clearError();
    file_->release();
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
  if (!buf_->sameAs(base)) {   // another station changed it: show its version
    Mem.Message = std::string(kChangedByAnotherStation);
    select(form_->field());
    select(editStop());
    rt::screen().beep();
    history_[0] = buf_->bytes();
    file_->release();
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
  if ((!file_ || formRequest_ == 1 || formRequest_ == 2) && !fitForWriting()) return true;
  if (!file_) {   // a dialog: its own save step, or nothing to write
    if (!d_.save) {
      done_ = true;
      return false;
    }
    return ownSave();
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
    file_->release();
    return false;
  }
  if (d_.beforeWrite) {
    selected_ = false;
    if (!d_.beforeWrite(*this)) {
      if (formRequest_ == 2 || formRequest_ == 3) file_->release();
      if (!selected_) select(editStop());
      return true;
    }
  }
  if (d_.save) return ownSave();
  switch (formRequest_) {
    case 1: file_->add(); break;
    case 2: file_->put(); break;
    case 3: file_->remove(); break;
    default: break;
  }
  if (rt::errorCode() == rt::DuplicateKey) {
    Mem.Message = rt::errorText();
    rt::clearError();
    if (formRequest_ == 2) file_->release();
    select(editStop());
    return true;
  }
  CHKERR(d_.at.write);
  if (formRequest_ == 2 || formRequest_ == 3) file_->release();
  history_[0] = buf_->bytes();
  if (formRequest_ == 1) recordPointer_ = file_->pointer();
  saved();
  return false;
}

// The description's save step in place of the write (form.h FormDesc::save).
bool FormEngine::ownSave() {
  selected_ = false;
  const Change c = d_.save(*this);
  if (file_ && (formRequest_ == 2 || formRequest_ == 3)) file_->release();
  if (has(c, Change::Done)) {
    if (buf_) history_[0] = buf_->bytes();
    saved();
    return false;
  }
  if (has(c, Change::Leave)) return false;
  if (has(c, Change::Redraw) || has(c, Change::Refill)) form_->displayAll();
  if (!selected_) select(editStop());
  return true;
}

void FormEngine::saved() {
  done_ = true;
  if (d_.afterSave) d_.afterSave(*this);
}

// ---------------------------------------------------------------- run

void FormEngine::leave() {
  notice_.clear();
  if (window_) rt::screen().closeWindow(window_);
  window_ = 0;
  Mem.Action = done_ ? 0 : entryAction_;
  if (d_.onLeave && form_) d_.onLeave(*this);
  form_.reset();
  files_.close();
  Mem.Message.clear();
  history_.clear();
}

void FormEngine::run() {
  entryAction_ = Mem.Action;
  if (file_ && (entryAction_ < 1 || entryAction_ > 5)) {   // a programming error of the caller
    PAUSEMSG_("Invalid call to " + std::string(d_.name) + "()");
    GODOS(1);
  }
  if (d_.onEntry) {
    const Change c = d_.onEntry();
    if (leaves(c)) {
      if (has(c, Change::Done)) Mem.Action = 0;
      return;
    }
  }
  files_.open(d_.files, d_.file, d_.heading.row > 0);
  history_.clear();
  if (buf_) history_.push_back(buf_->bytes());
  if (Mem.Action == 5) {
    formRequest_ = 2;
    Mem.Action = 1;
  } else {
    formRequest_ = Mem.Action;
  }
  recordPointer_ = formRequest_ == 1 || !file_ ? 0 : file_->pointer();
  savedAction_ = Mem.Action;

  buildScreen();
  CLRKCD();   // a key pressed before the form started is not one of its keys
  Mem.Advance = 1;
  opt_ = Form;
  if (d_.heading.row > 0) headingText_ = readHeading(d_.heading);
  if (d_.afterOpen) {
    const Change c = d_.afterOpen(*this);
    if (leaves(c)) {
      done_ = has(c, Change::Done);
      leave();
      return;
    }
  }
  if (buf_) history_.push_back(buf_->bytes());   // entry 2: as first shown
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
