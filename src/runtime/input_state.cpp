// The program-wide input state of accept.h: key code, alerted keys, typing mode,
// NumLock flag and help hook. One set for the whole program, as every screen
// procedure sets the alerts it needs before each ACCEPT.
#include <algorithm>
#include <bitset>

#include "runtime/accept.h"

namespace rt {

namespace {

constexpr int kKeyCodes = 4096;  // every key code of keys.h is below this

struct InputState {
  int keycode = 0;
  std::bitset<kKeyCodes> alerted;
  bool insert = false;
  bool numLock = false;
  HelpHook help;
  NoticeHook notice;
  bool noticeShown = false;
};

InputState& state() {
  static InputState s;
  return s;
}

}  // namespace

int keycode() { return state().keycode; }
void setKeycode(int key) { state().keycode = key; }
void clearKeycode() { state().keycode = 0; }

void alert(int key) { alert(key, key); }

void alert(int firstKey, int lastKey) {
  if (firstKey > lastKey) return;
  for (int k = std::max(firstKey, 0); k <= lastKey && k < kKeyCodes; ++k)
    state().alerted.set(static_cast<size_t>(k));
}

void clearAlerts() { state().alerted.reset(); }

bool isAlerted(int key) {
  return key >= 0 && key < kKeyCodes && state().alerted.test(static_cast<size_t>(key));
}

bool insertMode() { return state().insert; }
void setInsertMode(bool on) { state().insert = on; }
bool numLock() { return state().numLock; }
void setNumLock(bool on) { state().numLock = on; }

void setHelpHook(HelpHook hook) { state().help = std::move(hook); }

void setNoticeHook(NoticeHook hook) { state().notice = std::move(hook); }

void resetInputState() { state() = InputState{}; }

namespace detail {
// F1 inside ACCEPT (accept.cpp).
// The help window may run an input loop of its own; the field that asked for
// help goes on with the key code, alerts and modes it had.
void callHelp(const std::string& helpId) {
  if (!state().help) return;
  HelpHook hook = state().help;  // the hook may replace itself
  InputState saved = state();
  hook(helpId);
  saved.help = state().help;
  state() = std::move(saved);
}
void notice(const std::string& text) {
  if (!state().notice) return;
  NoticeHook hook = state().notice;
  hook(text);
  state().noticeShown = !text.empty();
}

void clearNotice() {
  if (!state().noticeShown) return;
  notice("");
}
}  // namespace detail

}  // namespace rt
