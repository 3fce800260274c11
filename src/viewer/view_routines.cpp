/*
 * Gives the viewer its file operations on top of one shared ViewFile, which VIEWOPEN__ fills and
 * VIEWCLOSE__ empties. The window, length and search routines first have that file indexed as far
 * as they need, then pass what was learnt back through the caller's linesKnown and endKnown.
 * Failures below travel as an rt::FileStatus and are turned into the run time's last error and a
 * negative or false result only at the end of a routine. A stop takes the same way out but leaves
 * no error behind. Printing copies a byte range found through the same index, so it too needs a
 * file opened beforehand.
 */
#include "viewer/view_routines.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "runtime/dos_names.h"
#include "runtime/errors.h"
#include "runtime/output_sink.h"
#include "runtime/pdf_writer.h"
#include "runtime/record_file.h"
#include "services/messages.h"
#include "viewer/fix_file.h"
#include "viewer/line_pieces.h"
#include "viewer/markers.h"

namespace viewer {

// Built on first use and then kept for the life of the program, so all the routines here work on
// the same open file and the same line index.
ViewFile& viewedFile() {
  static ViewFile file;
  return file;
}

}  // namespace viewer

namespace {

using viewer::Outcome;
using viewer::viewedFile;

std::string_view clipped(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// The host path of a DOS file name; false (error 5) for a device name.
bool filePath(std::string_view name, std::string& path) {
  // The test comes before the name is mapped to a host path, so "LPT1" is refused here and does
  // not become the name of a disk file.
  if (rt::dosDevice(name) != rt::DosDevice::None) {
    rt::setError(rt::AccessDenied, std::string(rt::standardErrorText(rt::AccessDenied)) + ": " +
                                       std::string(clipped(name)) + " is a device, not a file");
    return false;
  }
  path = rt::hostPath(name, rt::driveRoot());
  // An empty host path is reported as a missing file, so callers need to look only at the bool.
  if (path.empty()) {
    rt::setError(rt::FileNotFound);
    return false;
  }
  return true;
}

// The text of a failed write to a printing target, its reason first.
std::string cannotWrite(std::string_view device, const rt::OutputSink& sink, const std::string& why) {
  return rt::storageErrorText(rt::systemErrorReason(sink.lastErrno()),
                              "cannot write to " + std::string(clipped(device)) + ": " + why);
}

// Hands a failed or stopped outcome on as the routines' result.
int16_t failed(Outcome outcome, const rt::FileStatus& status) {
  // A stop is the user's wish and not a fault, so the last error is cleared and status is not
  // looked at. Other outcomes that come here put their status in the last error.
  if (outcome == Outcome::Stopped) {
    rt::clearError();
    return kViewStopped;
  }
  status.report();
  return kViewError;
}

// Makes sure `line` is indexed. Done, PastEnd (the end is then known to the
// caller), or a failure.
Outcome reachLine(int64_t line, int64_t& linesKnown, int16_t& endKnown, rt::FileStatus& status,
                  const viewer::StopCheck& stop) {
  viewer::ViewFile& file = viewedFile();
  Outcome outcome = file.reach(line, status, stop);
  if (outcome == Outcome::Done) {
    linesKnown = std::max(linesKnown, line);
  } else if (outcome == Outcome::PastEnd) {
    // Assigned, not raised, because the file's own count is now the exact total. An error or a
    // stop leaves both of the caller's variables as they were.
    linesKnown = file.lines();
    endKnown = 1;
  }
  return outcome;
}

}  // namespace

bool VIEWOPEN__(std::string_view name) {
  std::string path;
  if (!filePath(name, path)) return false;
  rt::FileStatus status = viewedFile().open(path);
  status.report();
  return status.ok();
}

void VIEWCLOSE__() {
  viewedFile().close();
  rt::clearError();
}

int16_t VIEWREAD__(int64_t line, std::string& buffer, int64_t startColumn, int16_t width, int64_t& linesKnown,
                   int16_t& endKnown, const viewer::StopCheck& stop) {
  // Filled before the first return, so the results 0, error and stop all hand back a row of blanks
  // of the asked width. A negative width counts as 0.
  buffer.assign(static_cast<size_t>(std::max<int64_t>(width, 0)), ' ');
  // A line below 1 gives 0 without setting endKnown, so a caller that wants to know about the end
  // must test endKnown and not the result.
  if (line < 1) {
    rt::clearError();
    return 0;
  }
  rt::FileStatus status;
  Outcome outcome = reachLine(line, linesKnown, endKnown, status, stop);
  if (outcome == Outcome::PastEnd) {
    rt::clearError();
    return 0;
  }
  if (outcome != Outcome::Done) return failed(outcome, status);
  std::string content;
  status = viewedFile().content(line, content);
  if (!status.ok()) return failed(Outcome::Error, status);
  viewer::lineWindow(content, startColumn, width, buffer);
  rt::clearError();
  return 1;
}

int16_t VIEWLEN__(int64_t first, int64_t last, int64_t& linesKnown, int16_t& endKnown,
                  const viewer::StopCheck& stop) {
  size_t longest = 0;
  std::string content, window;
  for (int64_t line = std::max<int64_t>(first, 0) + 1; line <= last + 1; ++line) {
    rt::FileStatus status;
    Outcome outcome = reachLine(line, linesKnown, endKnown, status, stop);
    if (outcome == Outcome::PastEnd) break;
    if (outcome != Outcome::Done) return failed(outcome, status);
    status = viewedFile().content(line, content);
    if (!status.ok()) return failed(Outcome::Error, status);
    // The window begins at column 2, so a line holding a blank and then "ABC" measures 3, not 4.
    // An all-blank window counts as 0.
    viewer::lineWindow(content, 2, viewer::kReadLimit, window);
    size_t end = window.find_last_not_of(' ');
    longest = std::max(longest, end == std::string::npos ? 0 : end + 1);
  }
  rt::clearError();
  return static_cast<int16_t>(longest);
}

int64_t VIEWSEARCH__(std::string_view text, int64_t fromLine, int64_t& linesKnown, int16_t& endKnown,
                     const viewer::StopCheck& stop) {
  std::string needle(text);
  while (!needle.empty() && needle.back() == ' ') needle.pop_back();
  // Cleared before the blank test, so a blank text returns 0 with no error and with endKnown
  // untouched.
  rt::clearError();
  if (needle.empty()) return 0;
  // The file search is handed the text already in capitals. Leading blanks have been kept and are
  // part of what is looked for.
  viewer::upperAscii(needle.data(), needle.size());
  viewer::ViewFile& file = viewedFile();
  int64_t found = 0;
  rt::FileStatus status;
  Outcome outcome = file.search(needle, fromLine, found, status, stop);
  switch (outcome) {
    case Outcome::Done: linesKnown = std::max(linesKnown, found); return found;
    // Not finding the text means the whole rest of the file was read, so the caller learns the
    // exact line count along with the 0.
    case Outcome::PastEnd:
      linesKnown = file.lines();
      endKnown = 1;
      return 0;
    default: return failed(outcome, status);
  }
}

int16_t VIEWPRINT__(std::string_view device, int64_t fromLine, int64_t toLine, std::string_view codes,
                    const viewer::StopCheck& stop) {
  // Checked before anything is opened, so codes of the wrong size leave the target untouched.
  if (codes.size() != viewer::kPrinterRecordSize) {
    rt::setError(rt::BadRecord, std::string(rt::standardErrorText(rt::BadRecord)) + ": printer codes of " +
                                    std::to_string(codes.size()) + " bytes, not " +
                                    std::to_string(viewer::kPrinterRecordSize));
    return kViewError;
  }
  viewer::ViewFile& file = viewedFile();
  if (!file.isOpen()) {
    rt::setError(rt::FileNotOpen);
    return kViewError;
  }
  fromLine = std::max<int64_t>(fromLine, 1);
  rt::FileStatus status;
  // The lines asked for are indexed here if the caller has not read so far.
  Outcome outcome = file.reach(std::max(fromLine, toLine), status, stop);
  // PastEnd is no failure here, since the range is cut to the file next. With 40 lines, 5 to 100
  // prints 5 to 40, while 50 to 60 becomes 50 to 40 and returns 1 with nothing opened.
  if (outcome == Outcome::Error || outcome == Outcome::Stopped) return failed(outcome, status);
  toLine = std::min(toLine, file.lines());
  if (toLine < fromLine) {
    rt::clearError();
    return 1;
  }
  const uint64_t from = file.lineStart(fromLine);
  // The end offset is exclusive: the start of the line after toLine, or the end of the indexed
  // text when toLine is the last line indexed.
  const uint64_t to = toLine < file.lines() ? file.lineStart(toLine + 1) : file.indexedEnd();

  const std::string target = rt::outputTarget(clipped(device));
  if (!target.empty() && target[0] != '|') {
    // Writing over the file being read would destroy it as it is copied.
    struct stat st {};
    uint64_t dev = 0, ino = 0;
    // Compares device and inode numbers, not names, so another spelling of the path or a link to
    // the file is caught too. A target that does not exist yet fails stat and passes. This must
    // stay ahead of the open, which may replace the file.
    if (::stat(target.c_str(), &st) == 0 && file.file().identity(dev, ino).ok() &&
        static_cast<uint64_t>(st.st_dev) == dev && static_cast<uint64_t>(st.st_ino) == ino) {
      rt::setError(rt::AccessDenied, std::string(rt::standardErrorText(rt::AccessDenied)) +
                                         ": cannot print the report onto itself");
      return kViewError;
    }
  }
  rt::OutputSink sink;
  std::string why;
  // A printer device gathers what it is sent (a port set to a file is never emptied).
  const bool toDevice = rt::dosDevice(clipped(device)) != rt::DosDevice::None;
  if (target.empty() || !sink.open(target, toDevice, why)) {
    rt::setError(rt::AccessDenied, "cannot open " + std::string(clipped(device)) + (why.empty() ? "" : ": " + why));
    return kViewError;
  }
  // One replacer serves the whole copy, as it may hold back text between pieces; finish hands out
  // what is left.
  viewer::MarkerReplacer replacer(codes);
  std::string out;
  outcome = file.copy(
      from, to,
      [&](std::string_view piece) -> rt::FileStatus {
        out.clear();
        replacer.feed(piece, out);
        if (!sink.put(out, why)) return {rt::StorageError, cannotWrite(device, sink, why)};
        return {};
      },
      status, stop);
  out.clear();
  replacer.finish(out);
  // The held-back rest goes out only after a complete copy. After a stop or an error, what was
  // already put stays and nothing is added.
  bool written = outcome == Outcome::Done && sink.put(out, why);
  // Called whatever the outcome, so a stopped or failed copy ends the sink as well.
  bool finished = sink.finish(&why);
  // The copy's outcome comes first, because a put that failed inside the copy has already put its
  // reason in status.
  if (outcome != Outcome::Done) return failed(outcome, status);
  if (!written || !finished) {
    rt::setError(rt::StorageError, cannotWrite(device, sink, why));
    return kViewError;
  }
  rt::clearError();
  return 1;
}

bool FIXFILE__(std::string_view name) {
  std::string path;
  if (!filePath(name, path)) return false;
  // A PDF report is finished by the report writer; tidying it as text would break it.
  if (rt::isPdfName(clipped(name))) {
    // Leaving the PDF alone counts as success, so the last error is cleared as it is after a real
    // clean-up.
    rt::clearError();
    return true;
  }
  rt::FileStatus status = viewer::fixFile(path);
  status.report();
  return status.ok();
}

void FIXFILE_(std::string_view name) {
  openStatusLine();
  SETMESSAGE_("Fixing " + std::string(clipped(name)) + " . . .");
  // The bool is dropped on purpose: the last error is what the caller goes by.
  FIXFILE__(name);
  closeStatusLine();
}
