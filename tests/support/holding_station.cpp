/*
 * Forks a child that holds a record and reports over a pipe whether it got it. The public
 * constructors only prepare a target and an action; the private one forks, and join collects the
 * child's exit status.
 */
#include "support/holding_station.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "runtime/errors.h"

// An empty action must stay empty: wrapped in the lambda it would count as set, and calling it
// would throw.
HoldingStation::HoldingStation(const std::string& code, int holdMs, const Action& whileHolding, int settleMs)
    : HoldingStation(Target{&data::vendorsDef(), VendorsRecord::VEND_KEY,
                            [code](rt::Record& r) { static_cast<VendorsRecord&>(r).CODE = code; }},
                     holdMs,
                     whileHolding ? RecordAction([whileHolding](rt::Record& r, rt::RecordFile& f) {
                       whileHolding(static_cast<VendorsRecord&>(r), f);
                     })
                                  : RecordAction{},
                     settleMs, true) {}

HoldingStation::HoldingStation(const Target& target, int holdMs, const RecordAction& whileHolding, int settleMs)
    : HoldingStation(target, holdMs, whileHolding, settleMs, false) {}

HoldingStation::HoldingStation(const Target& target, int holdMs, const RecordAction& whileHolding, int settleMs,
                               bool vendor) {
  int up[2];
  if (pipe(up) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(up[0]);
    // The vendor actions cast the buffer to VendorsRecord, so it has to be built as one.
    std::unique_ptr<rt::Record> buf;
    if (vendor)
      buf = std::make_unique<VendorsRecord>();
    else
      buf = std::make_unique<rt::Record>(*target.def);
    rt::RecordFile file(*target.def, *buf);
    file.open(rt::OpenMode::Shared);
    target.setKey(*buf);
    file.hold();
    file.get(target.key);
    const char c = rt::errorCode() == 0 ? 'h' : 'e';
    (void)!write(up[1], &c, 1);
    usleep(static_cast<useconds_t>(settleMs) * 1000);
    if (whileHolding) whileHolding(*buf, file);
    // Taken after the action, so an error it leaves makes join return 1.
    const int status = rt::errorCode() == 0 ? 0 : 1;
    usleep(static_cast<useconds_t>(holdMs) * 1000);
    // _exit skips the exit handlers and stream buffers copied from the test process.
    _exit(status);
  }
  // With this end closed, a child that dies early ends the wait at once instead of after 5
  // seconds.
  close(up[1]);
  pollfd p{up[0], POLLIN, 0};
  char c = 0;
  if (poll(&p, 1, 5000) == 1 && read(up[0], &c, 1) == 1) held_ = c == 'h';
  close(up[0]);
}

int HoldingStation::join() {
  int status = 0;
  if (pid_ > 0) waitpid(pid_, &status, 0);
  const bool ran = pid_ > 0;
  // The destructor joins again; without this it would wait for a child already collected.
  pid_ = -1;
  return ran && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
