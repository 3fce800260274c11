// The keyboard: key codes (keys.h) from a source (the terminal decoder, or a script
// in tests), a type-ahead queue that can be peeked (KEYBOARD) and taken (ASK), key
// substitution (one key delivered as another), and the idle procedure, run every
// `seconds` while the program waits for a key and never during other work.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace rt {

// Where keys come from. readKey waits up to timeoutMs (-1: forever) and returns a
// key code, or 0 when the time ran out.
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual int readKey(int timeoutMs) = 0;
};

// A scripted source for tests: the keys given, then `onExhausted` (by default it
// throws ScriptExhausted, so that an input loop under test can never hang). A key
// code of 0 in the script stands for one idle interval passing without a key.
struct ScriptExhausted {};
class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(std::deque<int> keys = {}) : keys_(std::move(keys)) {}
  void add(int key) { keys_.push_back(key); }
  void addText(std::string_view text) { for (unsigned char c : text) keys_.push_back(c); }
  bool empty() const { return keys_.empty(); }
  std::function<int()> onExhausted = [] () -> int { throw ScriptExhausted{}; };
  int readKey(int timeoutMs) override;
 private:
  std::deque<int> keys_;
};

class Keyboard {
 public:
  void setSource(std::unique_ptr<KeySource> src);
  KeySource* source() { return src_.get(); }

  // ASK: take the next key, waiting as long as needed; the screen is flushed and
  // the idle procedure runs on every idle interval while waiting. Substitutions
  // apply to every key taken.
  int ask();
  // KEYBOARD: the next key waiting, without taking it; 0 when none is waiting.
  // Never waits (beyond the decoder's short pause after a lone Esc).
  int peek();
  // Put a key at the end of the type-ahead queue (delivered after what is waiting).
  void push(int key);
  void clearTypeAhead();

  void substitute(int from, int to);      // `from` is delivered as `to`
  void removeSubstitution(int from);

  void setIdle(std::function<void()> proc, int seconds);  // seconds <= 0 or empty proc: none
  // True while the idle procedure runs (it must not ask for keys).
  bool inIdle() const { return inIdle_; }

 private:
  int translate(int key) const;
  std::unique_ptr<KeySource> src_;
  std::deque<int> queue_;
  std::map<int, int> subst_;
  std::function<void()> idle_;
  int idleSeconds_ = 0;
  bool inIdle_ = false;
};

Keyboard& keyboard();

}  // namespace rt
