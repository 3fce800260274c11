/*
 * Gathers writes to record files in memory as steps and hands them over together, so that they are
 * kept all or none. add, put and remove go through stage(), which copies the buffer and takes a
 * hold on an existing record; its failures go to spoil(), whose state commit() tests first.
 * commit() turns the steps into journal or server writes and, only on success, moves the files'
 * current records along. Both commit() and abandon() end in finish(), which empties the unit for
 * the next one.
 */
#include "runtime/unit_of_work.h"

#include <memory>

#include "runtime/errors.h"
#include "runtime/pg_storage.h"

namespace rt {
namespace {

// How long recovery waits for a file another station is writing.
constexpr int kRecoveryBusyMs = 2000;

// The name the journal records: drive-root files relative to the drive root, so
// that every station finds them under its own --root.
std::string journalName(const FileDef& def) {
  return def.base == FileBase::DriveRoot ? def.path : databasePath(def);
}

}  // namespace

void UnitOfWork::spoil(int code) {
  setError(code);
  // The first failure is the one commit() reports: after a 37 and then a 33 the last error is 33,
  // but commit() fails with 37.
  if (!spoiled_) {
    spoiled_ = code;
    spoiledText_ = errorText();
  }
}

void UnitOfWork::stage(RecordFile& file, JournalWrite::Op op) {
  using Op = JournalWrite::Op;
  if (!file.isOpen()) return spoil(FileNotOpen);
  Step s{op, &file, file.opened_, 0, {}};
  if (op != Op::Add) {
    if (file.current_ == 0) return spoil(RecordNotAvailable);
    s.recordNumber = file.current_;
    // A record keeps one step per unit: a later put or remove rewrites the earlier step in place.
    // Put 7, put 9, put 7 leaves two steps, 7 first with the newest bytes. Adds are passed over,
    // since they have no record number yet.
    for (Step& earlier : steps_) {
      if (earlier.op == Op::Add || earlier.file != &file || earlier.recordNumber != s.recordNumber)
        continue;
      if (earlier.op == Op::Delete) return spoil(RecordNotFound);
      earlier.op = op;
      earlier.bytes = op == Op::Put ? file.buf_.bytes() : std::vector<uint8_t>{};
      return clearError();
    }
    // Held for the unit even when the file holds it: the file may hold another
    // record before the commit, which would release this one.
    if (int c = file.store_->holdForUnit(s.recordNumber, holdWaitSeconds())) return spoil(c);
  }
  if (op != Op::Delete) s.bytes = file.buf_.bytes();
  steps_.push_back(std::move(s));
  clearError();
}

void UnitOfWork::add(RecordFile& file) { stage(file, JournalWrite::Op::Add); }
void UnitOfWork::put(RecordFile& file) { stage(file, JournalWrite::Op::Put); }
void UnitOfWork::remove(RecordFile& file) { stage(file, JournalWrite::Op::Delete); }

void UnitOfWork::commit() {
  using Op = JournalWrite::Op;
  if (spoiled_) {
    // Copied out first, because finish() clears both the code and its text.
    const int code = spoiled_;
    const std::string text = "the unit of work was not written, since a step of it failed: " + spoiledText_;
    finish();
    return setError(code, text);
  }
  // Done before anything is written, as the loops below reach into each file's store_. Comparing
  // the open count also catches a file that was closed and opened again since staging.
  for (const Step& s : steps_) {
    if (!s.file->isOpen() || s.file->opened_ != s.opened) {
      finish();
      return setError(FileNotOpen, std::string(standardErrorText(FileNotOpen)) + ": " +
                                       s.file->def().name + " was closed during the unit of work");
    }
  }
  // Owns the records the writes point at; held by unique_ptr, they keep their addresses while the
  // vector grows.
  std::vector<std::unique_ptr<Record>> records;
  std::vector<JournalWrite> writes;
  for (const Step& s : steps_) {
    JournalWrite w;
    w.op = s.op;
    w.def = &s.file->def();
    w.path = databasePath(*w.def);
    w.name = journalName(*w.def);
    w.recordNumber = s.recordNumber;
    if (s.op != Op::Delete) {
      records.push_back(std::make_unique<Record>(*w.def));
      records.back()->assign(s.bytes);
      w.record = records.back().get();
    }
    writes.push_back(std::move(w));
  }
  std::string detail;
  std::string_view reason;
  // Files on a server commit in one transaction of the server; local files
  // through the journal. A unit never mixes the two.
  const bool server = !steps_.empty() && onServer(*steps_.front().file->store_);
  for (const Step& s : steps_) {
    if (onServer(*s.file->store_) != server) {
      finish();
      return setError(StorageError, storageErrorText({}, "a unit of work cannot mix files on a server with local files (" +
                                                             s.file->def().name + ")"));
    }
  }
  int code = 0;
  if (server) {
    std::vector<ServerWrite> serverWrites;
    for (size_t i = 0; i < steps_.size(); ++i) {
      ServerWrite w;
      w.op = steps_[i].op == Op::Add ? ServerWrite::Op::Add
             : steps_[i].op == Op::Put ? ServerWrite::Op::Put : ServerWrite::Op::Delete;
      w.storage = steps_[i].file->store_.get();
      w.recordNumber = writes[i].recordNumber;
      w.record = writes[i].record;
      serverWrites.push_back(w);
    }
    code = commitServerUnit(serverWrites, detail, reason);
    // Copied back index by index, since the loop below takes record numbers from writes on both
    // paths.
    for (size_t i = 0; i < steps_.size(); ++i) writes[i].recordNumber = serverWrites[i].recordNumber;
  } else {
    code = commitThroughJournal(driveRoot(), writes, detail, reason);
  }
  if (code == 0) {
    for (size_t i = 0; i < steps_.size(); ++i) {
      RecordFile& f = *steps_[i].file;
      const int64_t r = writes[i].recordNumber;
      if (steps_[i].op != Op::Delete) {
        f.current_ = r;
      } else {
        // Cleared only while the file still stands on the deleted record. With 7 current, an add
        // that gets number 12 and then a remove of 7 leave 12 current.
        if (f.current_ == r) f.current_ = 0;
        if (f.store_->heldRecord() == r) f.store_->releaseRecord();
      }
      f.store_->refresh();
    }
  }
  finish();
  if (code == 0) return clearError();
  if (code == StorageError) return setError(code, storageErrorText(reason, detail));
  setError(code, std::string(standardErrorText(code)) + ": " + detail);
}

void UnitOfWork::abandon() { finish(); }

void UnitOfWork::finish() {
  // Adds took no hold, and a file closed or reopened since staging no longer matches the step's
  // open count, so both are passed over.
  for (const Step& s : steps_)
    if (s.op != JournalWrite::Op::Add && s.file->isOpen() && s.file->opened_ == s.opened)
      s.file->store_->releaseUnitHold(s.recordNumber);
  steps_.clear();
  spoiled_ = 0;
  spoiledText_.clear();
}

UnitRecovery recoverUnits() {
  return recoverThroughJournal(driveRoot(), openDatabases(), kRecoveryBusyMs);
}

}  // namespace rt
