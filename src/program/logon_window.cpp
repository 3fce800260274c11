#include "program/logon_window.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "data/records.h"
#include "data/records_user_name.h"
#include "program/logon_files.h"
#include "runtime/accept.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/password_hash.h"
#include "runtime/screen.h"
#include "services/chkerr.h"
#include "services/globals.h"
#include "services/help_window.h"
#include "services/justify.h"
#include "services/messages.h"
#include "services/native.h"

namespace zeph {
namespace {

namespace key = rt::key;

constexpr uint8_t kBody = rt::attr(15, 1);        // white on blue
constexpr uint8_t kTitle = rt::attr(0, 3);        // black on cyan
constexpr uint8_t kLabel = rt::attr(11, 1);       // light cyan on blue
constexpr uint8_t kPasswordArea = rt::attr(0, 7); // black on light grey
constexpr uint8_t kShadow = rt::attr(8, 0);       // dark grey on black
constexpr int kNameWidth = 40, kAreaWidth = 8, kMaxTyped = 32;
constexpr int kFieldCol = 13, kNameRow = 3, kPasswordRow = 4;
constexpr int kHoldSeconds = 2;   // waiting for an administrator's write when storing a hash

// The typed password: a fixed buffer that is wiped, never a growing string that
// could leave copies behind.
class Typed {
 public:
  ~Typed() { clear(); }
  std::string_view text() const { return {buf_.data(), len_}; }
  int size() const { return static_cast<int>(len_); }
  void add(char c) {
    if (len_ < kMaxTyped) buf_[len_++] = c;
  }
  void removeLast() {
    if (len_ > 0) buf_[--len_] = '\0';
  }
  void clear() {
    rt::wipeSecret(buf_.data(), buf_.size());
    len_ = 0;
  }

 private:
  std::array<char, kMaxTyped> buf_{};
  size_t len_ = 0;
};

// Who the name belongs to, once looked up: USER_ stands on the record.
struct Identified {
  bool found = false;
  int32_t user = 0;
};

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

class LogonWindow {
 public:
  LogonWindow();
  ~LogonWindow();
  void run();

 private:
  void drawFixed();
  void showPassword();
  void clearPassword();
  Identified identify(std::string_view name);
  // Reads the password of the identified user. True when it matched; false when
  // the user went back to the name.
  bool readPassword();
  bool matches();
  void storeHash();
  void fail();
  [[noreturn]] void leave(int code);

  rt::Screen& s_ = rt::screen();
  int win_ = 0;
  std::string name_;
  Typed typed_;
  int failures_ = 0;
  Identified who_;
};

LogonWindow::LogonWindow() {
  // The window takes the shadow's cells too, so that closing it gives them back.
  const std::vector<rt::Cell> under = s_.save(kLogonRow, kLogonCol, kLogonRows + 1, kLogonCols + 1);
  win_ = s_.openWindow(kLogonRow, kLogonCol, kLogonRows + 1, kLogonCols + 1, kBody);
  const int w = kLogonCols + 1;
  // The two corners the shadow leaves out keep what was there.
  s_.putCell(kLogonRow, kLogonCol + kLogonCols, under[static_cast<size_t>(kLogonCols)]);
  s_.putCell(kLogonRow + kLogonRows, kLogonCol, under[static_cast<size_t>(kLogonRows * w)]);
  for (int r = 1; r <= kLogonRows; ++r) {     // the column right of the window
    rt::Cell c = under[static_cast<size_t>(r * w + kLogonCols)];
    c.attr = kShadow;
    s_.putCell(kLogonRow + r, kLogonCol + kLogonCols, c);
  }
  for (int col = 1; col <= kLogonCols; ++col) {   // the row below it
    rt::Cell c = under[static_cast<size_t>(kLogonRows * w + col)];
    c.attr = kShadow;
    s_.putCell(kLogonRow + kLogonRows, kLogonCol + col, c);
  }
  drawFixed();
}

LogonWindow::~LogonWindow() { s_.closeWindow(win_); }

void LogonWindow::drawFixed() {
  s_.box(kLogonRow, kLogonCol, kLogonRows, kLogonCols, rt::FrameStyle::Double, kBody);
  s_.show(kLogonRow, kLogonCol + 23, " Logon ", kTitle);
  s_.show(kLogonRow + kNameRow - 1, kLogonCol + 3, "Name", kLabel);
  s_.show(kLogonRow + kPasswordRow - 1, kLogonCol + 3, "Password", kLabel);
  s_.vline(kLogonRow + kNameRow - 1, kLogonCol + 11, 2, rt::FrameStyle::Single, kBody);
  clearPassword();
}

void LogonWindow::showPassword() {
  const char mask = Mem.PasswordMask.empty() ? ' ' : Mem.PasswordMask[0];
  const int shown = std::min(typed_.size(), kAreaWidth);
  const int row = kLogonRow + kPasswordRow - 1, col = kLogonCol + kFieldCol - 1;
  s_.fill(row, col, 1, kAreaWidth, ' ', kPasswordArea);
  s_.fill(row, col, 1, shown, static_cast<uint8_t>(mask), kPasswordArea);
  s_.setCursor(row, col + shown);
}

void LogonWindow::clearPassword() {
  typed_.clear();
  s_.fill(kLogonRow + kPasswordRow - 1, kLogonCol + kFieldCol - 1, 1, kAreaWidth, ' ', kPasswordArea);
}

[[noreturn]] void LogonWindow::leave(int code) {
  typed_.clear();
  GODOS(code);
}

void LogonWindow::fail() {
  s_.beep();
  if (++failures_ >= Mem.LogonTries) {
    typed_.clear();
    PAUSEMSG_(Texts::AccessDenied);
    leave(1);
  }
}

Identified LogonWindow::identify(std::string_view name) {
  const std::string master = upper(trimBlanks(std::string_view(Mem.MasterLogon).substr(0, 10)));
  const std::string typed = upper(trimBlanks(name));
  if (!master.empty() && typed == master) {
    if (findMasterRecord() && userHasPassword()) return {true, -1};
    return {};
  }
  const std::optional<data::UserName> parts = data::splitUserName(name);
  if (!parts || parts->last.empty()) return {};
  U_.clear();
  U_.LNAME = parts->last;
  U_.FNAME = parts->first;
  USER_.get(UserRecord::NAMEKEY);
  if (rt::errorCode() == rt::RecordNotFound) {
    CLRERR();
    return {};
  }
  CHKERR("PASS_/100");
  const int32_t number = static_cast<int32_t>(U_.SEQNO);
  if (number <= 0 || !userHasPassword()) return {};
  return {true, number};
}

// The identified user's record is current in USER_.
bool LogonWindow::matches() {
  std::string hash;
  USER_.getSide(data::side::UserPassHash, hash);
  CHKERR("PASS_/110");
  if (!hash.empty()) return rt::passwordMatches(typed_.text(), hash);
  // A password in the clear counts only while there is no hash; compared whole,
  // in capitals, in a copy that is wiped.
  std::string clear = U_.PASSWORD.clip();
  const std::string_view stored = trimBlanks(clear), typed = typed_.text();
  bool same = !stored.empty() && stored.size() == typed.size();
  for (size_t i = 0; same && i < stored.size(); ++i)
    same = std::toupper(static_cast<unsigned char>(stored[i])) == static_cast<unsigned char>(typed[i]);
  rt::wipeSecret(clear);
  if (same) storeHash();
  return same;
}

// Replaces the password in the clear by its hash: held, read again, only the
// password changed, written as one unit. Another station's hold on the record
// (an administrator's write) leaves it for the next logon.
void LogonWindow::storeHash() {
  std::string hash;
  if (!rt::hashPassword(typed_.text(), hash)) return;
  const int64_t record = USER_.pointer();
  USER_.hold(kHoldSeconds);
  USER_.get(record);
  if (rt::errorCode() == rt::RecordHeld) {
    CLRERR();
    return;
  }
  CHKERR("PASS_/120");
  std::string current;
  USER_.getSide(data::side::UserPassHash, current);
  CHKERR("PASS_/121");
  if (current.empty()) {
    USER_.begin();
    CHKERR("PASS_/122");
    USER_.putSide(data::side::UserPassHash, hash);
    CHKERR("PASS_/123");
    U_.PASSWORD = "";
    USER_.put();
    CHKERR("PASS_/124");
    USER_.commit();
    CHKERR("PASS_/125");
  }
  USER_.release();
}

bool LogonWindow::readPassword() {
  rt::Keyboard& kb = rt::keyboard();
  for (;;) {
    showPassword();
    const int k = kb.ask();
    if (k == RejectKey) leave(0);
    if (k == key::Enter) {
      const bool ok = matches();
      typed_.clear();
      if (ok) return true;
      showPassword();
      fail();
      continue;
    }
    if (k == key::Esc || k == key::Up) {
      clearPassword();
      return false;
    }
    if (k >= 33 && k <= 127) {
      typed_.add(static_cast<char>(std::toupper(k)));
    } else if (k == key::Backspace) {
      typed_.removeLast();
    } else if (k == key::F(1)) {
      showHelpWindow("LOGON2");
    }
  }
}

void LogonWindow::run() {
  rt::ScreenForm form(win_, kBody);
  form.setHelp("LOGON");
  form.addInvisible();
  rt::EntryDef nameDef;
  nameDef.row = kNameRow;
  nameDef.col = kFieldCol;
  nameDef.picture = "@s" + std::to_string(kNameWidth);
  nameDef.value = rt::Binding(name_);
  nameDef.help = "LOGON1";
  const int nameField = form.addEntry(std::move(nameDef));
  const int done = form.addInvisible();
  form.displayAll();
  rt::clearKeycode();   // a key from before the window must not count as the user's
  for (;;) {
    rt::clearAlerts();
    rt::alert(RejectKey);
    form.accept();
    const int k = rt::keycode();
    if (k == RejectKey) leave(0);
    const int field = form.field();
    if (field == 1) {
      if (k == key::Esc) leave(0);
      clearPassword();
    } else if (field == nameField) {
      form.update(nameField);
      who_ = identify(name_);
      if (!who_.found) {
        fail();
        form.select(nameField);
        continue;
      }
      form.display(nameField);
      if (readPassword()) {
        Mem.User = who_.user;
        form.select(done);
      } else {
        form.select(nameField);
      }
    } else if (field == done) {
      break;
    }
  }
}

}  // namespace

void logonWindow() {
  LogonFileUse users(LogonFile::User);
  LogonWindow window;
  window.run();
}

}  // namespace zeph
