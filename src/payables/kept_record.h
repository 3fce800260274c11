// A record buffer and its file's current record, kept as a caller left them
// and given back: a list called from a form reads other records into the very
// buffers the form is editing, so it takes them on entry and puts them back
// when it leaves.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/record_file.h"

namespace payables {

class KeptRecord {
 public:
  explicit KeptRecord(rt::RecordFile& file) : file_(file) {}

  // The buffer's bytes and the file's current record number, as they are now.
  void take();
  // While the file is open: the kept record current again (none when there
  // was none or it has been deleted since), then the kept bytes in the buffer
  // whatever was read meanwhile. The last error is left clear.
  void giveBack();

 private:
  rt::RecordFile& file_;
  std::vector<uint8_t> bytes_;
  int64_t pointer_ = 0;
};

}  // namespace payables
