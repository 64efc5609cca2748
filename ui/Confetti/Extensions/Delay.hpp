#pragma once

#include <functional>

namespace ovrix {

// Runs `closure` on the main queue once `seconds` have passed on the current clock. There is no
// handle: a caller that may be overtaken checks, when it runs, whether its work is still wanted.
void delay(double seconds, std::function<void()> closure);

}  // namespace ovrix
