/*
 * Returns a value-initialized struct, so the sample sets no bound itself.
 */
#include "apps/sample/WindowManagerWaits.hpp"

namespace ovrix::sample {

platform::WindowManagerWaits windowManagerWaits() { return {}; }

}  // namespace ovrix::sample
