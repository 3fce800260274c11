/*
 * Walks a file in key order through the file's single record buffer. With a range, the start and
 * end positions are set by loading a bound into that buffer; a saved key is put back the same way.
 * Reading then overwrites the buffer with each record tried, so a caller must save what it needs
 * first.
 */
#include "screens/key_reader.h"

#include "runtime/errors.h"
#include "services/chkerr.h"

namespace screens {

KeyReader::KeyReader(rt::RecordFile& file, int key, std::optional<KeyRange> range, RecordFilter filter)
    : file_(file), key_(key), range_(std::move(range)), filter_(std::move(filter)) {
  const rt::FileDef& def = file.def();
  // A key number the file does not have leaves spans_ empty: keyOf then returns no bytes and
  // putKey changes nothing.
  if (key >= 0 && key < static_cast<int>(def.keys.size()))
    for (int f : def.keys[static_cast<size_t>(key)].fields)
      spans_.emplace_back(def.fields[static_cast<size_t>(f)].offset, def.fields[static_cast<size_t>(f)].size);
}

KeyBytes KeyReader::keyOf(const rt::Record& r) const {
  KeyBytes out;
  for (auto [off, size] : spans_) out.insert(out.end(), r.data() + off, r.data() + off + size);
  return out;
}

void KeyReader::putKey(rt::Record& r, const KeyBytes& k) const {
  size_t at = 0;
  for (auto [off, size] : spans_) {
    // A value too short for the next field ends the copy: 6 bytes for two 4-byte fields restore
    // only the first.
    if (at + static_cast<size_t>(size) > k.size()) return;
    std::copy(k.begin() + static_cast<long>(at), k.begin() + static_cast<long>(at + size), r.data() + off);
    at += static_cast<size_t>(size);
  }
}

void KeyReader::setStart() {
  if (!range_) {
    file_.set(key_);
    return;
  }
  file_.clearBuffer(rt::ClearTo::Lowest);
  range_->setLow(file_.buffer());
  file_.setAtValue(key_);
}

void KeyReader::setEnd() {
  if (!range_) {
    file_.set(key_);
    return;
  }
  file_.clearBuffer(rt::ClearTo::Highest);
  range_->setHigh(file_.buffer());
  file_.setAtValue(key_);
}

void KeyReader::setAtBuffer() { file_.setAtValue(key_); }

void KeyReader::setAt(const KeyBytes& k, int64_t pointer) {
  putKey(file_.buffer(), k);
  file_.setAtValue(key_, pointer);
}

void KeyReader::setAtCurrent() { file_.setAtValue(key_, file_.pointer()); }

bool KeyReader::belongs(const rt::Record& r) const {
  if (range_ && !range_->contains(r)) return false;
  return !filter_ || filter_(r);
}

bool KeyReader::read(bool forward, std::string_view location) {
  for (;;) {
    if (forward)
      file_.next();
    else
      file_.previous();
    if (rt::errorCode() == rt::RecordNotAvailable) {
      rt::clearError();
      return false;
    }
    CHKERR(location);
    ++reads_;
    // The range is tested before the filter: if a record past the bound were merely filtered out,
    // the loop would read on towards the end of the file.
    if (range_ && !range_->contains(file_.buffer())) return false;
    if (!filter_ || filter_(file_.buffer())) return true;
  }
}

bool KeyReader::next(std::string_view location) { return read(true, location); }
bool KeyReader::previous(std::string_view location) { return read(false, location); }

}  // namespace screens
