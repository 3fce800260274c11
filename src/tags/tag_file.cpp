// Opening and closing the tag file, its owners and its whole-file lock.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "data/open_files.h"
#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/record_file.h"
#include "runtime/station_slot.h"
#include "services/chkerr.h"
#include "services/globals.h"
#include "services/messages.h"
#include "services/native.h"
#include "tags/tag_state.h"

namespace tags {

TagState& state() {
  static TagState s;
  return s;
}

int32_t owner() {
  if (Mem.User != 0) return Mem.User;
  TagState& st = state();
  if (st.slot.slot() == 0) {
    if (st.slot.claim(data::tagFileDef(), Tag.StationSlots) == 0) {
      rt::setError(rt::AccessDenied, "NO FREE STATION NUMBER FOR TAGS");
      CHKERR("TAG_/21");
    }
    st.staleToClear = true;
  }
  return Tag.StationBase + st.slot.slot();
}

// Tags a killed station left under the number this station now has, cleared
// quietly. A read clears them when the file is free at once; the first write
// always does, under its own lock, so that nothing this station wrote itself
// can be taken for a dead station's.
void clearStale() {
  TagState& st = state();
  if (!st.staleToClear || !TagFile_.isOpen() || st.slot.slot() == 0) return;
  if (st.lockDepth == 0) {
    TagFile_.lock(0);
    if (rt::errorCode() == rt::FileLocked) return CLRERR();
    CHKERR("TAG_/24");
  }
  TF_.clear();
  TF_.USR = Tag.StationBase + st.slot.slot();
  TagFile_.removeMatching(TagFileRecord::PTRKEY, 1);
  CHKERR("TAG_/25");
  TF_.clear();
  if (st.lockDepth == 0) TagFile_.unlock();
  st.staleToClear = false;
}

bool lockTagFile() {
  TagState& st = state();
  if (st.lockDepth > 0) {
    ++st.lockDepth;
    return true;
  }
  TagFile_.lock(Tag.LockSeconds);
  if (rt::errorCode() == rt::FileLocked) {
    CLRERR();
    st.refusal = TagRefusal::InUse;
    PAUSEMSG_(kInUseMessage);
    return false;
  }
  CHKERR("TAG_/41");
  st.lockDepth = 1;
  clearStale();
  return true;
}

void unlockTagFile() {
  TagState& st = state();
  if (st.lockDepth > 0 && --st.lockDepth == 0) TagFile_.unlock();
}

TagSession::TagSession() {
  OPENTF_(openedHere_);
  owner_ = tags::owner();
  clearStale();
}

TagSession::~TagSession() { CLOSETF_(openedHere_); }

void invalidCall(std::string_view message) {
  PAUSEMSG_(message, Msg.Justify, Msg.PauseBeep, Msg.AlarmFore, Msg.AlarmBack);
  GODOS(1);
}

}  // namespace tags

namespace {

// Stations sharing the tag file make it on first use and may meet one another
// doing so, or meet a station that has it to itself to rebuild its keys: the file
// is made only when missing (one another station made meanwhile is kept), and a
// station waits up to Tag.LockSeconds while another has the file to itself
// instead of failing to open it.
void waitForSharedTagFile() {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(Tag.LockSeconds);
  for (;;) {
    if (!std::filesystem::exists(rt::resolvePath(data::tagFileDef()))) {
      TagFile_.createIfMissing();
      const int code = rt::errorCode();
      TagFile_.close();
      if (code != rt::AccessDenied) return;   // made, or a failure OPEN_ reports
    } else if (!rt::openExclusiveElsewhere(data::tagFileDef())) {
      return;
    }
    if (Clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

void OPENTF_(int32_t& openedHere) {
  openedHere = 0;
  if (Tag.Open) return;
  if (Tag.Mode.empty()) Tag.Mode = sSingleMulti;
  data::setTagFilePath(Tag.FileName);
  if (Tag.Mode == "M") waitForSharedTagFile();
  const std::string globalMode = sSingleMulti;
  const uint8_t globalPolicy = Mem.CreatePolicy;
  sSingleMulti = Tag.Mode;
  Mem.CreatePolicy = Mem.TagCreatePolicy;
  OPEN_(TagFile_, Tag.Open, openedHere, TF_, "TagFile_", 1);
  sSingleMulti = globalMode;
  Mem.CreatePolicy = globalPolicy;
}

void CLOSETF_(int32_t& openedHere) {
  if (!openedHere) return;
  CLOSE_(TagFile_, Tag.Open, openedHere);
  // Closing gave back the lock and ended any batch with it.
  tags::TagState& st = tags::state();
  st.lockDepth = 0;
  st.inBatch = false;
  st.batchOpened = 0;
}

void ENDTAGS_() {
  tags::TagState& st = tags::state();
  if (st.inBatch) TAG_(11);
  st.listing = {};
  if (st.slot.slot() == 0) return;
  const int32_t station = Tag.StationBase + st.slot.slot();
  int32_t openedHere = 0;
  OPENTF_(openedHere);
  // Quietly: when another station keeps the file locked past the wait, the tags
  // stay until the next station to get this slot clears them.
  if (st.lockDepth == 0) TagFile_.lock(Tag.LockSeconds);
  if (rt::errorCode() == rt::FileLocked) {
    CLRERR();
  } else {
    CHKERR("ENDTAGS_/11");
    TF_.clear();
    TF_.USR = station;
    TagFile_.removeMatching(TagFileRecord::PTRKEY, 1);
    CHKERR("ENDTAGS_/12");
    TF_.clear();
    if (st.lockDepth == 0) TagFile_.unlock();
  }
  CLOSETF_(openedHere);
  st.slot.release();
  st.staleToClear = false;
  st.listing = {};
  st.refusal = tags::TagRefusal::None;
}
