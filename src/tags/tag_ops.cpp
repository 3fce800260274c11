// TAG_ and its companions SETTAG_, NEWTAG_, GETTAG_ over the tag file.
#include <functional>
#include <string>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "services/chkerr.h"
#include "services/globals.h"
#include "services/messages.h"
#include "services/native.h"
#include "tags/tag_state.h"

namespace tags {
namespace {

constexpr int kPtrKey = TagFileRecord::PTRKEY;
constexpr int kValKey = TagFileRecord::VALKEY;

// The status line of a clear, opened at the first tag deleted.
class Progress {
 public:
  ~Progress() {
    if (opened_) closeStatusLine();
  }
  void show(const std::string& text) {
    if (!opened_) openStatusLine();
    opened_ = true;
    SETMESSAGE_(rt::center(text, 80));
  }

 private:
  bool opened_ = false;
};

// Reads the tag of (owner, table, pointer) into TF_; a read error other than
// "not found" goes to CHKERR at `location`.
bool findTag(int32_t owner, int16_t table, int32_t pointer, const char* location) {
  TF_.clear();
  TF_.USR = owner;
  TF_.TBL = table;
  TF_.PTR = pointer;
  TagFile_.get(kPtrKey);
  if (rt::errorCode() == rt::RecordNotFound) {
    CLRERR();
    return false;
  }
  CHKERR(location);
  return true;
}

// Puts the key of a new tag back in the buffer (a failed GET may leave it as read).
void newTag(int32_t owner, int16_t table, int32_t pointer, const std::string& value) {
  TF_.clear();
  TF_.USR = owner;
  TF_.TBL = table;
  TF_.PTR = pointer;
  TF_.VAL = value;
}

// The stored form of `value`, or a refusal ("No more tags ...") when it is a
// number beyond the sequence.
bool valueOrRefuse(std::string_view value, std::string& stored) {
  if (storedTagValue(value, stored)) return true;
  state().refusal = TagRefusal::Full;
  PAUSEMSG_(kFullMessage);
  return false;
}

// Deletes the owner's tags of one table; `shown` gets the running count.
void removeTable(int32_t owner, int16_t table, const std::function<void(int64_t)>& shown,
                 const char* location) {
  TF_.clear();
  TF_.USR = owner;
  TF_.TBL = table;
  TagFile_.removeMatching(kPtrKey, 2, shown);
  CHKERR(location);
  TF_.clear();
}

void clearAll(int32_t owner) {
  Progress progress;
  int tables = 0;
  int64_t total = 0;
  for (;;) {
    // A fresh position on the owner's first remaining tag for each table.
    TF_.clear(rt::ClearTo::Lowest);
    TF_.USR = owner;
    TagFile_.setAtValue(kPtrKey);
    TagFile_.next();
    if (rt::errorCode() == rt::RecordNotAvailable) {
      CLRERR();
      break;
    }
    CHKERR("TAG_/197");
    if (TF_.USR != owner) break;
    ++tables;
    const int64_t before = total;
    removeTable(owner, static_cast<int16_t>(TF_.TBL), [&](int64_t n) {
      total = before + n;
      progress.show("Clearing Table " + std::to_string(tables) + ", Tags " + std::to_string(total));
    }, "TAG_/203");
  }
  TF_.clear();
}

// Actions 5, 6, 7: one tag written under the file lock. A refused value is told
// only after the lock is given back, so no other station waits on the message.
std::string tagOne(int16_t action, int16_t table, int32_t pointer, std::string_view value) {
  std::string stored;
  if (action == 5 && !valueOrRefuse(value, stored)) return "";
  const bool valueFits = action != 7 || storedTagValue(value, stored);
  bool refuseValue = false;
  TagSession session;
  if (!lockTagFile()) return "";
  const int32_t owner = session.owner();
  std::string result;
  switch (action) {
    case 5:
      if (findTag(owner, table, pointer, "TAG_/62")) {
        TF_.VAL = stored;
        TagFile_.put();
        CHKERR("TAG_/70");
      } else {
        newTag(owner, table, pointer, stored);
        TagFile_.add();
        CHKERR("TAG_/67");
        result = Tag.Mark;
      }
      break;
    case 6:
      if (findTag(owner, table, pointer, "TAG_/84")) {
        TagFile_.remove();
        CHKERR("TAG_/88");
        result = Tag.Mark;
      }
      TF_.clear();
      break;
    case 7:
      if (findTag(owner, table, pointer, "TAG_/108")) {
        TagFile_.remove();
        CHKERR("TAG_/115");
        TF_.clear();
      } else if (!valueFits) {
        refuseValue = true;
      } else {
        newTag(owner, table, pointer, stored);
        TagFile_.add();
        CHKERR("TAG_/112");
        result = Tag.Mark;
      }
      break;
  }
  unlockTagFile();
  if (refuseValue) valueOrRefuse(value, stored);
  return result;
}

// Actions 8 and 9: the next tag of the listing in TF_.VALKEY order.
std::string listNext(bool first, int16_t table) {
  TagSession session;
  const int32_t owner = session.owner();
  TagState::Listing& l = state().listing;
  const bool goOn = !first && l.started && l.owner == owner && l.table == table;
  if (goOn && l.ended) return "";
  if (goOn) {
    // After the tag last returned: at its value and record number, then past it.
    TF_.clear();
    TF_.USR = owner;
    TF_.TBL = table;
    TF_.VAL = l.value;
    TagFile_.setAtValue(kValKey, l.record);
    TagFile_.next();
    if (rt::errorCode() == 0 && TagFile_.pointer() == l.record) TagFile_.next();
  } else {
    TF_.clear(rt::ClearTo::Lowest);
    TF_.USR = owner;
    TF_.TBL = table;
    TagFile_.setAtValue(kValKey);
    TagFile_.next();
  }
  l = TagState::Listing{true, true, owner, table, {}, 0};
  const int code = rt::errorCode();
  if (code == rt::RecordNotAvailable || code == rt::RecordNotFound) {
    CLRERR();
    return "";
  }
  CHKERR(goOn ? "TAG_/160" : "TAG_/150");
  if (TF_.USR != owner || TF_.TBL != table) return "";
  l.ended = false;
  l.value = std::string(TF_.VAL);
  l.record = TagFile_.pointer();
  return std::to_string(static_cast<int64_t>(TF_.PTR));
}

std::string beginBatch() {
  TagState& st = state();
  if (st.inBatch) return Tag.Mark;
  OPENTF_(st.batchOpened);
  // The station's number (and any clearing it brings) before the unit starts.
  owner();
  if (!lockTagFile()) {
    CLOSETF_(st.batchOpened);
    return "";
  }
  TagFile_.begin();
  CHKERR("TAG_/220");
  TagFile_.cache(kPtrKey, 1);
  TagFile_.cache(kValKey, 1);
  st.inBatch = true;
  return Tag.Mark;
}

void endBatch() {
  TagState& st = state();
  if (!st.inBatch) return;
  TagFile_.commit();
  CHKERR("TAG_/236");
  TagFile_.freeCache();
  st.inBatch = false;
  unlockTagFile();
  int32_t opened = st.batchOpened;
  st.batchOpened = 0;
  CLOSETF_(opened);
}

}  // namespace

TagRefusal lastTagRefusal() { return state().refusal; }

}  // namespace tags

std::string TAG_(int16_t action, int16_t table, int32_t pointer, std::string_view value) {
  using namespace tags;
  state().refusal = TagRefusal::None;
  switch (action) {
    case 1: return "";
    case 2: {
      TagSession session;
      if (!lockTagFile()) return "";
      clearAll(session.owner());
      unlockTagFile();
      return "";
    }
    case 3: NEWTAG_(table); return "";
    case 4: return GETTAG_(table, pointer);
    case 5:
    case 6:
    case 7:
      if (table == 0) return "";
      if (pointer == 0) {
        PAUSEMSG_("Missing POINTER paramter in call to Tag_()");
        return "";
      }
      return tagOne(action, table, pointer, value);
    case 8:
    case 9:
      if (table == 0) return "";
      return listNext(action == 8, table);
    case 10: return beginBatch();
    case 11: endBatch(); return "";
    default: invalidCall("Invalid Call To Tag_()");
  }
}

void SETTAG_(int16_t table, int32_t pointer, std::string_view value) {
  using namespace tags;
  if (table == 0 || pointer == 0) invalidCall("Invalid call to SetTag_()");
  state().refusal = TagRefusal::None;
  std::string stored;
  if (!valueOrRefuse(value, stored)) return;
  TagSession session;
  if (!lockTagFile()) return;
  if (findTag(session.owner(), table, pointer, "SETTAG_/30")) {
    TF_.VAL = stored;
    TagFile_.put();
    CHKERR("SETTAG_/35");
  } else {
    newTag(session.owner(), table, pointer, stored);
    TagFile_.add();
    CHKERR("SETTAG_/33");
  }
  unlockTagFile();
}

void NEWTAG_(int16_t table) {
  using namespace tags;
  if (table == 0) invalidCall("Invalid call to NewTag_()");
  state().refusal = TagRefusal::None;
  TagSession session;
  if (!lockTagFile()) return;
  Progress progress;
  removeTable(session.owner(), table, [&](int64_t n) {
    progress.show("Clearing Tags: " + std::to_string(n));
  }, "NEWTAG_/33");
  unlockTagFile();
}

std::string GETTAG_(int16_t table, int32_t pointer) {
  using namespace tags;
  if (table == 0) return "";
  TagSession session;
  return findTag(session.owner(), table, pointer, "GETTAG_/20") ? Tag.Mark : "";
}
