// What the tag operations keep between calls (this folder's own; not a manual
// for callers): the batch, the whole-file lock's depth, the listing position of
// TAG_ 8/9, the station slot and the last refusal.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/station_slot.h"
#include "tags/tags.h"

namespace tags {

struct TagState {
  bool inBatch = false;
  int32_t batchOpened = 0;     // the batch's OPENTF_ flag
  int lockDepth = 0;           // nested takers of the whole-file lock
  // TAG_ 8/9: the tag last returned, as its TF_.VALKEY value and record number.
  struct Listing {
    bool started = false, ended = false;
    int32_t owner = 0;
    int16_t table = 0;
    std::string value;         // TF_.VAL as stored, 5 characters
    int64_t record = 0;
  } listing;
  rt::StationSlot slot;
  bool staleToClear = false;   // tags a dead station left under our slot's number
  TagRefusal refusal = TagRefusal::None;
};

TagState& state();

// The whole-file lock, nested: the first taker locks (waiting Tag.LockSeconds),
// the last giver unlocks. false after "Tag file in use by another station".
bool lockTagFile();
void unlockTagFile();

// Opens the tag file for one operation (OPENTF_) and closes it again, and
// clears what a dead station left under this station's number first.
class TagSession {
 public:
  TagSession();
  ~TagSession();
  TagSession(const TagSession&) = delete;
  TagSession& operator=(const TagSession&) = delete;
  int32_t owner() const { return owner_; }

 private:
  int32_t openedHere_ = 0;
  int32_t owner_ = 0;
};

// Programming errors: the message in the error colours, then the end (exit 1).
[[noreturn]] void invalidCall(std::string_view message);

}  // namespace tags
