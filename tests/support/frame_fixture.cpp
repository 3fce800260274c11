/*
 * Gives a test its own screen, keys, globals and working directory, and undoes the process-wide
 * parts afterwards. Scripted keys go in through the keyboard's source; what the program draws is
 * read back from the headless screen after a flush.
 */
#include "support/frame_fixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "runtime/errors.h"
#include "runtime/screen.h"
#include "services/alerts.h"
#include "services/chkerr.h"
#include "services/globals.h"

void FrameTest::SetUp() {
  screen_ = &rt::installHeadlessScreen();
  auto source = std::make_unique<rt::ScriptedKeys>();
  // The keyboard takes ownership of the source in the next step, so this plain pointer is kept for
  // adding keys later.
  keys_ = source.get();
  rt::keyboard().setSource(std::move(source));
  rt::keyboard().clearTypeAhead();
  rt::keyboard().setIdle({}, 0);
  resetGlobals();
  rt::clearError();
  setErrorBeepPause(std::chrono::milliseconds(0));

  std::string tmpl = (std::filesystem::temp_directory_path() / "zeph-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so tmpl names the real directory from here on.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir_ = tmpl;
  oldDir_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_);
}

void FrameTest::TearDown() {
  EXTRAKEYS_(0, 0, 0);  // no substitution outlives a test
  rt::keyboard().clearTypeAhead();
  // The old directory must be current again before the temporary one is removed.
  std::filesystem::current_path(oldDir_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void FrameTest::keys(std::initializer_list<int> codes) {
  for (int k : codes) keys_->add(k);
}
void FrameTest::typeText(std::string_view text) { keys_->addText(text); }
bool FrameTest::keysLeft() const { return !keys_->empty(); }

std::string FrameTest::screenText() {
  rt::screen().flush();
  return screen_->text();
}
std::string FrameTest::row(int r) {
  rt::screen().flush();
  return screen_->rowText(r);
}
std::string FrameTest::textAt(int r, int c, int len) {
  rt::screen().flush();
  return screen_->textAt(r, c, len);
}
int FrameTest::beeps() {
  rt::screen().flush();
  return screen_->beeps();
}
