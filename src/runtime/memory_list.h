// Memory lists: ordered lists of entries kept in memory, addressed by position
// (1 = first), as the table's page, the form's record history and the viewer use
// them. Every operation sets the last error (errors.h): 0 on success, 30 "ENTRY
// NOT FOUND" when the position or the current entry does not exist.
//
// The current entry is the one last read by get() or stored by add(); put() and
// remove() without a position act on it. After remove() there is no current
// entry; free() empties the list.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/errors.h"

namespace rt {

template <class Entry>
class MemoryList {
 public:
  // ADD at the end.
  void add(Entry e) {
    entries_.push_back(std::move(e));
    current_ = count();
    clearError();
  }
  // ADD at `position` (1 .. count()+1; a larger one adds at the end): the entries
  // from there on move down one.
  void add(Entry e, int64_t position) {
    if (position < 1) return setError(EntryNotFound);
    if (position > count()) return add(std::move(e));
    entries_.insert(entries_.begin() + (position - 1), std::move(e));
    current_ = position;
    clearError();
  }
  // GET(n): copies entry `position` into `out`; out is unchanged when it does not exist.
  bool get(int64_t position, Entry& out) {
    if (!exists(position)) return setError(EntryNotFound), false;
    out = entries_[static_cast<size_t>(position - 1)];
    current_ = position;
    clearError();
    return true;
  }
  // The entry itself, for reading without a copy; nullptr (and 30) when missing.
  const Entry* at(int64_t position) {
    if (!exists(position)) return setError(EntryNotFound), nullptr;
    clearError();
    return &entries_[static_cast<size_t>(position - 1)];
  }
  // PUT: rewrites the current entry, or the one at `position`.
  void put(Entry e) { put(std::move(e), current_); }
  void put(Entry e, int64_t position) {
    if (!exists(position)) return setError(EntryNotFound);
    entries_[static_cast<size_t>(position - 1)] = std::move(e);
    current_ = position;
    clearError();
  }
  // DELETE: removes the current entry, or the one at `position`.
  void remove() { remove(current_); }
  void remove(int64_t position) {
    if (!exists(position)) return setError(EntryNotFound);
    entries_.erase(entries_.begin() + (position - 1));
    current_ = 0;
    clearError();
  }
  // FREE: empties the list.
  void free() {
    entries_.clear();
    current_ = 0;
    clearError();
  }
  int64_t count() const { return static_cast<int64_t>(entries_.size()); }   // RECORDS
  int64_t current() const { return current_; }                              // POINTER, 0 when none

 private:
  bool exists(int64_t position) const { return position >= 1 && position <= count(); }
  std::vector<Entry> entries_;
  int64_t current_ = 0;
};

}  // namespace rt
