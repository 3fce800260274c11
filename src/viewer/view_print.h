// The viewer's P key: the destination dialog (Printer or Disk only), the name
// check of a Disk file, then VIEWPRINT_ for each copy and FIXFILE_ for Disk.
#pragma once
#include "viewer/viewer.h"

namespace viewer {

void printCommand(ViewState& state);

}  // namespace viewer
