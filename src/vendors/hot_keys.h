// Calling a procedure by name from a hot key, and saying so when this build does
// not have it yet.
#pragma once
#include <string_view>

namespace vendors {

// Calls the procedure `name` (services/procedures.h); when the build has none,
// shows "<what> is not available yet" on the status line and waits for a key.
void callOrNotAvailable(std::string_view name, std::string_view what);

}  // namespace vendors
