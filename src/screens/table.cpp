// The table engine (see table.h). One TableEngine lives for one call of a table
// procedure; its members are the per-call state, the description is read-only.
#include "screens/table.h"
#include "screens/table_probe.h"

#include <algorithm>

#include "data/open_files.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/field_editor.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/picture.h"
#include "runtime/screen.h"
#include "services/alerts.h"
#include "services/chkerr.h"
#include "services/chkpass.h"
#include "services/messages.h"
#include "services/native.h"
#include "services/prompts.h"
#include "services/status_notice.h"

namespace screens {
namespace {

constexpr uint8_t kFrameChar = 0xB3;   // "│": no more records that way
constexpr int kLeaveField = 1, kEntryField = 2, kListField = 3;

const KeyReader* g_running = nullptr;

struct PageEntry {
  int64_t pointer = 0;   // record number
  KeyBytes key;          // the record's key value
};

class TableEngine final : public TableRun {
 public:
  explicit TableEngine(const TableDesc& d)
      : d_(d),
        file_(*d.file.file),
        buf_(d.file.file->buffer()),
        reader_(*d.file.file, d.key, d.range, d.filter),
        pageRows_(std::max(1, d.pageRows)) {
    const rt::FileDef& def = file_.def();
    std::vector<int> keyFields;
    if (d.key >= 0 && d.key < static_cast<int>(def.keys.size())) keyFields = def.keys[static_cast<size_t>(d.key)].fields;
    for (const ListColumn& c : d.columns) {
      pictures_.emplace_back(c.picture);
      if (c.value.bound() || std::find(keyFields.begin(), keyFields.end(), c.field) == keyFields.end())
        keyOnly_ = false;
    }
    if (d.lineRefresh) keyOnly_ = false;
    locator_ = rt::Picture::parse(d.locatorPicture.empty() ? "@s0" : d.locatorPicture);
    locatorWidth_ = d.locatorPicture.empty() ? 0 : locator_.width();
  }

  void run();

  // ---- TableRun: what the hooks see
  rt::ScreenForm& screen() override { return *form_; }
  int savedAction() const override { return savedAction_; }
  int line() const override { return page_.empty() ? 0 : rowIndex_; }
  void notice(std::string_view text) override { notice_.show(text); }
  void countReads(int64_t n) override { reader_.countRead(n); }

 private:
  // ---- helpers ----
  bool typing() const { return LOCATEBREAK_(1) != 0; }
  int pageSize() const { return static_cast<int>(page_.size()); }
  uint8_t listAttr() const { return static_cast<uint8_t>(d_.listAttr < 0 ? d_.window.attr : d_.listAttr); }
  ScreenPos at(int row, int col) const { return toScreen(window_, row, col); }
  bool followsInOrder(int next, int ended) const {
    return next == (ended >= form_->fieldCount() ? 1 : ended + 1);
  }
  // SELECT, remembering that the cursor was placed since the last ACCEPT (so
  // that holding the cursor on its field never undoes a placement).
  void select(int n) {
    form_->select(n);
    selected_ = true;
  }
  void refuse(std::string_view text) {
    Mem.Message = std::string(text);
    rt::screen().beep();
    notice_.show(text);
  }

  // ---- page table and file ----
  void drawLine(int line, const PageEntry& e);
  void blankLine(int line);
  void showPage();
  void fillForward();
  void fillBackward();
  void positionAfter();
  void positionBefore();
  // nextPage and lastPage give way to keys typed ahead (the locator will search
  // anyway) unless `yield` is false; a page so left empty is remembered (cut_).
  void nextPage(bool yield = true);
  void previousPage();
  void firstPage();
  void lastPage(bool yield = true);
  bool refillCutPage();   // false: the file is empty after all
  void samePage();
  void findRecord();
  void stepBack(int n);
  void recomputeBounds();
  int getCurrent();   // 0 a record is current, 30 no page entry, 35 it vanished
  void refillAroundVanished();
  void lineDown();   // the Down key: the bar one line on, scrolling at the page's end
  void scrollDown();
  void scrollUp();
  void updateMarks();
  void drawMarks();
  void showDetails();
  void drawColumnRules();
  void putRules(int line);
  bool act(Change c);   // a hook's changes; false: leave
  bool locatorTakes(int key) const;

  // ---- keys and requests ----
  bool cycle();                 // false: leave
  bool listField(int key);      // false: leave
  bool locator(int& key);       // false: more typing waits (next cycle)
  void applyLocatorKey(int key);
  void placeLocatorCursor();
  void emptyList();
  void add();
  void multiAdd();
  bool addChecks();
  bool addThroughForm();
  void callForm();
  void callForm(const std::function<void()>& procedure);   // with the bar kept highlighted
  void change();
  void remove();
  void copyAdd();
  void leave();

  const TableDesc& d_;
  rt::RecordFile& file_;
  rt::Record& buf_;
  KeyReader reader_;
  const int pageRows_;
  std::vector<rt::Picture> pictures_;
  bool keyOnly_ = true;

  rt::Picture locator_;
  int locatorWidth_ = 0;

  BrowseGroup opt_;
  int16_t savedAction_ = 0;
  OpenFiles files_;
  int window_ = 0;
  std::unique_ptr<rt::ScreenForm> form_;
  int locatorId_ = 0;
  std::vector<int> detailIds_;
  StatusNotice notice_;

  std::vector<PageEntry> page_;
  int rowIndex_ = 1;
  int64_t target_ = 0;
  bool rowFound_ = false;
  int32_t hasRecords_ = 1;
  enum class Cut { None, Forward, Backward };
  Cut cut_ = Cut::None;   // the page is empty because typing stopped its filling
  std::string locatorText_;
  int locatorLength_ = 0;
  bool backToLeave_ = false;   // a step back selected the leaving point: it waits there
  bool typeAhead_ = false;
  int64_t firstPointer_ = -1, lastPointer_ = -1, knownCount_ = -1;
  uint8_t topMark_ = kFrameChar, bottomMark_ = kFrameChar;
  int addKeyUsed_ = 0;
  bool chosen_ = false;
  bool selected_ = false;
};

// ---------------------------------------------------------------- page table

// The column rules' characters on one list line (blanking and drawing a line
// would otherwise wipe them out of the frame).
void TableEngine::putRules(int line) {
  if (d_.columnRules.cols.empty()) return;
  const uint8_t ch = d_.columnRules.style == rt::FrameStyle::Double ? 0xBA : 0xB3;
  const int row = form_->lineRow(kListField, line);
  for (int col : d_.columnRules.cols)
    for (int r = row; r < row + d_.lineHeight; ++r) rt::screen().putCell(r, at(1, col).col, rt::Cell{ch, listAttr()});
}

void TableEngine::drawColumnRules() {
  const ColumnRules& cr = d_.columnRules;
  if (cr.cols.empty() || cr.bottom <= cr.top) return;
  for (int col : cr.cols) {
    const ScreenPos p = at(cr.top, col);
    rt::screen().vline(p.row, p.col, cr.bottom - cr.top + 1, cr.style, d_.window.attr);
  }
}

void TableEngine::blankLine(int line) {
  const int row = form_->lineRow(kListField, line);
  rt::screen().fill(row, at(1, d_.barCol).col, d_.lineHeight, d_.barWidth, ' ', listAttr());
  putRules(line);
}

void TableEngine::drawLine(int line, const PageEntry& e) {
  if (!keyOnly_) {
    reader_.countRead();
    file_.get(e.pointer);
    if (rt::errorCode() == rt::RecordNotFound)
      rt::clearError();   // deleted meanwhile: the line shows its key until the next fill
    else
      CHKERR(d_.at.lineRead);
  }
  reader_.putKey(buf_, e.key);
  if (d_.lineRefresh) d_.lineRefresh(*this, line);
  blankLine(line);
  const int row = form_->lineRow(kListField, line);
  for (size_t i = 0; i < d_.columns.size(); ++i) {
    const ListColumn& c = d_.columns[i];
    const rt::Picture& p = pictures_[i];
    std::string text;
    if (c.value.bound())
      text = c.value.isText() ? p.format(c.value.getText()) : p.format(c.value.getNumber());
    else
      text = p.isNumeric() ? p.format(buf_.getReal(c.field)) : p.format(buf_.getString(c.field));
    rt::screen().show(row + std::clamp(c.line, 1, d_.lineHeight) - 1, at(1, c.col).col, text, listAttr());
  }
}

void TableEngine::showPage() {
  for (int i = 0; i < pageSize(); ++i)
    if (page_[static_cast<size_t>(i)].pointer == target_) rowIndex_ = i + 1;
  for (int i = 0; i < pageSize(); ++i) {
    if (typing()) break;
    drawLine(i + 1, page_[static_cast<size_t>(i)]);
  }
  for (int line = pageSize() + 1; line <= pageRows_; ++line) blankLine(line);
  rowIndex_ = std::clamp(rowIndex_, 1, std::max(1, pageSize()));
  target_ = 0;
  buf_.clear();
  typeAhead_ = false;
}

void TableEngine::fillForward() {
  rowFound_ = false;
  if (!reader_.next(d_.at.forwardRead)) return;
  rowFound_ = true;
  page_.push_back({file_.pointer(), reader_.keyOf(buf_)});
  if (pageSize() > pageRows_) page_.erase(page_.begin());
}

void TableEngine::fillBackward() {
  rowFound_ = false;
  if (!reader_.previous(d_.at.backwardRead)) return;
  rowFound_ = true;
  page_.insert(page_.begin(), {file_.pointer(), reader_.keyOf(buf_)});
  if (pageSize() > pageRows_) page_.pop_back();
}

// Re-reads the page's last record so that the next forward read returns the one
// after it. When it vanished, the record read in its place is not passed over.
void TableEngine::positionAfter() {
  if (page_.empty()) {
    reader_.setStart();
    return;
  }
  const PageEntry e = page_.back();
  reader_.setAt(e.key, e.pointer);
  reader_.countRead();
  file_.next();
  if (rt::errorCode() == rt::RecordNotAvailable) {
    rt::clearError();
    return;
  }
  CHKERR(d_.at.positionAfter);
  if (file_.pointer() != e.pointer) reader_.setAtCurrent();
}

void TableEngine::positionBefore() {
  if (page_.empty()) {
    reader_.setEnd();
    return;
  }
  const PageEntry e = page_.front();
  reader_.setAt(e.key, e.pointer);
  reader_.countRead();
  file_.previous();
  if (rt::errorCode() == rt::RecordNotAvailable) {
    rt::clearError();
    return;
  }
  CHKERR(d_.at.positionBefore);
  if (file_.pointer() != e.pointer) reader_.setAtCurrent();
}

void TableEngine::nextPage(bool yield) {
  const bool wasEmpty = page_.empty();
  cut_ = Cut::None;
  for (int i = 0; i < pageRows_; ++i) {
    if (yield && typing()) {
      if (page_.empty()) cut_ = Cut::Forward;
      break;
    }
    fillForward();
    if (!rowFound_) {
      if (wasEmpty) {
        lastPage();
        return;
      }
      rowIndex_ = pageSize() == pageRows_ ? pageRows_ : pageSize();
      break;
    }
  }
  showPage();
}

void TableEngine::previousPage() {
  for (int i = 0; i < pageRows_; ++i) {
    fillBackward();
    if (!rowFound_) {
      rowIndex_ = 1;
      break;
    }
  }
  showPage();
}

void TableEngine::firstPage() {
  page_.clear();
  reader_.setStart();
  rowIndex_ = 1;
  while (pageSize() < pageRows_) {
    fillForward();
    if (!rowFound_) break;
  }
  rowIndex_ = 1;
  showPage();
  recomputeBounds();
}

void TableEngine::lastPage(bool yield) {
  const int keep = rowIndex_;
  page_.clear();
  cut_ = Cut::None;
  reader_.setEnd();
  for (int i = 0; i < pageRows_; ++i) {
    if (yield && typing()) {
      if (page_.empty()) cut_ = Cut::Backward;
      return;
    }
    fillBackward();
    if (!rowFound_) break;
  }
  rowIndex_ = keep;
  showPage();
  recomputeBounds();
}

void TableEngine::samePage() {
  if (page_.empty()) {
    firstPage();
    return;
  }
  const PageEntry e = page_.front();
  reader_.setAt(e.key, e.pointer);
  page_.clear();
  nextPage();
}

// Positions n records before the target (the file is positioned at the
// target), so that the next forward read returns that record; at the start of
// the list when fewer records lie before it.
void TableEngine::stepBack(int n) {
  if (n <= 0) return;
  bool first = true;
  int stepped = 0;
  while (stepped < n) {
    if (!reader_.previous(d_.at.backwardRead)) {
      reader_.setStart();
      return;
    }
    if (first && file_.pointer() == target_) {
      first = false;
      continue;
    }
    first = false;
    ++stepped;
  }
  reader_.setAtCurrent();
}

// Fills the page around target_ (the buffer holds its key value); with no
// target, around the first record at or after the buffer's key value.
void TableEngine::findRecord() {
  file_.setAtValue(reader_.key(), target_);
  if (target_ == 0 && reader_.next(d_.at.forwardRead)) {
    target_ = file_.pointer();
    reader_.setAtCurrent();
  }
  if (target_ != 0) stepBack(opt_.LocateContext);
  page_.clear();
  nextPage();
}

void TableEngine::recomputeBounds() {
  if (!opt_.Indicators) return;
  const int64_t pointer = file_.pointer();
  const std::vector<uint8_t> saved = buf_.bytes();
  reader_.setStart();
  firstPointer_ = reader_.next(d_.at.boundsFirst) ? file_.pointer() : -1;
  reader_.setEnd();
  lastPointer_ = reader_.previous(d_.at.boundsLast) ? file_.pointer() : -1;
  knownCount_ = file_.records();
  if (pointer != 0) reader_.countRead();
  file_.get(pointer);
  rt::clearError();
  buf_.assign(saved);
}

int TableEngine::getCurrent() {
  if (rowIndex_ < 1 || rowIndex_ > pageSize()) return rt::EntryNotFound;   // an empty page: not an error
  reader_.countRead();
  file_.get(page_[static_cast<size_t>(rowIndex_ - 1)].pointer);
  if (rt::errorCode() == rt::RecordNotFound) return rt::RecordNotFound;
  CHKERR(d_.at.currentRecord);
  return 0;
}

// The highlighted record was deleted by another station: fill the page around
// the record that now holds its place in key order.
void TableEngine::refillAroundVanished() {
  rt::clearError();
  const PageEntry e = page_[static_cast<size_t>(rowIndex_ - 1)];
  reader_.setAt(e.key, e.pointer);
  target_ = 0;
  if (reader_.next(d_.at.forwardRead)) {
    target_ = file_.pointer();
  } else {
    reader_.setEnd();
    if (reader_.previous(d_.at.backwardRead)) target_ = file_.pointer();
  }
  findRecord();
}

void TableEngine::lineDown() {
  if (rowIndex_ < pageSize())
    ++rowIndex_;
  else
    scrollDown();
}

void TableEngine::scrollDown() {
  const int before = pageSize();
  positionAfter();
  fillForward();
  if (!rowFound_) return;
  if (before < pageRows_) {   // the page was not full: the new record takes the next line
    drawLine(pageSize(), page_.back());
    rowIndex_ = pageSize();
    return;
  }
  const int top = form_->lineRow(kListField, 1);
  rt::screen().scroll(top, at(1, d_.barCol).col, pageRows_ * d_.lineHeight, d_.barWidth, d_.lineHeight);
  drawLine(pageRows_, page_.back());
}

void TableEngine::scrollUp() {
  positionBefore();
  fillBackward();
  if (!rowFound_) return;
  const int top = form_->lineRow(kListField, 1);
  rt::screen().scroll(top, at(1, d_.barCol).col, pageRows_ * d_.lineHeight, d_.barWidth, -d_.lineHeight);
  drawLine(1, page_.front());
}

void TableEngine::updateMarks() {
  if (!opt_.Indicators) return;
  if (file_.records() != knownCount_) recomputeBounds();
  const auto mark = [](const std::string& m) { return m.empty() ? kFrameChar : static_cast<uint8_t>(m[0]); };
  topMark_ = (page_.empty() || page_.front().pointer == firstPointer_) ? kFrameChar : mark(opt_.UpMark);
  bottomMark_ = (pageSize() < pageRows_ || page_.back().pointer == lastPointer_) ? kFrameChar : mark(opt_.DownMark);
}

void TableEngine::drawMarks() {
  if (d_.upMarkRow <= 0 && d_.downMarkRow <= 0) return;
  rt::Screen& s = rt::screen();
  for (int i = 0; i < std::max<int>(1, opt_.IndicatorRepeat); ++i) {
    for (int col : {d_.markLeftCol, d_.markRightCol}) {
      if (col <= 0) continue;
      const ScreenPos up = at(d_.upMarkRow, col), down = at(d_.downMarkRow, col);
      s.putCell(up.row, up.col, rt::Cell{topMark_, s.cell(up.row, up.col).attr});
      s.putCell(down.row, down.col, rt::Cell{bottomMark_, s.cell(down.row, down.col).attr});
    }
  }
}

void TableEngine::showDetails() {
  for (int id : detailIds_) form_->showDisplayOnly(id);
  if (locatorId_) form_->showDisplayOnly(locatorId_);
}

// ---------------------------------------------------------------- requests

void TableEngine::callForm() { callForm(d_.form); }

void TableEngine::callForm(const std::function<void()>& procedure) {
  if (!procedure) return;
  const int r = form_->row(kListField), c = form_->col(kListField);
  const int rows = form_->rows(kListField), cols = form_->cols(kListField);
  int32_t handle = 0;
  GETTEXT__(handle, static_cast<int16_t>(r), static_cast<int16_t>(c), static_cast<int16_t>(rows),
            static_cast<int16_t>(cols));
  rt::screen().paint(r, c, rows, cols, rt::screen().cell(r, c).attr);
  procedure();
  if (handle) PUTTEXT__(handle, static_cast<int16_t>(r), static_cast<int16_t>(c), static_cast<int16_t>(rows),
                        static_cast<int16_t>(cols));
  rt::clearError();   // a failed save of the bar's rectangle only costs its redraw
}

bool TableEngine::addThroughForm() {
  Mem.Action = 1;
  file_.get(int64_t{0});
  TableMemory& mem = *d_.memory;
  const bool prefill = (addKeyUsed_ == opt_.MultiAddKey && opt_.CopyOnMulti && mem.copyReady) ||
                       (addKeyUsed_ == opt_.InsertKey && opt_.CopyOnInsert && mem.copyReady) ||
                       addKeyUsed_ == opt_.CopyKey;
  if (prefill && mem.savedRecord.size() == static_cast<size_t>(buf_.size())) buf_.assign(mem.savedRecord);
  callForm(d_.add ? d_.add : d_.form);
  if (Mem.Action != 0) return false;
  mem.savedRecord = buf_.bytes();
  mem.copyReady = true;
  recomputeBounds();
  return true;
}

// The permission, empty-file and access checks of an add (each says why it refuses).
bool TableEngine::addChecks() {
  if (!d_.addAllowed) {
    if (page_.empty())
      NORECS();
    else
      refuse(Texts::MayNotAddRecords);
    return false;
  }
  if (page_.empty() && !CHKADDEMPTY_(*form_, opt_.AskWhenEmpty, hasRecords_)) return false;
  return CHKPASS_(*d_.access.add) != 0;
}

void TableEngine::add() {
  addKeyUsed_ = opt_.InsertKey;
  if (!addChecks()) return;
  buf_.clear();
  form_->updateAll();
  if (addThroughForm()) {
    target_ = file_.pointer();
    findRecord();
  }
}

void TableEngine::copyAdd() {
  if (!d_.addAllowed) {
    refuse(Texts::MayNotAddRecords);
    return;
  }
  if (!CHKPASS_(*d_.access.add)) return;
  d_.memory->savedRecord = buf_.bytes();
  d_.memory->copyReady = true;
  addKeyUsed_ = opt_.CopyKey;
  if (addThroughForm()) {
    target_ = file_.pointer();
    findRecord();
  }
}

void TableEngine::multiAdd() {
  addKeyUsed_ = opt_.MultiAddKey;
  if (!addChecks()) return;
  int64_t lastAdded = 0;
  rt::Screen& s = rt::screen();
  for (;;) {
    buf_.clear();
    form_->updateAll();
    const std::vector<rt::Cell> row25 = s.save(rt::kRows, 1, 1, rt::kCols);
    s.show(rt::kRows, 1, rt::center("Multi-Add Mode", rt::kCols), rt::attrFromColours(Msg.Fore, Msg.Back));
    const bool done = addThroughForm();
    s.restore(rt::kRows, 1, 1, rt::kCols, row25);
    if (!done) break;
    lastAdded = file_.pointer();
    if (opt_.MultiRefresh) {
      target_ = lastAdded;
      findRecord();
      if (getCurrent() != 0) rt::clearError();
      showDetails();
    }
  }
  if (!opt_.MultiRefresh) {
    if (lastAdded != 0) {
      file_.get(lastAdded);
      if (rt::errorCode() != 0) {   // gone again already: place the page by the buffer's key
        rt::clearError();
        lastAdded = 0;
      }
    }
    target_ = lastAdded;
    findRecord();
  }
  hasRecords_ = 1;
}

void TableEngine::change() {
  if (d_.changeAllowed && CHKPASS_(*d_.access.change)) {
    Mem.Action = 2;
    callForm();
    if (Mem.Action != 0) return;
    target_ = file_.pointer();
    findRecord();
    recomputeBounds();
    return;
  }
  if (CHKPASS_(*d_.access.view)) {
    Mem.Action = 4;
    callForm();
  }
}

void TableEngine::remove() {
  if (!d_.deleteAllowed) {
    refuse(Texts::MayNotDeleteRecords);
    return;
  }
  if (!CHKPASS_(*d_.access.remove)) return;
  Mem.Action = 3;
  callForm();
  if (Mem.Action != 0) return;
  const int keep = rowIndex_;
  samePage();
  rowIndex_ = std::clamp(keep, 1, std::max(1, pageSize()));
  recomputeBounds();
}

void TableEngine::emptyList() {
  if (opt_.EmptyMode == "M")
    multiAdd();
  else
    add();
  if (page_.empty()) {
    hasRecords_ = 0;
    select(kLeaveField);
  }
}

// ---------------------------------------------------------------- locator

// The keys a locator takes: characters and Backspace.
bool locatorKey(int k) { return rt::key::isPrintable(k) || k == rt::key::Backspace; }

void TableEngine::placeLocatorCursor() {
  const ScreenPos p = at(d_.locatorRow, d_.locatorCol + locatorLength_);
  rt::screen().setCursor(p.row, p.col);
}

// A numeric locator takes the characters of a number only; a text one any
// printable key.
bool TableEngine::locatorTakes(int key) const {
  if (!locator_.isNumeric()) return true;
  if (key >= '0' && key <= '9') return true;
  return (key == '.' && locator_.decimals() > 0) || (key == '-' && locator_.isSigned());
}

void TableEngine::applyLocatorKey(int key) {
  if (rt::key::isPrintable(key)) {
    if (!locatorTakes(key)) {
      rt::screen().beep();
    } else if (locatorLength_ < locatorWidth_) {
      char c = static_cast<char>(key);
      if (d_.locatorUpper) c = static_cast<char>(rt::upperCp437(static_cast<unsigned char>(c)));   // as Upper does
      locatorText_ = locatorText_.substr(0, static_cast<size_t>(locatorLength_)) + c;
      ++locatorLength_;
    }
  } else if (key == rt::key::Backspace) {
    if (locatorLength_ > 0) {
      --locatorLength_;
      locatorText_.resize(static_cast<size_t>(locatorLength_));
    }
  } else {
    locatorLength_ = 0;
    locatorText_.clear();
  }
  placeLocatorCursor();
  form_->showDisplayOnly(locatorId_);
}

// Keys typed ahead are taken only after a locator key: a key that is not one
// (Ins, Del, Enter) ends the locator and is acted on, never replaced by the
// characters typed after it (Ins followed at once by a new code's first letters
// must add, not search).
bool TableEngine::locator(int& key) {
  for (;;) {
    for (;;) {
      if (typeAhead_) {
        key = rt::keyboard().ask();
        rt::setKeycode(key);
      }
      typeAhead_ = true;
      applyLocatorKey(key);
      if (!locatorKey(key) || !typing()) break;
    }
    if (locatorLength_ == 0 && key != rt::key::Backspace) break;
    // Search: the first record at or after the typed value, else the last one.
    buf_.clear(rt::ClearTo::Lowest);
    if (d_.range) d_.range->setLow(buf_);
    buf_.setString(d_.keyField, rt::clip(locatorText_));
    reader_.setAtBuffer();
    if (typing()) continue;
    bool found = reader_.next(d_.at.forwardRead);
    if (!found) {
      reader_.setEnd();
      found = reader_.previous(d_.at.backwardRead);
    }
    target_ = found ? file_.pointer() : 0;
    rowIndex_ = 1;
    if (found) {
      reader_.setAtCurrent();
      stepBack(opt_.LocateContext);
    }
    page_.clear();
    nextPage();
    break;
  }
  typeAhead_ = false;
  return !locatorKey(key) || !typing();
}

// ---------------------------------------------------------------- the cycle

// A page left empty for keys typed ahead is filled from where it was going to
// be read; false when nothing is there (the file is empty).
bool TableEngine::refillCutPage() {
  const Cut cut = cut_;
  cut_ = Cut::None;
  if (cut == Cut::Forward) nextPage(false);
  else if (cut == Cut::Backward) lastPage(false);
  return !page_.empty();
}

bool TableEngine::listField(int key) {
  // An empty page is an empty file only when its filling was not cut short by
  // typing: a locator key searches (and fills the page) itself, any other key
  // gets the page first.
  const bool searches = locatorWidth_ > 0 && locatorKey(key);
  if (page_.empty() && !(cut_ != Cut::None && (searches || refillCutPage()))) {
    emptyList();
    return true;
  }
  if (locatorWidth_ > 0 && !locator(key)) return true;

  const int current = getCurrent();
  if (current == rt::RecordNotFound) {   // vanished while the key was typed
    refillAroundVanished();
    return true;
  }
  if (key == opt_.InsertKey) {
    if (d_.answersInsert) add();
  } else if (key == rt::key::Enter || key == AcceptKey) {
    if (d_.chooser || (savedAction_ == 4 && key == rt::key::Enter) || (key == AcceptKey && opt_.AcceptSelects)) {
      chosen_ = true;
      return false;
    }
    change();
  } else if (key == rt::key::Del) {
    if (d_.answersDelete) remove();
  } else if (key == opt_.CopyKey) {
    if (d_.answersCopy) copyAdd();
  } else if (key == opt_.MultiAddKey) {
    if (d_.answersMultiAdd) multiAdd();
  } else if (key == rt::key::Down) {
    lineDown();
  } else if (key == rt::key::Up) {
    if (rowIndex_ > 1)
      --rowIndex_;
    else
      scrollUp();
  } else if (key == rt::key::PgDn) {
    positionAfter();
    nextPage();
  } else if (key == rt::key::PgUp) {
    positionBefore();
    previousPage();
  } else if (key == rt::key::CtrlPgDn) {
    rowIndex_ = pageRows_;
    lastPage();
    rowIndex_ = std::max(1, pageSize());
  } else if (key == rt::key::CtrlPgUp) {
    firstPage();
    rowIndex_ = 1;
  }
  return true;
}

bool TableEngine::cycle() {
  // 1-4: marks, request, the highlighted record, details.
  updateMarks();
  Mem.Action = savedAction_;
  Mem.Message = rt::center(Mem.Message, 30);
  if (getCurrent() == rt::RecordNotFound) {
    refillAroundVanished();
    return true;
  }
  if (d_.refresh) {
    Change c = d_.refresh(*this);
    if (!leaves(c) && (has(c, Change::Redraw) || has(c, Change::Refill))) {
      act(c);
      if (getCurrent() == rt::RecordNotFound) {
        refillAroundVanished();
        return true;
      }
      c = d_.refresh(*this);   // the related records of the highlighted line once more
    }
    if (leaves(c)) return act(c);
  }
  showDetails();
  drawMarks();

  // 5-7: the one-shot stop, the cursor held on its field unless it may advance,
  // the key set of the field ACCEPT starts on (decided last, so that a field
  // selected again gets its own set), ACCEPT.
  const int before = form_->nextField();
  HOTSTOP_(*form_);
  if (form_->nextField() != before) selected_ = true;
  if (!Mem.Advance && !selected_ && form_->field() > 0 && followsInOrder(form_->nextField(), form_->field()))
    select(form_->field());
  // The leaving point waits only when a step back brought the cursor there;
  // otherwise (the start, the cycle past the list) it is passed as a key that
  // is not Esc passes it. With nothing to show it leaves at once.
  if (form_->nextField() == kLeaveField) {
    if (hasRecords_ == 0) return false;
    if (!backToLeave_) form_->select(kEntryField);
  }
  backToLeave_ = false;
  if (form_->nextField() <= kEntryField)
    FORMALERT_(1, 1);
  else
    TABLEALERT_(1);
  int ended = 0, key = 0;
  if (form_->nextField() == kListField && page_.empty()) {
    ended = kListField;   // an empty list does not wait: its add starts at once
  } else {
    form_->setCurrentLine(kListField, rowIndex_);
    form_->accept();
    ended = form_->field();
    key = rt::keycode();
  }
  selected_ = false;
  Mem.Advance = 0;
  form_->update(ended);
  notice_.clear();

  // 8: keys on any field.
  for (const HotKey& hk : d_.hotKeys) {
    if (key != hk.key) continue;
    if (hk.needsRecord) {
      // Nothing to act on: off the list, an empty list, or the record gone
      // (the page is filled again without it).
      const bool none = ended != kListField || page_.empty();
      if (none || getCurrent() == rt::RecordNotFound) {
        if (!none) refillAroundVanished();
        select(ended);
        return true;
      }
    }
    if (ended == kListField && getCurrent() != 0) rt::clearError();
    Mem.Action = 0;
    const Change c = hk.procedure ? hk.procedure(*this) : Change::None;
    if (!act(c)) return false;
    select(ended);
    return true;
  }
  if (key == RejectKey) return false;
  if (key == rt::key::ShiftTab || (key == rt::key::Up && ended != kListField)) {
    select(ended - 1);
    backToLeave_ = ended - 1 == kLeaveField;
    CLRKCD();
    return true;
  }
  if (key == AcceptKey && ended != kListField) {
    form_->updateAll();
    select(ended);
    form_->selectAll();
    return true;
  }
  if (key == rt::key::Enter || key == rt::key::Down || key == rt::key::Tab || key == 0) Mem.Advance = 1;

  // 9: by field.
  switch (ended) {
    case kLeaveField:
      if (key == rt::key::Esc || hasRecords_ == 0) return false;
      Mem.Advance = 1;
      return true;
    case kEntryField:
      if (key == rt::key::Esc && locatorLength_ > 0) {   // the first step back clears the locator
        select(kListField);
        locatorText_.clear();
        locatorLength_ = 0;
        form_->showDisplayOnly(locatorId_);
        placeLocatorCursor();
        CLRKCD();
      } else if (key == rt::key::Esc) {   // the next to the leaving point, where Esc leaves
        select(kLeaveField);
        backToLeave_ = true;
        locatorText_.clear();
        locatorLength_ = 0;
        form_->showDisplayOnly(locatorId_);
        rt::screen().hideCursor();
      } else {
        Mem.Advance = 1;
        select(kListField);
        locatorLength_ = 0;
        if (locatorWidth_ > 0)
          placeLocatorCursor();
        else
          rt::screen().hideCursor();
      }
      return true;
    default:
      return listField(key);
  }
}

// A hook's changes (procedure.h); false: leave.
bool TableEngine::act(Change c) {
  if (has(c, Change::Done)) {
    if (getCurrent() != 0) rt::clearError();   // the highlighted record is the one chosen
    chosen_ = true;
    return false;
  }
  if (has(c, Change::Leave)) return false;
  if (has(c, Change::Refill))
    samePage();
  else if (has(c, Change::Redraw))
    showPage();
  if (has(c, Change::NextLine) && !page_.empty()) lineDown();
  return true;
}

void TableEngine::leave() {
  notice_.clear();
  page_.clear();
  file_.freeCache();
  form_.reset();
  rt::screen().closeWindow(window_);
  Mem.Action = chosen_ ? 0 : savedAction_;
  if (d_.onLeave) d_.onLeave(*this);
  files_.close();
  g_running = nullptr;
}

void TableEngine::run() {
  if (d_.onEntry) {
    const Change c = d_.onEntry();
    if (has(c, Change::Done)) Mem.Action = 0;
    if (leaves(c)) return;
  }
  files_.open(d_.files, d_.file, false);
  savedAction_ = Mem.Action;
  opt_ = Browse;
  if (d_.settings) d_.settings(opt_);
  if (!CHKPASS_(*d_.access.entry)) {   // refused before the screen is used
    files_.close();
    Mem.Action = savedAction_;
    return;
  }
  g_running = &reader_;

  window_ = openLayout(d_.window);
  rt::screen().hideCursor();
  CLRKCD();   // a key pressed before the table started is not one of its keys
  Mem.Advance = 1;
  form_ = std::make_unique<rt::ScreenForm>(window_, d_.window.attr);
  form_->setHelp(d_.help);
  // The leaving point waits for a key when a step back brings the cursor there
  // (an invisible pause): the field-by-field Esc goes back one step per key.
  form_->addPause({.help = d_.help});
  form_->addInvisible();
  form_->addPoint({.row = d_.listRow, .col = d_.barCol, .lines = pageRows_, .width = d_.barWidth,
                   .lineHeight = d_.lineHeight, .help = d_.help, .barAttr = d_.barAttr, .attr = d_.listAttr});
  if (locatorWidth_ > 0)
    locatorId_ = form_->addDisplay({.row = d_.locatorRow, .col = d_.locatorCol,
                                    .picture = "@s" + std::to_string(locatorWidth_), .value = rt::Binding(locatorText_)});
  for (const rt::DisplayDef& def : d_.details) detailIds_.push_back(form_->addDisplay(def));

  drawColumnRules();

  rowIndex_ = 1;
  hasRecords_ = 1;
  file_.cache(d_.key, 0.25);
  if (d_.afterOpen) {
    const Change c = d_.afterOpen(*this);   // no page yet: only leaving counts
    if (leaves(c)) {
      chosen_ = has(c, Change::Done);
      leave();
      return;
    }
  }
  if (savedAction_ == 4) {
    target_ = file_.pointer();
    if (target_ == 0) {
      reader_.setAtBuffer();
      if (reader_.next(d_.at.forwardRead)) target_ = file_.pointer();
    }
    findRecord();
  } else {
    firstPage();
  }

  while (cycle()) {
  }
  leave();
}

}  // namespace

void runTable(const TableDesc& desc) {
  TableEngine engine(desc);
  engine.run();
}

int64_t tableReads() { return g_running ? g_running->reads() : 0; }

}  // namespace screens
