// Screen tests of the viewer: VIEW_ run on a file of the test's own with
// scripted keys, and the screen as it stood at each wait for a key.
#pragma once
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "services/globals.h"
#include "services/report_destination.h"
#include "viewer/viewer.h"
#include "viewer_fixture.h"

// The screen as it stood when each key was handed over (to a wait or to a
// look at the keyboard), one shot per key.
class RecordingKeys : public rt::ScriptedKeys {
 public:
  explicit RecordingKeys(std::deque<int> keys) : rt::ScriptedKeys(std::move(keys)) {}
  int readKey(int timeoutMs) override {
    const int k = rt::ScriptedKeys::readKey(timeoutMs);
    if (k != 0) {
      std::vector<std::string> rows;
      for (int r = 1; r <= rt::kRows; ++r) rows.push_back(rt::screen().rowText(r));
      screens.push_back(std::move(rows));
      std::vector<uint8_t> colours;
      for (int r = 1; r <= rt::kRows; ++r) colours.push_back(rt::screen().cell(r, 1).attr);
      firstColumnColours.push_back(std::move(colours));
    }
    return k;
  }
  std::vector<std::vector<std::string>> screens;            // rows 1..25 as [0..24]
  std::vector<std::vector<uint8_t>> firstColumnColours;     // colour of column 1, rows 1..25
};

class ViewScreenTest : public ViewerTest {
 protected:
  void TearDown() override {
    zeph::setReportDestination({});
    ViewerTest::TearDown();
  }

  // Runs the viewer on REPORT.TXT holding `bytes` with `keys`, then RejectKey.
  // What was on screen at each wait is in shots(); the last is the screen the
  // final RejectKey left.
  void runView(const std::string& bytes, const std::vector<int>& keys) {
    write("REPORT.TXT", bytes);
    std::deque<int> script(keys.begin(), keys.end());
    script.push_back(RejectKey);
    auto source = std::make_unique<RecordingKeys>(std::move(script));
    recorder_ = source.get();
    rt::keyboard().setSource(std::move(source));
    VIEW_("REPORT.TXT");
  }
  const std::vector<std::string>& last() const { return recorder_->screens.back(); }
  const std::vector<std::string>& shot(size_t i) const { return recorder_->screens.at(i); }
  size_t shotCount() const { return recorder_->screens.size(); }
  uint8_t colourAt(size_t shotIndex, int row) const { return recorder_->firstColumnColours.at(shotIndex).at(row - 1); }

  // Row r (1..25) of a screen, trailing blanks removed.
  static std::string rowOf(const std::vector<std::string>& screen, int r) {
    std::string s = screen.at(r - 1);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  static std::string message(const std::vector<std::string>& screen) {
    std::string s = rowOf(screen, 1);
    return s.empty() ? s : s.substr(1);
  }
  // The value after a label on row 25 ("Rows:", "Columns:", "Marked:").
  static std::string status(const std::vector<std::string>& screen, const std::string& label) {
    const std::string& row = screen.at(24);
    size_t at = row.find(label);
    if (at == std::string::npos) return "?";
    size_t from = at + label.size();
    size_t end = row.find(' ', from);
    return row.substr(from, end - from);
  }

  // Lines "L001 ..." to "L<n> ..." with LF ends.
  static std::string numbered(int n, const std::string& tail = " text") {
    std::string out;
    char buf[16];
    for (int i = 1; i <= n; ++i) {
      std::snprintf(buf, sizeof buf, "L%03d", i);
      out += buf + tail + "\n";
    }
    return out;
  }


 public:
  // Keys and typed text in one list: K{rt::key::Down} + "total" + rt::key::Enter.
  struct K : std::vector<int> {
    K times(int k, int n) const {
      K out = *this;
      out.insert(out.end(), static_cast<size_t>(n), k);
      return out;
    }
    K(std::initializer_list<int> k = {}) : std::vector<int>(k) {}
    K operator+(int k) const {
      K out = *this;
      out.push_back(k);
      return out;
    }
    K operator+(const char* text) const {
      K out = *this;
      for (const char* p = text; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
      return out;
    }
  };


 protected:
  RecordingKeys* recorder_ = nullptr;
};
