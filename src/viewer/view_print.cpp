// The viewer's printing: the P key (printCommand) and VIEWPRINT_.
#include <sys/stat.h>

#include "data/records.h"
#include "runtime/dos_names.h"
#include "runtime/errors.h"
#include "services/globals.h"
#include "services/messages.h"
#include "services/report_destination.h"
#include "services/report_names.h"
#include "viewer/view_print.h"
#include "viewer/view_routines.h"
#include "viewer/view_stop.h"

namespace {

void showError() { PAUSEMSG_("Error:  " + rt::errorText(), Msg.Justify, 1, 20); }

// Whether the DOS file name `name` is the file open in the viewer.
bool isViewedFile(std::string_view name) {
  // Trailing blanks are dropped before the name is turned into a host path. The files are then
  // compared by device and inode, so another name for the same file is recognised too, while a
  // name that does not exist yet never matches.
  std::string clipped(name);
  while (!clipped.empty() && clipped.back() == ' ') clipped.pop_back();
  const std::string path = rt::hostPath(clipped, rt::driveRoot());
  struct stat st {};
  uint64_t dev = 0, ino = 0;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && viewer::viewedFile().file().identity(dev, ino).ok() &&
         static_cast<uint64_t>(st.st_dev) == dev && static_cast<uint64_t>(st.st_ino) == ino;
}

constexpr uint8_t kDisk = 3;

}  // namespace

namespace viewer {

// Asks for a destination and copies, then runs VIEWPRINT_ once per copy. Only a result of 1 goes
// on to the next copy; an error, a stop or nothing printed ends the command.
void printCommand(ViewState& st) {
  const zeph::ReportDestination& calls = zeph::reportDestination();
  if (!calls.getDevice) {
    PAUSEMSG_("GETDEVICE_ is not available yet");
    return;
  }
  uint8_t destination = 1;
  int16_t copies = 1;
  if (!calls.getDevice(destination, copies, true)) return;
  if (destination == kDisk) {
    std::string_view refusal = diskNameRefusal(Mem.Device);
    if (refusal.empty() && isViewedFile(Mem.Device)) refusal = "Name is the report on screen";
    if (!refusal.empty()) {
      PAUSEMSG_(refusal);
      return;
    }
  }
  // A count of zero or less still prints one copy.
  for (int16_t copy = 0; copy < std::max<int16_t>(copies, 1); ++copy) {
    const int16_t printed = VIEWPRINT_(Mem.Device, st);
    // A Disk file stopped part way is tidied too: what it holds is clean text.
    if (printed != 1 && !(printed == kViewStopped && destination == kDisk)) return;
    if (destination == kDisk) {
      FIXFILE_(Mem.Device);
      if (rt::errorCode() != 0) {
        showError();
        return;
      }
    }
    // A stopped Disk print gets this far for FIXFILE_, but no further copy follows.
    if (printed != 1) return;
  }
}

}  // namespace viewer

// Settles the line range, counting the file's lines first if no bottom is marked, and prints it
// between opening and closing printer control. A stop while counting returns 0, not kViewStopped,
// so printCommand does not run FIXFILE_ when nothing was printed.
int16_t VIEWPRINT_(std::string_view device, viewer::ViewState& st) {
  const zeph::ReportDestination& calls = zeph::reportDestination();
  int32_t here = 0;
  if (calls.openPrinterControl) calls.openPrinterControl(here);
  // Shared way out before printing begins: it closes what was opened and gives 0, which the error
  // path below ignores in favour of kViewError.
  auto nothing = [&] {
    closeStatusLine();
    if (calls.closePrinterControl) calls.closePrinterControl(here);
    return int16_t{0};
  };
  openStatusLine();
  const int64_t from = st.markedTop ? st.markedTop : 1;
  int64_t to = st.markedBottom;
  if (to == 0) {
    if (!st.endKnown) {
      SETMESSAGE_(VIEWMSG_(7));
      std::string buffer;
      // No file reaches line INT64_MAX, so the read runs to the end and linesKnown can serve as
      // the bottom line.
      int16_t r = VIEWREAD__(INT64_MAX, buffer, 1, 1, st.linesKnown, st.endKnown, viewer::escapeStop());
      if (r == kViewStopped) {
        Mem.Message = std::string(viewer::kPrintingStopped);
        return nothing();
      }
      if (r == kViewError) {
        // The text is taken before the closing calls, which might change the current error.
        const std::string why = rt::errorText();
        nothing();
        PAUSEMSG_("Error:  " + why, Msg.Justify, 1, 20);
        return kViewError;
      }
    }
    to = st.linesKnown;
  }
  // An empty file gives from = 1 and to = 0; a top marked below the bottom ends here too.
  if (to < from) {
    Mem.Message = std::string(viewer::kNothingToPrint);
    return nothing();
  }
  SETMESSAGE_(VIEWMSG_(13), Msg.Justify, Msg.StatusBeep, static_cast<uint8_t>(Msg.Fore + 16), Msg.Back);
  // The length is passed along, so zero bytes do not cut the codes short. The view owns nothing:
  // the bytes must stay in place until VIEWPRINT__ returns.
  const std::string_view codes(reinterpret_cast<const char*>(PC_.data()), static_cast<size_t>(PC_.size()));
  const int16_t r = VIEWPRINT__(device, from, to, codes, viewer::escapeStop());
  // The status line is closed before an error is shown, and printer control is closed whatever the
  // result.
  closeStatusLine();
  if (r == kViewError) showError();
  if (r == kViewStopped) Mem.Message = std::string(viewer::kPrintingStopped);
  if (calls.closePrinterControl) calls.closePrinterControl(here);
  return r;
}
