// How many processors this process may use at once: the host's count narrowed
// to the set of processors it is bound to (taskset, a container's cpuset), for
// the work that divides itself among threads.
#pragma once

namespace rt {

// At least 1. Asked of the calling thread, so a thread bound to fewer
// processors than the process counts only its own.
unsigned usableProcessors();

}  // namespace rt
