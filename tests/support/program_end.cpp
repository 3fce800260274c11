#include "support/program_end.h"

#include "services/native.h"

namespace {
// Puts the program's own exit back however the body leaves.
struct ExitRestorer {
  ~ExitRestorer() { setProgramExit(nullptr); }
};
}  // namespace

std::optional<int> runExpectingEnd(const std::function<void()>& body) {
  setEndProcessing(nullptr);
  setProgramExit([](int code) { throw ProgramEnd{code}; });
  ExitRestorer restore;
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end.code;
  }
  return std::nullopt;
}
