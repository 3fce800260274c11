/*
 * Wraps the run time's file calls so that their outcome comes back as a message, empty on success.
 * The run time reports through its last error, so each ToolFile method reads that right after the
 * call, before another call can replace it. A ToolFile is built on its own copy of the definition,
 * which its buffer and file object share.
 */
#include "tool_files.h"

#include <cstdio>
#include <filesystem>

#include "data/records_defs.h"
#include "runtime/errors.h"
#include "runtime/storage_place.h"

namespace fs = std::filesystem;

std::string shownPath(const rt::FileDef& def) {
  // Only drive-root files can be on a server; the others are shown as local without asking for the
  // place.
  if (def.base != rt::FileBase::DriveRoot) return "./" + def.path;
  const rt::ServerPlace place = rt::serverPlace();
  if (place.onServer()) return "server table " + place.schema + "." + def.name;
  return def.path;
}

bool dataFileExists(const rt::FileDef& def) { return rt::fileStored(def); }

std::string lastError() {
  return rt::errorText() + " (" + std::to_string(rt::errorCode()) + ")";
}

void complain(const std::string& message) {
  std::fprintf(stderr, "zeph-data: %s\n", message.c_str());
}

ToolFile::ToolFile(const rt::FileDef& def) : def_(def) {
  // Set on the copy before the buffer and file object are built from it, so both see the attribute
  // and the caller's definition stays unchanged.
  def_.creatable = true;
  rec_ = std::make_unique<rt::Record>(def_);
  file_ = std::make_unique<rt::RecordFile>(def_, *rec_);
}

std::string ToolFile::create() {
  std::error_code ec;
  fs::path parent = fs::path(rt::resolvePath(def_)).parent_path();
  // A bare file name has an empty parent and needs no directory. Directories that already exist
  // leave ec clear.
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (ec) return "cannot create " + parent.string() + ": " + ec.message();
  file_->create();
  if (rt::errorCode() != 0) return "cannot create " + shownPath(def_) + ": " + lastError();
  return {};
}

std::string ToolFile::open(rt::OpenMode mode) {
  file_->open(mode);
  switch (rt::errorCode()) {
    case rt::NoError: return {};
    case rt::FileNotFound:
      // The logon file is tested first, so it gets its own hint even when it lies on the drive
      // root, where the init hint would otherwise apply.
      return def_.name + " (" + shownPath(def_) + ") does not exist" +
             (data::isLogonFile(def_)              ? "; zeph-data user add sets it up"
              : def_.base == rt::FileBase::DriveRoot ? "; run zeph-data init first"
                                                     : "");
    case rt::AccessDenied:
      return def_.name + " is in use by another station (" + lastError() + ")";
    case rt::KeysMustBeRebuilt:
      return def_.name + ": its keys differ from the definition; the program rebuilds them "
             "when it opens the file (" + lastError() + ")";
    default: return "cannot open " + def_.name + ": " + lastError();
  }
}
