#include "viewer/fix_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace viewer {
namespace {

constexpr size_t kBlock = 1 << 20;
constexpr int kNameTries = 100;

// A nonzero high bit in each byte of w that is zero.
inline uint64_t zeroBytes(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  return (w - kOnes) & ~w & kHigh;
}

// The directory part of a path ("." for a bare name) and its last part.
std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
std::string baseOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names, through symbolic links (the path itself otherwise).
std::string realTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;  // a dangling link: opening it reports the error
  std::string real(resolved);
  std::free(resolved);
  return real;
}

}  // namespace

void normaliseLineEnds(std::string_view in, std::string& out) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const size_t before = out.size();
  out.resize(before + 2 * in.size());  // every byte a line feed at worst
  char* o = out.data() + before;
  const char* p = in.data();
  const size_t n = in.size();
  size_t i = 0;
  auto one = [&](char c) {
    switch (c) {
      case '\0':
      case '\r':
      case '\x1A': break;
      case '\n':
        *o++ = '\r';
        *o++ = '\n';
        break;
      default: *o++ = c;
    }
  };
  while (i + 8 <= n) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    // Eight bytes with none of NUL, LF, CR and Ctrl-Z are copied whole.
    if ((zeroBytes(w) | zeroBytes(w ^ (kOnes * '\n')) | zeroBytes(w ^ (kOnes * '\r')) |
         zeroBytes(w ^ (kOnes * 0x1A))) == 0) {
      std::memcpy(o, &w, 8);
      o += 8;
    } else {
      for (size_t k = 0; k < 8; ++k) one(p[i + k]);
    }
    i += 8;
  }
  for (; i < n; ++i) one(p[i]);
  out.resize(static_cast<size_t>(o - out.data()));
}

rt::FileStatus fixFile(const std::string& path) {
  const std::string report = realTarget(path);
  rt::BinaryFile in;
  rt::FileStatus status = in.openRead(report);
  if (!status.ok()) return status;
  unsigned mode = 0;
  status = in.permissions(mode);
  if (!status.ok()) return status;

  // A name of this run's own beside the report: the process id and a count,
  // tried until one is free.
  static unsigned long counter = 0;
  const std::string stem = directoryOf(report) + "/" + baseOf(report) + "." + std::to_string(::getpid()) + "-";
  rt::BinaryFile out;
  std::string temporary;
  for (int tries = 0;; ++tries) {
    temporary = stem + std::to_string(++counter) + ".tmp";
    status = out.createExclusive(temporary, mode);
    if (status.ok()) break;
    if (status.code != rt::FileExists || tries == kNameTries) return status;
  }
  auto fail = [&](rt::FileStatus why) {
    (void)out.close();
    (void)rt::removeFile(temporary);
    return why;
  };

  std::string block(kBlock, '\0');
  std::string clean;
  clean.reserve(2 * kBlock);
  for (uint64_t at = 0;;) {
    size_t got = 0;
    status = in.readAt(at, block.data(), kBlock, got);
    if (!status.ok()) return fail(status);
    if (got == 0) break;
    clean.clear();
    normaliseLineEnds(std::string_view(block.data(), got), clean);
    status = out.write(clean.data(), clean.size());
    if (!status.ok()) return fail(status);
    at += got;
    if (got < kBlock) break;
  }
  status = out.flush();
  if (!status.ok()) return fail(status);
  status = out.close();
  if (!status.ok()) return fail(status);
  status = rt::renameFile(temporary, report);
  if (!status.ok()) return fail(status);
  return {};
}

}  // namespace viewer
