/*
 * Walks the table of file definitions, creates the data files missing under the drive root and
 * seeds record 1 of CONTROL and ADS. initTree decides for each file whether it is kept, opened or
 * created, and hands those two to writeFirstRecord while they are still open. The first failure
 * ends the walk, and files created before it stay.
 */
#include "company_tree.h"

#include "data/records_defs.h"
#include "field_text.h"
#include "runtime/errors.h"
#include "tool_files.h"

bool checkHeading(const std::string& heading, std::string& error) {
  // Only the record buffer is used here, with no open or create, so a heading can be refused
  // before anything on disk changes.
  ToolFile control(data::controlDef());
  std::string why = fieldtext::parse(control.rec(), 0, heading);
  if (!why.empty()) error = "--heading " + why;
  return why.empty();
}

namespace {

// Record 1 of CONTROL holds the heading; of ADS, the statement lines.
bool writeFirstRecord(ToolFile& f, bool created, bool rewrite, const std::string& heading,
                      TreeReport& report, std::string& error) {
  bool isControl = f.def().name == "CONTROL";
  if (!created && !(isControl && rewrite)) return true;
  rt::RecordFile& file = f.file();
  // A failed get means record 1 is absent and selects add below; a record that is found keeps its
  // other fields when the heading is put back.
  file.get(int64_t{1});
  bool exists = rt::errorCode() == 0;
  if (!exists) f.rec().clear();
  if (isControl) fieldtext::parse(f.rec(), 0, heading);
  if (exists) file.put();
  else file.add();
  if (rt::errorCode() != 0) {
    error = "cannot write record 1 of " + f.def().name + ": " + lastError();
    return false;
  }
  if (isControl)
    report.lines.push_back("  heading \"" + heading + "\" in CONTROL record 1");
  else
    report.lines.push_back("  five blank statement lines in ADS record 1");
  return true;
}

}  // namespace

bool initTree(const std::string& heading, bool setHeading, TreeReport& report,
              std::string& error) {
  for (const rt::FileDef* def : data::allFileDefs()) {
    if (def->base != rt::FileBase::DriveRoot || data::isLogonFile(*def)) continue;
    ToolFile f(*def);
    bool created = false;
    if (dataFileExists(*def)) {
      bool needsWrite = setHeading && def->name == "CONTROL";
      if (needsWrite) {
        error = f.open(rt::OpenMode::Exclusive);
        if (!error.empty()) return false;
      }
      report.lines.push_back("Kept    " + shownPath(*def) + " (" + def->name + ")");
      if (!needsWrite) continue;
    } else {
      error = f.create();
      if (!error.empty()) return false;
      created = true;
      report.lines.push_back("Created " + shownPath(*def) + " (" + def->name + ")");
    }
    if (def->name == "CONTROL" || def->name == "ADS")
      if (!writeFirstRecord(f, created, setHeading, heading, report, error)) return false;
    f.file().close();
  }
  return true;
}
