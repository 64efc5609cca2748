#pragma once

namespace platform {

// How many threads serve DispatchQueue::global(): clamp(cores, 2, 4), or what a test set. Tests size
// the pool to run the same work on 1, 2 or 4 threads; 0 sets the default again. A smaller size takes
// effect as the threads beyond it finish their blocks. Hosts have no say in it: no installed header
// includes this one, and the shared library does not export it.
[[gnu::visibility("hidden")]] unsigned globalThreadCount();
[[gnu::visibility("hidden")]] void setGlobalThreadCount(unsigned threads);

}  // namespace platform
