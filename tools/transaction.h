// One file's writes as one unit: everything between the start and commit() is
// kept, or nothing is. A Transaction destroyed without commit() rolls back, and so
// does a process that dies before commit() returns. Errors are the run time's last
// error: 0 after the constructor when the unit started, and after commit() when it
// was kept.
//
// `Volume::Large` also raises the file's page cache for the unit, so that the key
// indexes of a million-record file stay in memory while they grow instead of being
// written out and read back over and over.
#pragma once
#include "runtime/errors.h"
#include "runtime/record_file.h"

class Transaction {
 public:
  enum class Volume { Normal, Large };

  explicit Transaction(rt::RecordFile& file, Volume volume = Volume::Normal) : file_(file) {
    if (volume == Volume::Large) {
      file_.bufferHint(kLargeCachePages);
      raised_ = true;
    }
    file_.begin();
    active_ = rt::errorCode() == 0;
  }
  ~Transaction() {
    if (active_) file_.rollback();
    if (raised_) file_.freeCache();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit() {
    active_ = false;
    file_.commit();
  }

 private:
  static constexpr int kLargeCachePages = 128 * 1024;   // 512 MiB of 4 KiB pages at most
  rt::RecordFile& file_;
  bool active_ = false;
  bool raised_ = false;
};
