// The report destination procedures as the report run calls them. They belong
// to the printing subsystem (GETDEVICE_, SETDEST_, SHOWCANCEL_, CLEANRPT_) and
// the viewer, which sit above the report engine of screens/; they take and set
// arguments, so the plain by-name table (procedures.h) cannot carry them. The
// program puts its set in force at start; tests put stand-ins of their own.
//
// A call that is not in force (nullptr) is a procedure this build does not
// have: the report run says "<NAME> is not available yet" where it needs it and
// goes no further (getDevice, setDest), or passes over it (showCancel,
// cleanRpt, the printer-control pair).
#pragma once
#include <cstdint>

namespace zeph {

struct ReportDestination {
  // GETDEVICE_: the destination dialog. destination (1 Printer, 2 Screen, 3
  // Disk) and copies in/out, Mem.Device set; false when the user cancelled.
  // fromViewer: the viewer's print command asks, and Screen is not offered.
  bool (*getDevice)(uint8_t& destination, int16_t& copies, bool fromViewer) = nullptr;
  // SETDEST_: Mem.Device and the printer codes for the pass. False (the last
  // error set, its text for the user) when the pass cannot go on.
  bool (*setDest)(uint8_t destination) = nullptr;
  // SHOWCANCEL_: the cancel banner appended to Mem.Device.
  void (*showCancel)() = nullptr;
  // CLEANRPT_: the screen output shown and removed, a disk file tidied.
  void (*cleanRpt)(uint8_t destination) = nullptr;
  // OPENPC_ / CLOSEPC_: the printer-control file around the whole run; `here`
  // is whether this open opened it.
  void (*openPrinterControl)(int32_t& here) = nullptr;
  void (*closePrinterControl)(int32_t here) = nullptr;
};

void setReportDestination(const ReportDestination& calls);
const ReportDestination& reportDestination();

}  // namespace zeph
