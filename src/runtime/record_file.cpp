/*
 * Puts a current record, one-shot holds and error reporting on top of a storage object that does
 * the actual reading and writing. An operation typically checks that the file is open, calls the
 * storage and passes the code to finish, which sets or clears the error. Reads and gets fill the
 * shared buffer and set current_, which put, remove and the side columns then act on. A call to
 * hold affects only the next read or get. Files also register in a process-wide list, which
 * pauseReads and openDatabases walk.
 */
#include "runtime/record_file.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "runtime/errors.h"
#include "runtime/storage_place.h"
#include "runtime/unit_of_work.h"

namespace rt {
namespace {

std::string g_driveRoot;
double g_holdWait = kDefaultHoldWaitSeconds;

// How often a hold that found its record moved or gone tries the next candidate.
constexpr int kHoldAttempts = 100;

// Every record file of the process, for pauseReads (the program is single-threaded).
std::vector<RecordFile*>& everyFile() {
  // Local to the function so that it exists before the first constructor registers a file, even a
  // program-wide one in another source file, and outlives those files at exit.
  static std::vector<RecordFile*> files;
  return files;
}

}  // namespace

void setDriveRoot(const std::string& dir) { g_driveRoot = dir; }
const std::string& driveRoot() { return g_driveRoot; }

// With root /data, path a/b gives /data/a/b; a root that already ends in a slash gets no second
// one.
std::string resolvePath(const FileDef& def) {
  if (def.base == FileBase::CurrentDir || g_driveRoot.empty()) return def.path;
  if (g_driveRoot.back() == '/') return g_driveRoot + def.path;
  return g_driveRoot + "/" + def.path;
}

void setHoldWaitSeconds(double seconds) { g_holdWait = seconds; }
double holdWaitSeconds() { return g_holdWait; }

void pauseReads() {
  for (RecordFile* f : everyFile()) f->pauseRead();
}

std::string databasePath(const FileDef& def) {
  const std::string path = resolvePath(def);
  if (def.base != FileBase::CurrentDir) return path;
  std::error_code ec;
  // Made absolute and normalised so that x/../f and f give the same name; if that fails, the plain
  // path is returned.
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

std::vector<std::string> openDatabases() {
  std::vector<std::string> out;
  for (RecordFile* f : everyFile())
    if (f->isOpen()) out.push_back(databasePath(f->def()));
  return out;
}

// Replaces the storage and drops what belonged to the old one: a record number or a pending hold
// must not carry over. serial is shared by all files, so each storage made here gets a different
// opened_, starting at 1.
void RecordFile::newStorage() {
  static uint64_t serial = 0;
  store_ = makeStorage(def());
  opened_ = ++serial;
  current_ = 0;
  holdNext_ = false;
}

// Delegates with an empty source, so the file is registered once, by the other constructor. The
// definition is kept by address and must outlive this object.
RecordFile::RecordFile(const FileDef& def, Record& buffer) : RecordFile(FileDefSource{}, buffer) {
  def_ = &def;
}
RecordFile::RecordFile(FileDefSource source, Record& buffer) : source_(source), buf_(buffer) {
  everyFile().push_back(this);
}
RecordFile::~RecordFile() {
  auto& files = everyFile();
  files.erase(std::find(files.begin(), files.end(), this));
}

void RecordFile::pauseRead() {
  if (isOpen()) store_->refresh();
}

bool RecordFile::isOpen() const { return store_ && store_->isOpen(); }

bool RecordFile::ready() {
  if (isOpen()) return true;
  setError(FileNotOpen);
  return false;
}

// Open and able to use `key` (kRecordOrder or one of the definition's keys).
bool RecordFile::readyFor(int key) {
  if (!ready()) return false;
  if (key == kRecordOrder || (key >= 0 && key < static_cast<int>(def().keys.size()))) return true;
  setError(BadRecord, std::string(standardErrorText(BadRecord)) + ": " + def().name + " has no key " +
                          std::to_string(key));
  return false;
}

// A definition whose layout does not add up is refused before any storage sees it.
bool RecordFile::layoutSound() {
  const std::string problem = def().layoutProblem();
  if (problem.empty()) return true;
  setError(BadRecord, std::string(standardErrorText(BadRecord)) + ": " + problem);
  return false;
}

// Must run while the storage that gave the code still exists, because the detail of a StorageError
// or BadRecord is read from it. Code 0 clears any earlier error, so a success leaves no stale one
// behind.
void RecordFile::finish(int code) {
  if (code == 0) {
    clearError();
  } else if (code == StorageError && store_) {
    setError(code, storageErrorText(store_->errorReason(), store_->errorDetail()));
  } else if (code == BadRecord && store_ && !store_->errorDetail().empty()) {
    setError(code, std::string(standardErrorText(code)) + ": " + store_->errorDetail());
  } else {
    setError(code);
  }
}

void RecordFile::open(OpenMode mode) {
  if (isOpen()) return setError(FileAlreadyOpen);
  if (!layoutSound()) return;
  recoverUnits();
  newStorage();
  finish(store_->open(mode, true));
}

void RecordFile::create() {
  if (!def().creatable) return setError(NoCreateAttribute);
  if (isOpen()) return setError(FileAlreadyOpen);
  if (!layoutSound()) return;
  newStorage();
  finish(store_->create());
}

void RecordFile::createIfMissing() {
  if (!def().creatable) return setError(NoCreateAttribute);
  if (isOpen()) return setError(FileAlreadyOpen);
  if (!layoutSound()) return;
  store_ = makeStorage(def());
  current_ = 0;
  holdNext_ = false;
  finish(store_->createIfMissing());
}

void RecordFile::close() {
  if (store_) store_->close();
  store_.reset();
  current_ = 0;
  holdNext_ = false;
  clearError();
}

// A closed file is opened exclusively first, and a failure there ends the call before anything is
// built. An open file is built in the mode it already has.
void RecordFile::build() {
  if (!isOpen()) {
    if (!layoutSound()) return;
    newStorage();
    if (int c = store_->open(OpenMode::Exclusive, false)) return finish(c);
  }
  finish(store_->build());
}

void RecordFile::set(int key) {
  if (!readyFor(key)) return;
  store_->setPosition(key, PositionKind::Ends, nullptr, 0);
  clearError();
}

void RecordFile::setAtValue(int key) {
  if (!readyFor(key)) return;
  store_->setPosition(key, PositionKind::AtValue, &buf_, 0);
  clearError();
}

void RecordFile::setAtValue(int key, int64_t recordNumber) {
  if (!readyFor(key)) return;
  store_->setPosition(key, PositionKind::AtValueRecord, &buf_, recordNumber);
  clearError();
}

void RecordFile::setAtRecord(int64_t recordNumber) {
  if (!ready()) return;
  store_->setPosition(kRecordOrder, PositionKind::AtValueRecord, nullptr, recordNumber);
  clearError();
}

void RecordFile::readStep(Direction d) {
  if (!ready()) return;
  if (holdNext_) {
    // Cleared before the read, so that the hold is used up even when the read fails.
    holdNext_ = false;
    return readHeld(d, holdWait_);
  }
  int64_t r = 0;
  const int c = store_->read(d, buf_, r);
  if (c == 0) current_ = r;
  finish(c);
}

// A held read: find the record the read would give, hold it (waiting), then read
// it afresh, since its holder may have changed it while we waited. When it moved
// or vanished meanwhile, the next candidate is tried. A failed hold reads nothing.
void RecordFile::readHeld(Direction d, double wait) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers all attempts: with a wait of 5 seconds, a second attempt starting after 3
  // may wait only 2 more. Once the time is up, holds are still tried, with a wait of 0.
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(wait > 0 ? wait : 0));
  for (int attempt = 0; attempt < kHoldAttempts; ++attempt) {
    int64_t r = 0;
    if (int c = store_->peek(d, r)) return finish(c);
    if (r == 0) {
      int64_t none = 0;
      return finish(store_->read(d, buf_, none));  // 33, and the position past the end
    }
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (store_->holdRecord(r, left > 0 ? left : 0) != 0) return finish(RecordHeld);
    store_->refresh();
    // The first peek may predate the holder's last change, so the question is asked again now that
    // the record is held; only the same answer is read.
    int64_t again = 0;
    if (int c = store_->peek(d, again)) {
      store_->releaseRecord();
      return finish(c);
    }
    if (again == r) {
      const int c = store_->read(d, buf_, r);
      // current_ moves only on success. On failure the hold is given back, so that no record stays
      // held which the caller never received.
      if (c == 0) current_ = r;
      else store_->releaseRecord();
      return finish(c);
    }
    store_->releaseRecord();
  }
  finish(RecordHeld);
}

void RecordFile::next() { readStep(Direction::Forward); }
void RecordFile::previous() { readStep(Direction::Backward); }

void RecordFile::skip(int64_t n) {
  if (!ready()) return;
  finish(store_->skip(n));
}

// True also when the file is not open or peek fails, so that a loop testing eof ends; the error
// tells these cases from a real end. Peeking neither fills the buffer nor changes current_.
bool RecordFile::eof() {
  if (!ready()) return true;
  int64_t r = 0;
  if (int c = store_->peek(Direction::Forward, r)) {
    finish(c);
    return true;
  }
  return r == 0;
}

bool RecordFile::bof() {
  if (!ready()) return true;
  int64_t r = 0;
  if (int c = store_->peek(Direction::Backward, r)) {
    finish(c);
    return true;
  }
  return r == 0;
}

void RecordFile::get(int key) {
  const bool holding = holdNext_;
  // Taken off before any check, so that a refused get does not leave the hold waiting for some
  // later read.
  holdNext_ = false;
  if (!readyFor(key)) return;
  if (key == kRecordOrder) return setError(RecordNotFound);
  if (!holding) {
    int64_t r = 0;
    const int c = store_->getByKey(key, buf_, r);
    if (c == 0) current_ = r;
    return finish(c);
  }
  // Find it without touching the buffer, hold it, then read it afresh.
  Record probe(def());
  // The copy carries the search values; if the hold then fails, buf_ still has what the caller put
  // in it.
  probe.assign(buf_.bytes());
  int64_t r = 0;
  if (int c = store_->getByKey(key, probe, r)) return finish(c);
  if (store_->holdRecord(r, holdWait_) != 0) return finish(RecordHeld);
  store_->refresh();
  const int c = store_->getByRecord(r, buf_);
  if (c == 0) current_ = r;
  else store_->releaseRecord();
  finish(c);
}

// Number 0 reads nothing and leaves the buffer alone, but forgets the current record, so that a
// following put or remove gives RecordNotAvailable. A negative number is refused and keeps the
// current record.
void RecordFile::get(int64_t recordNumber) {
  if (!ready()) return;
  const bool holding = holdNext_;
  holdNext_ = false;
  if (recordNumber == 0) {
    current_ = 0;
    return clearError();
  }
  if (recordNumber < 0) return setError(RecordNotFound);
  if (holding) {
    if (store_->holdRecord(recordNumber, holdWait_) != 0) return finish(RecordHeld);
    store_->refresh();
  }
  const int c = store_->getByRecord(recordNumber, buf_);
  if (c == 0) current_ = recordNumber;
  else if (holding) store_->releaseRecord();
  finish(c);
}

void RecordFile::add() {
  if (!ready()) return;
  int64_t r = 0;
  const int c = store_->add(buf_, r);
  if (c == 0) current_ = r;
  finish(c);
}

void RecordFile::put() {
  if (!ready()) return;
  if (current_ == 0) return setError(RecordNotAvailable);
  finish(store_->put(current_, buf_));
}

void RecordFile::remove() {
  if (!ready()) return;
  if (current_ == 0) return setError(RecordNotAvailable);
  const int c = store_->remove(current_);
  // Zeroed so that a second remove, or a put, cannot address the record just deleted. After a
  // failure the record stays current.
  if (c == 0) current_ = 0;
  finish(c);
}

bool RecordFile::readyForSide(int column) {
  if (!ready()) return false;
  if (column < 0 || column >= static_cast<int>(def().sideColumns.size())) {
    setError(BadRecord, std::string(standardErrorText(BadRecord)) + ": " + def().name +
                            " has no side column " + std::to_string(column));
    return false;
  }
  if (current_ == 0) {
    setError(RecordNotAvailable);
    return false;
  }
  return true;
}

void RecordFile::getSide(int column, std::string& value) {
  // Emptied before the checks, so that a refused call does not leave the caller with an earlier
  // record's value.
  value.clear();
  if (!readyForSide(column)) return;
  finish(store_->getSide(current_, column, value));
}

void RecordFile::putSide(int column, std::string_view value) {
  if (!readyForSide(column)) return;
  finish(store_->putSide(current_, column, value));
}

int64_t RecordFile::removeMatching(int key, int fields, const std::function<void(int64_t)>& progress) {
  if (!readyFor(key)) return 0;
  if (key == kRecordOrder) {
    setError(BadRecord, std::string(standardErrorText(BadRecord)) + ": a range delete needs a key");
    return 0;
  }
  int64_t removed = 0;
  const int c = store_->removeMatching(key, fields, buf_, removed, progress);
  // The current record may be among those removed, so it is forgotten and the position starts
  // over, on failure as well. The count is returned even then, so the caller can see what was
  // removed before the error.
  current_ = 0;
  store_->setPosition(key, PositionKind::Ends, nullptr, 0);
  finish(c);
  return removed;
}

void RecordFile::lock(double seconds) {
  if (!ready()) return;
  finish(store_->lockFile(seconds));
}

void RecordFile::unlock() {
  if (!ready()) return;
  store_->unlockFile();
  clearError();
}

bool RecordFile::locked() const { return isOpen() && store_->fileLocked(); }

void RecordFile::begin() {
  if (!ready()) return;
  finish(store_->begin());
}
void RecordFile::commit() {
  if (!ready()) return;
  finish(store_->commit());
}
void RecordFile::rollback() {
  if (!ready()) return;
  finish(store_->rollback());
}

void RecordFile::setKeysAside() {
  if (!ready()) return;
  finish(store_->setKeysAside());
}

void RecordFile::restoreKeys(Repeat* broken) {
  if (!ready()) return;
  Repeat r;
  finish(store_->restoreKeys(r.key, r.record));
  if (broken) *broken = r;
}

RecordFile::Repeat RecordFile::firstRepeat(int key, const std::vector<int>& alsoEqual, int64_t from) {
  Repeat r;
  if (!readyFor(key) || key == kRecordOrder) return r;
  // With 5 fields the accepted indexes are 0 to 4, less any Group. A refusal returns before r.key
  // is set.
  for (int f : alsoEqual)
    if (f < 0 || f >= static_cast<int>(def().fields.size()) || def().fields[f].type == FieldType::Group) {
      setError(BadRecord, std::string(standardErrorText(BadRecord)) + ": " + def().name +
                              " has no stored field " + std::to_string(f));
      return r;
    }
  r.key = key;
  finish(store_->firstRepeat(key, alsoEqual, from, r.record, r.earlier));
  return r;
}

// Holds nothing yet: it only arms the next read or get. The wait is fixed here, so hold(-1) takes
// the default in force at this call and a later setHoldWaitSeconds does not alter it; hold(0) does
// not wait.
void RecordFile::hold(double seconds) {
  if (!ready()) return;
  holdNext_ = true;
  holdWait_ = seconds < 0 ? holdWaitSeconds() : seconds;
  clearError();
}

void RecordFile::release() {
  if (!ready()) return;
  store_->releaseRecord();
  clearError();
}

int64_t RecordFile::held() const { return isOpen() ? store_->heldRecord() : 0; }

int64_t RecordFile::pointer() const { return current_; }

// A 0 can also mean that the file is not open, so an empty file is told apart by the error. A
// successful count leaves an earlier error in place.
int64_t RecordFile::records() {
  if (!ready()) return 0;
  int64_t n = 0;
  if (int c = store_->count(n)) finish(c);
  return n;
}

// Record order gives false without setting an error, while a closed file or an unknown key gives
// false with one.
bool RecordFile::duplicate(int key) {
  if (!readyFor(key) || key == kRecordOrder) return false;
  bool found = false;
  if (int c = store_->duplicate(key, buf_, current_, found)) finish(c);
  return found;
}

// A quarter of a key, a number of pages: both only enlarge the page cache, which
// fills as records are read; nothing is read ahead, so opening stays as fast.
void RecordFile::cache(int /*key*/, double fraction) {
  if (!isOpen()) return;
  // The size does not grow with the fraction: 0.1 and 1.0 both ask for 16384, and 0 or less asks
  // for 0.
  store_->cacheHint(fraction > 0 ? 16384 : 0);
}

void RecordFile::bufferHint(int pages) {
  if (!isOpen()) return;
  store_->cacheHint(pages > 0 ? pages * 4 : 0);
}

void RecordFile::freeCache() {
  if (!isOpen()) return;
  store_->cacheHint(0);
}

}  // namespace rt
