// Where a company's record files are kept: local SQLite files under the drive
// root (the default), or tables on a PostgreSQL server (pg_storage.h). The
// choice is a setting of the company, never of the build: the same program
// works on both.
//
// The setting is the file MENU/SERVER.CFG under the drive root, beside
// CONTROL, with lines `name=value` (blank lines and lines starting with '#'
// ignored):
//   url=postgresql://user@host:5432/dbname   the server (libpq's connection URL)
//   schema=acme                              the company's schema (default "zeph")
// A process-wide place (zeph --db URL, the tests) overrides the file for every
// drive root. Files kept in the current directory (FileBase::CurrentDir) stay
// local wherever the company is: they belong to the station, not the company.
#pragma once
#include <memory>
#include <string>

#include "runtime/file_def.h"
#include "runtime/storage.h"

namespace rt {

struct ServerPlace {
  std::string url;       // empty: local files
  std::string schema = "zeph";
  std::string problem;   // the setting could not be read: why (the open fails with it)
  bool onServer() const { return !url.empty() || !problem.empty(); }
};

// The relative path of the setting file under the drive root.
inline constexpr const char* kServerSettingPath = "MENU/SERVER.CFG";

// Overrides the setting for every drive root; an empty url goes back to reading it.
void setServerPlace(const ServerPlace& place);
// The override, else the drive root's setting file, else local files.
ServerPlace serverPlace();
// Reads a setting file's text; the problem names the line when it is malformed.
ServerPlace parseServerSetting(const std::string& text);
// Writes the setting file under `root` (MENU/ made when missing; for `zeph-data
// init --db`), readable by its owner alone; "" or the reason.
std::string writeServerSetting(const std::string& root, const ServerPlace& place);

// Whether the file is stored where its company keeps it (the database file, or
// its table on the server; false when the server cannot be asked).
bool fileStored(const FileDef& def);

// The storage of a file where its company keeps it.
std::unique_ptr<Storage> makeStorage(const FileDef& def);

}  // namespace rt
