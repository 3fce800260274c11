/*
 * Hands out temporary file names by creating the files, and keeps a set of those this process
 * made. RANDOMFILE_ adds a name once its file exists, and releaseRandomFile() deletes only files
 * found in that set. The set lives in memory, so names are forgotten when the program ends.
 */
#include "printing/random_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <set>

#include "runtime/errors.h"

namespace {

std::set<std::string, std::less<>>& reserved() {
  static std::set<std::string, std::less<>> names;
  return names;
}

std::function<int()>& drawOverride() {
  static std::function<int()> draw;
  return draw;
}

int drawNumber() {
  if (drawOverride()) return drawOverride()();
  static std::mt19937 draw{std::random_device{}()};
  return std::uniform_int_distribution<int>(10000, 99999)(draw);
}

// Lookups trim blanks at both ends, so a name padded with blanks still matches its entry.
std::string clip(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

std::string RANDOMFILE_() {
  for (int attempt = 0; attempt < kRandomFileTries; ++attempt) {
    std::string name = "$TR" + std::to_string(drawNumber()) + ".TMP";
    // O_CREAT with O_EXCL makes the test for an existing file and its creation one step; a
    // separate check would let two stations pass it together.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      reserved().insert(name);
      rt::clearError();
      return name;
    }
    // Only a taken name is worth another draw; a missing permission or a full disk would fail
    // again.
    if (errno != EEXIST) {
      rt::setError(rt::StorageError,
                   rt::storageErrorText(rt::systemErrorReason(errno),
                                        "cannot create a screen report file " + name + ": " + std::strerror(errno)));
      return {};
    }
  }
  rt::setError(rt::FileExists, "FILE EXISTS: no free screen report name after " +
                                   std::to_string(kRandomFileTries) + " tries");
  return {};
}

bool isRandomFileReserved(std::string_view name) { return reserved().count(clip(name)) > 0; }

bool releaseRandomFile(std::string_view name) {
  auto it = reserved().find(clip(name));
  if (it == reserved().end()) return false;
  // The file goes before the entry, because the path is read from the entry. The entry is dropped
  // even when unlink fails.
  bool removed = ::unlink(it->c_str()) == 0;
  reserved().erase(it);
  return removed;
}

void setRandomFileDraw(std::function<int()> draw) { drawOverride() = std::move(draw); }
