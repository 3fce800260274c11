// Station slots: a small number for each station (process) running on one
// file, unique among the stations alive at the same moment. A slot is a write
// lock on byte kSlotBase + n of the file's lock file (station_lock.h), so the
// system frees it when its station ends however it ends, and the next station
// to claim a slot may get the same number. Whatever a station keeps under its
// slot's number must therefore be treated as left over by a dead station when
// the slot is claimed.
#pragma once
#include "runtime/file_def.h"
#include "runtime/station_lock.h"

namespace rt {

class StationSlot {
 public:
  // Claims the lowest free slot among 1..maxSlot on the lock file of `def`
  // ("NAME.DAT.lck" beside its database; made when missing). 0 when every slot
  // is taken or the lock file cannot be opened. A slot already claimed is kept.
  int claim(const FileDef& def, int maxSlot);
  void release();
  int slot() const { return slot_; }

 private:
  StationLock lock_;
  int slot_ = 0;
};

// True while another station has the file of `def` open exclusive. Never waits.
bool openExclusiveElsewhere(const FileDef& def);

}  // namespace rt
