// The viewer's Esc during long work: a stop check for the file routines that
// says stop when Esc or RejectKey is the next key waiting (and takes it). Any
// other key typed meanwhile stays waiting for its turn.
#pragma once
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "services/globals.h"
#include "viewer/view_file.h"

namespace viewer {

inline StopCheck escapeStop() {
  return [] {
    rt::Keyboard& kb = rt::keyboard();
    const int k = kb.peek();
    if (k != rt::key::Esc && k != RejectKey) return false;
    kb.ask();
    return true;
  };
}

}  // namespace viewer
