#include "runtime/keyboard.h"

#include "runtime/record_file.h"
#include "runtime/screen.h"

namespace rt {

int ScriptedKeys::readKey(int timeoutMs) {
  // A 0 in the script is an idle interval: a wait with a time-out ends on it, a
  // look without waiting sees no key (and leaves it), a wait without time-out
  // passes over it as if the time had gone by unnoticed.
  for (;;) {
    if (keys_.empty()) return timeoutMs == 0 ? 0 : onExhausted();
    const int k = keys_.front();
    if (k != 0) {
      keys_.pop_front();
      return k;
    }
    if (timeoutMs == 0) return 0;
    keys_.pop_front();
    if (timeoutMs > 0) return 0;
  }
}

void Keyboard::setSource(std::unique_ptr<KeySource> src) { src_ = std::move(src); }

int Keyboard::readFromSource(int timeoutMs) {
  if (!src_) return 0;
  const int k = src_->readKey(timeoutMs);
  return k == 0 ? 0 : translate(k);
}

int Keyboard::ask() {
  if (inIdle_) return 0;  // the idle procedure may not take keys
  for (;;) {
    if (!queue_.empty()) {
      const int k = queue_.front();
      queue_.pop_front();
      return k;
    }
    if (!src_) return 0;
    screen().flush();
    pauseReads();   // no file keeps a read open while the user thinks
    const bool idle = idle_ && idleSeconds_ > 0;
    const int k = readFromSource(idle ? idleSeconds_ * 1000 : -1);
    if (k != 0) return k;
    if (idle) {
      struct IdleScope {
        bool& flag;
        explicit IdleScope(bool& f) : flag(f) { flag = true; }
        ~IdleScope() { flag = false; }
      } scope(inIdle_);
      idle_();
    }
  }
}

int Keyboard::peek() {
  if (inIdle_) return 0;
  if (queue_.empty()) {
    const int k = readFromSource(0);
    if (k == 0) return 0;
    queue_.push_back(k);
  }
  return queue_.front();
}

void Keyboard::push(int key) {
  // Keys already typed come first: take them off the source before appending.
  for (int k; (k = readFromSource(0)) != 0;) queue_.push_back(k);
  queue_.push_back(key);
}

void Keyboard::clearTypeAhead() {
  queue_.clear();
  while (readFromSource(0) != 0) {
  }
}

void Keyboard::substitute(int from, int to) { subst_[from] = to; }
void Keyboard::removeSubstitution(int from) { subst_.erase(from); }

void Keyboard::setIdle(std::function<void()> proc, int seconds) {
  idle_ = std::move(proc);
  idleSeconds_ = seconds;
}

int Keyboard::translate(int key) const {
  auto it = subst_.find(key);
  return it == subst_.end() ? key : it->second;
}

Keyboard& keyboard() {
  static Keyboard k;
  return k;
}

}  // namespace rt
