// A fixture for screen procedures over real data files: FrameTest (fresh headless
// screen, globals, scripted keys, temporary current directory) plus a drive root
// in that directory holding empty VENDORS, SHIP, TAXCODE and NETCODE files and a
// CONTROL file with its heading, helpers to put vendors and codes in, a second
// station's view of a file, and snapshots of the screen taken while a procedure
// runs: a 0 in the key script is an idle interval, and the idle procedure of
// this fixture records the screen then.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "runtime/record_file.h"
#include "runtime/screen.h"
#include "support/frame_fixture.h"

// The screen as it was at one moment.
struct Snapshot {
  std::vector<rt::Cell> cells;   // 25 x 80, row by row
  std::string text;              // 25 lines of UTF-8
  int cursorRow = 0, cursorCol = 0;

  std::string row(int r) const;                    // one line (UTF-8, 80 columns)
  std::string at(int r, int c, int len) const;     // a piece of a line
  rt::Cell cell(int r, int c) const { return cells[static_cast<size_t>((r - 1) * rt::kCols + (c - 1))]; }
};

// Values of a vendor record for the helpers (blank / 0 when not given).
struct VendorValues {
  std::string code{}, name{}, address{}, city{}, state{};
  std::string ship{}, terms{}, tax{};   // SHIPMETHOD, NETCODE, TAXCODE
  int64_t zip = 0, phone1 = 0;
  double due = 0;
};

class ScreenDataTest : public FrameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds records through a station of the test's own (the file must not be open
  // exclusively elsewhere); each returns the new record number.
  int64_t addVendor(const VendorValues& v);
  int64_t addVendor(std::string_view code) { return addVendor(VendorValues{.code = std::string(code)}); }
  void addVendors(const std::vector<std::string>& codes);
  void addShip(std::string_view code, std::string_view shipper = "");
  void addTerms(std::string_view code);   // NETCODE
  void addTax(std::string_view code);     // TAXCODE
  // The vendor with that code as stored (nullopt when there is none).
  std::unique_ptr<VendorsRecord> storedVendor(std::string_view code);
  std::vector<std::string> storedCodes();   // VENDORS in code order

  // Snapshots: keys(...) with 0 where the screen should be recorded.
  const std::vector<Snapshot>& snaps() const { return snaps_; }
  const Snapshot& snap(size_t i) const { return snaps_.at(i); }
  // Runs `fn` at the next idle interval instead of (before) taking a snapshot.
  void atNextIdle(std::function<void()> fn) { idleActions_.push_back(std::move(fn)); }

  // Runs a procedure; fails the test when the program would have ended.
  void runProcedure(const std::function<void()>& proc);

 private:
  std::vector<Snapshot> snaps_;
  std::vector<std::function<void()>> idleActions_;
};

// Another station: its own buffer and file object over a data file, opened
// shared (the test sets sSingleMulti to "M" so that the program shares too).
template <class Buffer>
struct OtherStation {
  Buffer buf;
  rt::RecordFile file;
  explicit OtherStation(const rt::FileDef& def) : file(def, buf) { file.open(rt::OpenMode::Shared); }
  ~OtherStation() { file.close(); }
};
