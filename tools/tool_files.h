// How the data tool reaches the data files: where each one is, whether it exists,
// creating it (the tool installs the package's files, so it also creates INFO and
// CONTROL, which the program itself may not), opening it with its own buffer, and
// the wording of messages.
#pragma once
#include <memory>
#include <string>

#include "runtime/file_def.h"
#include "runtime/record.h"
#include "runtime/record_file.h"

// "MENU/DATA/VENDORS.DAT" for drive-root files, "./TagFile_.DAT" for the others.
std::string shownPath(const rt::FileDef& def);
bool dataFileExists(const rt::FileDef& def);

// The last error as "TEXT (code)".
std::string lastError();

// Prints "zeph-data: " and the message to stderr.
void complain(const std::string& message);

// A file of the tool's own: its definition (with the create attribute, whatever the
// program's is), its buffer and the file object.
class ToolFile {
 public:
  explicit ToolFile(const rt::FileDef& def);
  const rt::FileDef& def() const { return def_; }
  rt::Record& rec() { return *rec_; }
  rt::RecordFile& file() { return *file_; }

  // Creates the file empty (and the directories above it) and leaves it open
  // exclusively. Empty on success, else the message.
  std::string create();
  // Opens it; empty on success, else the message (missing, in use, keys differ).
  std::string open(rt::OpenMode mode);

 private:
  rt::FileDef def_;
  std::unique_ptr<rt::Record> rec_;
  std::unique_ptr<rt::RecordFile> file_;
};
