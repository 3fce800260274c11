// Another station in a process of its own that holds a record (a vendor's, or
// any file's by a key) while the test's process waits for it. It is forked before the test opens any file
// (SQLite connections never cross a fork): it opens VENDORS shared, holds and
// reads the vendor, tells the test, waits `settleMs` (by then the test is waiting
// for the hold), runs `whileHolding` on its buffer and file, keeps the hold
// `holdMs` longer and ends, which lets the hold go.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>

#include "data/records.h"
#include "runtime/record_file.h"

class HoldingStation {
 public:
  using Action = std::function<void(VendorsRecord&, rt::RecordFile&)>;
  HoldingStation(const std::string& code, int holdMs, const Action& whileHolding = {}, int settleMs = 150);

  // Any file: the record that `setKey` puts into the key `key` of a buffer of `def`.
  struct Target {
    const rt::FileDef* def = nullptr;
    int key = 0;
    std::function<void(rt::Record&)> setKey;
  };
  using RecordAction = std::function<void(rt::Record&, rt::RecordFile&)>;
  HoldingStation(const Target& target, int holdMs, const RecordAction& whileHolding = {}, int settleMs = 150);
  ~HoldingStation() { join(); }
  HoldingStation(const HoldingStation&) = delete;
  HoldingStation& operator=(const HoldingStation&) = delete;

  bool held() const { return held_; }   // the station held the vendor
  // Waits for the station to end: 0 when every operation it made succeeded.
  int join();

 private:
  HoldingStation(const Target& target, int holdMs, const RecordAction& whileHolding, int settleMs, bool vendor);
  pid_t pid_ = -1;
  bool held_ = false;
};
