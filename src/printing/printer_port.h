// The port write of the printer chooser: the one write of PrnCtl_ outside the
// printer form. It never writes the buffer as it stands (which may hold
// another printer, or codes prepared for output): it holds the printer's
// record, waiting 0.1 s and then up to the held-record wait (120 s) while
// another station holds it, re-reads it by name, sets only PC_.PORT, rewrites
// it and lets it go. The buffer is left as the record is stored.
#pragma once
#include <string_view>

namespace printing {

enum class PortWrite {
  Stored,    // the record now has the port
  Held,      // another station still held it after the wait: nothing written
  Gone,      // no printer of that name any more (deleted or renamed meanwhile)
  Failed,    // another failure: the last error is set for CHKERR
};

// Stores `port` in the printer `name` (all 32 characters of the name count).
// PrnCtl_ must be open.
PortWrite storePrinterPort(std::string_view name, std::string_view port);

// The wait for a printer record another station holds (tests shorten it).
void setPortHoldWait(double seconds);
inline constexpr double kPortHoldWaitSeconds = 120;

}  // namespace printing
