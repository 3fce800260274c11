// Reading one data file in the order of one key, limited to the records a list
// shows: an optional range (the key values from a low to a high bound: reading
// stops at the first record past it) and an optional filter (records that do not
// belong to the list are passed over). The table engine reads through this, so a
// list over "the products of one vendor" or "the payments of one invoice" is a
// range plus, where the key cannot express it, a filter.
//
// Guarantees:
//  - next()/previous() read into the file's record buffer and return true only
//    for a record inside the range that passes the filter. False means "no more
//    in this direction": the end or start of the file (error 33, which is
//    cleared) or the first record past the range (which is left in the buffer).
//    Any other error is handed to CHKERR with the location given, so the
//    program never continues on a failed read.
//  - setAt(...) positions so that the following next() returns the first record
//    at or after the position and previous() the last one at or before it; the
//    positions of the whole list are the range's bounds, not the file's.
//  - Key values are saved and put back as the raw bytes of the key's fields, so
//    any key (several fields, numbers, dates) re-positions exactly.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/record_file.h"

namespace screens {

// The records of a key between two bounds. Each bound sets the key fields of a
// buffer that was cleared to lowest (low) or highest (high) values; `contains`
// says whether a record read lies inside. All three are needed.
struct KeyRange {
  std::function<void(rt::Record&)> setLow{};
  std::function<void(rt::Record&)> setHigh{};
  std::function<bool(const rt::Record&)> contains{};
};

using RecordFilter = std::function<bool(const rt::Record&)>;

using KeyBytes = std::vector<uint8_t>;

class KeyReader {
 public:
  KeyReader(rt::RecordFile& file, int key, std::optional<KeyRange> range = std::nullopt,
            RecordFilter filter = nullptr);

  rt::RecordFile& file() { return file_; }
  int key() const { return key_; }
  bool hasRange() const { return range_.has_value(); }

  // The key value of the buffer, and putting one back into it.
  KeyBytes keyOf(const rt::Record& r) const;
  void putKey(rt::Record& r, const KeyBytes& k) const;

  // Positions.
  void setStart();                                 // before the first record of the list
  void setEnd();                                   // after the last
  void setAtBuffer();                              // at the buffer's key value
  void setAt(const KeyBytes& k, int64_t pointer);  // at (key value, record number)
  void setAtCurrent();                             // at the record in the buffer (its value and number)

  // Reads (see above). `location` is given to CHKERR on an unexpected error.
  bool next(std::string_view location);
  bool previous(std::string_view location);

  // The record is one the list shows.
  bool belongs(const rt::Record& r) const;

  // Number of records read from the file since construction (for measurement);
  // reads made directly on the file by the reader's user are counted through
  // countRead().
  int64_t reads() const { return reads_; }
  void countRead(int64_t n = 1) { reads_ += n; }

 private:
  bool read(bool forward, std::string_view location);
  rt::RecordFile& file_;
  int key_;
  std::optional<KeyRange> range_;
  RecordFilter filter_;
  std::vector<std::pair<int, int>> spans_;  // offset and size of each key field
  int64_t reads_ = 0;
};

}  // namespace screens
