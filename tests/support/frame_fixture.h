// A test fixture for the program's procedures: a fresh headless screen, every
// program-wide variable at its initial value, scripted keys, no key
// substitutions, and a fresh empty current directory (ERROR.LOG, the tag file
// and the logon files land there), removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/headless_screen.h"
#include "runtime/keyboard.h"

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The keys the next waits will read, in order (0: one idle interval).
  void keys(std::initializer_list<int> codes);
  void typeText(std::string_view text);
  bool keysLeft() const;

  // The screen as drawn so far (flushed first): 25 lines, or one row / a piece.
  std::string screenText();
  std::string row(int r);
  std::string textAt(int r, int c, int len);
  int beeps();
  rt::HeadlessScreen& headless() { return *screen_; }

  const std::string& dir() const { return dir_; }

 private:
  rt::HeadlessScreen* screen_ = nullptr;
  rt::ScriptedKeys* keys_ = nullptr;
  std::string dir_;
  std::string oldDir_;
};
