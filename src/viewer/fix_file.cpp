#include "viewer/fix_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "viewer/byte_masks.h"

namespace viewer {
namespace {

constexpr size_t kBlock = 1 << 18;
constexpr int kNameTries = 100;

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

// Whether the file is its own clean form already: no NUL or Ctrl-Z, every CR
// directly followed by an LF and every LF directly after a CR (the LF masks
// are the CR masks moved on by one byte). Reading stops at the first block
// that is not so.
rt::FileStatus isClean(const rt::BinaryFile& in, char* block, bool& clean) {
  static constexpr uint8_t kNever[] = {'\0', 0x1A}, kCr[] = {'\r'}, kLf[] = {'\n'};
  thread_local std::vector<uint64_t> never, cr, lf;
  clean = false;
  uint64_t carry = 0;   // the block before ended with a CR
  for (uint64_t at = 0;;) {
    size_t got = 0;
    rt::FileStatus status = in.readAt(at, block, kBlock, got);
    if (!status.ok()) return status;
    const auto* b = reinterpret_cast<const uint8_t*>(block);
    byteMasks(b, got, kNever, 2, never);
    for (uint64_t w : never)
      if (w != 0) return {};
    byteMasks(b, got, kCr, 1, cr);
    byteMasks(b, got, kLf, 1, lf);
    for (size_t w = 0; w < cr.size(); ++w) {
      if (lf[w] != (cr[w] << 1 | carry)) return {};
      carry = cr[w] >> 63;
    }
    at += got;
    if (got < kBlock) break;   // blocks before the last are whole words
  }
  clean = carry == 0;   // no CR as the very last byte
  return {};
}

}  // namespace

size_t normaliseLineEnds(std::string_view in, char* out) {
  static constexpr uint8_t kChanged[] = {'\0', '\n', '\r', 0x1A};
  char* o = out;
  const char* p = in.data();
  const size_t n = in.size();
  // Runs of bytes that stay are copied whole; only the bytes between them are
  // looked at one by one.
  thread_local std::vector<uint64_t> masks;
  byteMasks(reinterpret_cast<const uint8_t*>(p), n, kChanged, 4, masks);
  MaskFinder changed(masks, n);
  for (size_t i = 0; i < n;) {
    size_t j = changed.next(i);
    std::memcpy(o, p + i, j - i);
    o += j - i;
    // A run of changed bytes (a code's NULs, a CR LF) in one go.
    for (; j < n; ++j) {
      const char c = p[j];
      if (c == '\n') {
        *o++ = '\r';
        *o++ = '\n';
      } else if (c != '\0' && c != '\r' && c != '\x1A') {
        break;
      }
    }
    i = j;
  }
  return static_cast<size_t>(o - out);
}

rt::FileStatus fixFile(const std::string& path) {
  const std::string report = realTarget(path);
  rt::BinaryFile in;
  rt::FileStatus status = in.openRead(report);
  if (!status.ok()) return status;
  unsigned mode = 0;
  status = in.permissions(mode);
  if (!status.ok()) return status;
  std::unique_ptr<char[]> block(new char[kBlock]);
  // A report that is clean text already is its own clean form: left untouched.
  bool clean = false;
  status = isClean(in, block.get(), clean);
  if (!status.ok() || clean) return status;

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

  std::unique_ptr<char[]> cleaned(new char[2 * kBlock]);  // every byte a line feed at worst
  for (uint64_t at = 0;;) {
    size_t got = 0;
    status = in.readAt(at, block.get(), kBlock, got);
    if (!status.ok()) return fail(status);
    if (got == 0) break;
    const size_t cleanBytes = normaliseLineEnds(std::string_view(block.get(), got), cleaned.get());
    status = out.write(cleaned.get(), cleanBytes);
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
