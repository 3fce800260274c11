// zeph-data copy TARGET: the company's data files (those under the drive root)
// copied to another drive root, all or nothing, keeping every record number and
// side column. The target is on a server with --db URL [--schema NAME] (the
// setting is written to TARGET/MENU/SERVER.CFG once the records are there), or
// when that setting names one already; the server's tables of the company must
// hold no records, and the whole copy is one transaction there. Otherwise TARGET is made with local files: it
// must not exist yet (or be empty), and the copy is built beside it and renamed
// to it at the end. The source files are opened exclusively, so no station may
// be working on the company meanwhile.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "commands.h"
#include "data/records_defs.h"
#include "runtime/errors.h"
#include "runtime/pg_storage.h"
#include "runtime/record_file.h"
#include "runtime/sqlite_values.h"
#include "runtime/storage_place.h"
#include "tool_files.h"

namespace fs = std::filesystem;

namespace {

// Reads one source file in record order, with its side columns.
struct Reader {
  ToolFile* file = nullptr;
  bool started = false;
  std::string error;
  bool next(int64_t& recno, std::vector<std::string>& side) {
    rt::RecordFile& f = file->file();
    if (!started) {
      f.set(rt::kRecordOrder);
      started = true;
    }
    f.next();
    if (rt::errorCode() == rt::RecordNotAvailable) return false;
    if (rt::errorCode() != 0) {
      error = "cannot read " + file->def().name + ": " + lastError();
      return false;
    }
    recno = f.pointer();
    side.resize(file->def().sideColumns.size());
    for (size_t i = 0; i < side.size(); ++i) {
      f.getSide(static_cast<int>(i), side[i]);
      if (rt::errorCode() != 0) {
        error = "cannot read " + file->def().name + ": " + lastError();
        return false;
      }
    }
    return true;
  }
};

// One target file with local storage: made empty as the program makes it, then
// filled in one transaction with the records under their own numbers.
std::string copyToLocalFile(ToolFile& source, int64_t& rows) {
  const rt::FileDef& def = source.def();
  ToolFile target(def);
  if (std::string e = target.create(); !e.empty()) return e;
  target.file().close();
  sqlite3* db = nullptr;
  const std::string path = rt::resolvePath(def);
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::string e = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return path + ": " + e;
  }
  std::string cols = "\"RECNO\"", params = "?";
  for (const rt::FieldDef& f : def.fields)
    if (f.type != rt::FieldType::Group) cols += "," + rt::sqlite::name(f.name), params += ",?";
  for (const rt::SideColumnDef& c : def.sideColumns) cols += "," + rt::sqlite::name(c.name), params += ",?";
  sqlite3_stmt* st = nullptr;
  std::string error;
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, ("INSERT INTO " + rt::sqlite::name(def.name) + " (" + cols + ") VALUES (" + params + ")").c_str(),
                         -1, &st, nullptr) != SQLITE_OK)
    error = sqlite3_errmsg(db);
  Reader reader;
  reader.file = &source;
  int64_t recno = 0;
  std::vector<std::string> side;
  while (error.empty() && reader.next(recno, side)) {
    sqlite3_reset(st);
    int at = 1;
    sqlite3_bind_int64(st, at++, recno);
    const rt::sqlite::Row values = rt::sqlite::recordRow(def, source.rec());   // bound as they are, until the step
    for (const auto& [name, value] : values) rt::sqlite::bind(st, at++, value);
    for (size_t i = 0; i < side.size(); ++i) {
      if (def.sideColumns[i].integer) sqlite3_bind_int64(st, at++, std::strtoll(side[i].c_str(), nullptr, 10));
      else sqlite3_bind_text(st, at++, side[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    if (sqlite3_step(st) != SQLITE_DONE) error = def.name + " record " + std::to_string(recno) + ": " + sqlite3_errmsg(db);
    ++rows;
  }
  if (error.empty()) error = reader.error;
  sqlite3_finalize(st);
  if (error.empty() && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) error = sqlite3_errmsg(db);
  sqlite3_close(db);
  return error;
}

std::string readSetting(const fs::path& root, rt::ServerPlace& place, bool& found) {
  std::ifstream in(root / rt::kServerSettingPath);
  found = static_cast<bool>(in);
  if (!found) return {};
  std::stringstream text;
  text << in.rdbuf();
  place = rt::parseServerSetting(text.str());
  return place.problem;
}

}  // namespace

int cmdCopy(const CommandLine& cl) {
  const fs::path target = cl.args[0];
  const std::string sourceRoot = rt::driveRoot();
  rt::ServerPlace targetPlace;
  bool toServer = false, writeSetting = false;
  if (auto url = cl.option("db")) {
    targetPlace = rt::parseServerSetting("url=" + *url + "\nschema=" + cl.option("schema").value_or("zeph") + "\n");
    if (!targetPlace.problem.empty()) {
      complain("--db takes a postgresql:// URL and --schema a name of letters, digits and _");
      return kExitUsage;
    }
    toServer = writeSetting = true;
  } else if (cl.option("schema")) {
    complain("--schema goes with --db");
    return kExitUsage;
  } else if (std::string e = readSetting(target, targetPlace, toServer); !e.empty()) {
    complain(e);
    return kExitFailed;
  }
  std::error_code ec;
  if (!toServer && fs::exists(target, ec) && !fs::is_empty(target, ec)) {
    complain(target.string() + " holds files already: a copy to local files makes a new directory "
             "(for a server, zeph-data init --db URL --root " + target.string() + " first)");
    return kExitFailed;
  }
  const rt::ServerPlace sourcePlace = rt::serverPlace();
  if (toServer && sourcePlace.onServer() && sourcePlace.url == targetPlace.url &&
      sourcePlace.schema == targetPlace.schema) {
    complain("the source and the target are the same server schema");
    return kExitFailed;
  }
  // Every file of the company that exists, opened exclusively.
  std::vector<std::unique_ptr<ToolFile>> sources;
  for (const rt::FileDef* def : data::allFileDefs()) {
    if (def->base != rt::FileBase::DriveRoot || !dataFileExists(*def)) continue;
    auto f = std::make_unique<ToolFile>(*def);
    if (std::string e = f->open(rt::OpenMode::Exclusive); !e.empty()) {
      complain(e + "; nothing was copied");
      return kExitFailed;
    }
    sources.push_back(std::move(f));
  }
  int64_t rows = 0;
  std::string error;
  if (toServer) {
    std::vector<Reader> readers(sources.size());
    std::vector<rt::PgLoadFile> files;
    for (size_t i = 0; i < sources.size(); ++i) {
      readers[i].file = sources[i].get();
      rt::PgLoadFile lf;
      lf.def = &sources[i]->def();
      Reader* r = &readers[i];
      lf.next = [r](rt::PgLoadRow& row) {
        row.record = &r->file->rec();
        return r->next(row.recordNumber, row.side);
      };
      lf.error = [r] { return r->error; };
      files.push_back(std::move(lf));
    }
    error = rt::pgLoadCompany(targetPlace, files, rows);
    if (error.empty() && writeSetting) {
      fs::create_directories(target / "MENU", ec);
      error = rt::writeServerSetting(target.string(), targetPlace);
      if (!error.empty()) error = "the records are on the server, but " + error;
    }
  } else {
    const fs::path building = target.string() + ".copying-" + std::to_string(::getpid());
    fs::remove_all(building, ec);
    rt::setDriveRoot(building.string());
    for (auto& f : sources)
      if (error.empty()) error = copyToLocalFile(*f, rows);
    rt::setDriveRoot(sourceRoot);
    if (error.empty()) {
      fs::remove(target, ec);   // an empty directory gives way to the copy
      fs::rename(building, target, ec);
      if (ec) error = "cannot rename " + building.string() + " to " + target.string() + ": " + ec.message();
    }
    if (!error.empty()) fs::remove_all(building, ec);
  }
  if (!error.empty()) {
    complain(error + "; nothing was copied");
    return kExitFailed;
  }
  std::printf("Copied %zu files, %lld records, to %s%s\n", sources.size(), static_cast<long long>(rows),
              target.string().c_str(),
              toServer ? (" (server schema " + targetPlace.schema + ")").c_str() : "");
  return kExitOk;
}
