/*
 * Chooses, for each record file, between a local SQLite file and a PostgreSQL table. fileStored()
 * and makeStorage() ask serverPlace() afresh on each call, and only for drive-root files; it gives
 * the process-wide override or else parses the setting file. A malformed setting comes back as a
 * place with a problem, which still counts as on the server, so a typo cannot quietly send records
 * to local files.
 */
#include "runtime/storage_place.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/pg_storage.h"
#include "runtime/record_file.h"
#include "runtime/sqlite_storage.h"

namespace rt {
namespace {

ServerPlace& overridePlace() {
  static ServerPlace place;
  return place;
}

// PostgreSQL cuts identifiers at 63 bytes by default, so two longer names could end up as one
// schema.
bool validSchema(const std::string& s) {
  if (s.empty() || s.size() > 63) return false;
  // The cast is needed because isalnum() is undefined for negative values, which bytes above 127
  // are where char is signed.
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

}  // namespace

void setServerPlace(const ServerPlace& place) { overridePlace() = place; }

ServerPlace parseServerSetting(const std::string& text) {
  ServerPlace p;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Only the first '=' splits the line, so a url with more of them in its query part stays
    // whole.
    const size_t eq = line.find('=');
    const std::string name = eq == std::string::npos ? line : line.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
    if (name == "url" && (value.rfind("postgresql://", 0) == 0 || value.rfind("postgres://", 0) == 0)) {
      p.url = value;
    } else if (name == "schema" && validSchema(value)) {
      p.schema = value;
    } else {
      // Reading stops at the first bad line; n has counted blank and comment lines too, so it
      // matches an editor's numbering.
      p.problem = std::string(kServerSettingPath) + " line " + std::to_string(n) +
                  ": expected url=postgresql://... or schema=NAME (letters, digits, _)";
      return p;
    }
  }
  // A file that opens but names no server is a problem, not a choice of local files.
  if (p.url.empty()) p.problem = std::string(kServerSettingPath) + ": no url= line";
  return p;
}

ServerPlace serverPlace() {
  const ServerPlace& o = overridePlace();
  if (!o.url.empty()) return o;
  std::string root = driveRoot();
  const std::string path = (root.empty() ? std::string() : root + "/") + kServerSettingPath;
  std::ifstream in(path);
  if (!in) return ServerPlace{};   // no setting: local files
  std::stringstream text;
  text << in.rdbuf();
  return parseServerSetting(text.str());
}

std::string writeServerSetting(const std::string& root, const ServerPlace& place) {
  const std::string path = (root.empty() ? std::string() : root + "/") + kServerSettingPath;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // Owner only: the URL may name the server's user (passwords belong in the
  // user's ~/.pgpass, not here).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return path + ": " + std::strerror(errno);
  ::close(fd);
  std::ofstream out(path, std::ios::trunc);
  if (!out) return path + ": " + std::strerror(errno);
  out << "# The company's record files are on this PostgreSQL server.\n"
      << "url=" << place.url << "\nschema=" << place.schema << "\n";
  // Closing flushes the buffer, so a full disk shows in the stream's state before it is tested.
  out.close();
  return out ? "" : path + ": write failed";
}

bool fileStored(const FileDef& def) {
  if (def.base == FileBase::DriveRoot) {
    ServerPlace place = serverPlace();
    if (place.onServer()) {
      std::string error;
      return pgTableExists(def, place, error);
    }
  }
  std::error_code ec;
  return std::filesystem::exists(resolvePath(def), ec);
}

std::unique_ptr<Storage> makeStorage(const FileDef& def) {
  if (def.base == FileBase::DriveRoot) {
    ServerPlace place = serverPlace();
    if (place.onServer()) return makePgStorage(def, place);
  }
  return makeSqliteStorage(def, resolvePath(def));
}

}  // namespace rt
