/*
 * Changes the port of one printer record while holding it. storePrinterPort() reads by name under
 * a short hold, tries once more with the wait in g_holdWait, then sets the port and rewrites the
 * record. Every way out releases the hold, and the runtime error stays set only for Failed.
 */
#include "printing/printer_port.h"

#include <string>

#include "data/records.h"
#include "runtime/errors.h"

namespace printing {
namespace {

constexpr double kFirstHoldWait = 0.1;   // seconds: a record held elsewhere is noticed at once
double g_holdWait = kPortHoldWaitSeconds;

}  // namespace

PortWrite storePrinterPort(std::string_view nameText, std::string_view port) {
  PC_.NAME = nameText;
  const std::string name = PC_.NAME.get();   // padded as the key compares it
  PrnCtl_.hold(kFirstHoldWait);
  PrnCtl_.get(PrnCtlRecord::NAMEKEY);
  if (rt::errorCode() == rt::RecordHeld) {
    // The key is set again so that the second read looks for the same printer whatever the first
    // one left in the buffer.
    PC_.NAME = name;
    PrnCtl_.hold(g_holdWait);
    PrnCtl_.get(PrnCtlRecord::NAMEKEY);
  }
  const int read = rt::errorCode();
  if (read == rt::RecordHeld || read == rt::RecordNotFound) {
    rt::clearError();
    PrnCtl_.release();
    PC_.NAME = name;
    return read == rt::RecordHeld ? PortWrite::Held : PortWrite::Gone;
  }
  if (read != 0) {
    // Code and text are saved before release() and put back after it, so the caller sees the
    // read's failure and not the outcome of the release.
    const std::string text = rt::errorText();
    PrnCtl_.release();
    rt::setError(read, text);
    return PortWrite::Failed;
  }
  if (PC_.NAME.get() != name) {   // the key found it before the hold: renamed meanwhile
    PrnCtl_.release();
    return PortWrite::Gone;
  }
  PC_.PORT = port;
  PrnCtl_.put();
  if (rt::errorCode() == rt::RecordHeld) {
    rt::clearError();
    PrnCtl_.release();
    return PortWrite::Held;
  }
  if (rt::errorCode() != 0) {
    const int code = rt::errorCode();
    const std::string text = rt::errorText();
    PrnCtl_.release();
    rt::setError(code, text);
    return PortWrite::Failed;
  }
  PrnCtl_.release();
  return PortWrite::Stored;
}

void setPortHoldWait(double seconds) { g_holdWait = seconds; }

}  // namespace printing
