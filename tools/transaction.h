// One file's writes as one unit: everything between the start and commit() is
// kept, or nothing is. A Transaction destroyed without commit() rolls back, and so
// does a process that dies before commit() returns. Errors are the run time's last
// error: 0 after the constructor when the unit started, and after commit() when it
// was kept. The unit's page cache is the run time's batch cache
// (storage_settings.h).
#pragma once
#include "runtime/errors.h"
#include "runtime/record_file.h"

class Transaction {
 public:
  explicit Transaction(rt::RecordFile& file) : file_(file) {
    file_.begin();
    active_ = rt::errorCode() == 0;
  }
  ~Transaction() {
    if (active_) file_.rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit() {
    active_ = false;
    file_.commit();
  }

 private:
  rt::RecordFile& file_;
  bool active_ = false;
};
