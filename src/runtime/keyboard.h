// The keyboard: key codes (keys.h) from a source (the terminal decoder, or a script
// in tests), a type-ahead queue that can be peeked (KEYBOARD) and taken (ASK), key
// substitution (one key delivered as another), and the idle procedure, run every
// `seconds` while the program waits for a key and never during other work.
//
// Guarantees:
// - Substitution applies to keys as they are read from the source (the user's
//   keystrokes), with the substitutions in force at that moment; keys put in with
//   push() are delivered exactly as given.
// - ask() flushes the screen before every wait, so what was drawn is seen.
// - The idle procedure runs only inside ask(), after each idle interval without a
//   key; while it runs, ask() and peek() return 0 at once.
// - With no source set, ask() and peek() return 0 (nothing can arrive).
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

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
// code of 0 in the script stands for one idle interval passing without a key: a
// wait with a time-out (ask() with an idle procedure) ends on it and the idle
// procedure runs once; peek() sees no key waiting there (type-ahead stops at a
// pause); ask() without an idle procedure passes over it. A peek at an exhausted
// script sees no key; only a wait calls onExhausted.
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
  // Put a key at the end of the type-ahead queue, after the keys already typed
  // (those the source has ready without waiting: in a script, up to its next 0).
  void push(int key);
  void clearTypeAhead();

  void substitute(int from, int to);      // `from` is delivered as `to`
  void removeSubstitution(int from);

  void setIdle(std::function<void()> proc, int seconds);  // seconds <= 0 or empty proc: none
  // True while the idle procedure runs (it must not ask for keys).
  bool inIdle() const { return inIdle_; }

 private:
  int translate(int key) const;
  int readFromSource(int timeoutMs);  // 0 when nothing came; substituted
  std::unique_ptr<KeySource> src_;
  std::deque<int> queue_;
  std::map<int, int> subst_;
  std::function<void()> idle_;
  int idleSeconds_ = 0;
  bool inIdle_ = false;
};

Keyboard& keyboard();

}  // namespace rt
