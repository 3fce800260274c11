// Catching the end of the program in a test: GODOS (and CHKERR, which ends
// through it) would end the test process, so a test runs the code under test
// through runExpectingEnd, which makes GODOS throw ProgramEnd{code} for that run
// and catches it.
#pragma once
#include <functional>
#include <optional>

// The exit code GODOS was called with, or nullopt when `body` returned normally.
// The end-of-program processing is not run (the test owns the screen).
std::optional<int> runExpectingEnd(const std::function<void()>& body);
