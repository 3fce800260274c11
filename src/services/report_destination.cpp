/*
 * Holds one process-wide set of report calls, null pointers until the setter copies another over
 * it.
 */
#include "services/report_destination.h"

namespace zeph {

namespace {
ReportDestination& inForce() {
  static ReportDestination calls;
  return calls;
}
}  // namespace

void setReportDestination(const ReportDestination& calls) { inForce() = calls; }
const ReportDestination& reportDestination() { return inForce(); }

}  // namespace zeph
