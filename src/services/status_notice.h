// A notice on the status line that stays while the user goes on and is taken
// away at the next key: the refusals of a table, which has no message line, and
// the form's "not on file" notices. Unlike PAUSEMSG_ it does not wait.
//
// Guarantees: show() opens the status line once (a second show replaces the
// text), clear() gives back what row 25 held; the destructor clears.
#pragma once
#include <string_view>

namespace screens {

class StatusNotice {
 public:
  StatusNotice() = default;
  StatusNotice(const StatusNotice&) = delete;
  StatusNotice& operator=(const StatusNotice&) = delete;
  ~StatusNotice() { clear(); }

  void show(std::string_view text);
  void clear();
  bool shown() const { return open_; }

 private:
  bool open_ = false;
};

// Puts what ACCEPT says when it refuses a field's text ("Zip Code takes 5 or 9
// digits", "Name is required": rt::setNoticeHook) on the status line, until the
// next key. The main procedure installs it at start-up.
void installFieldNotices();

}  // namespace screens
