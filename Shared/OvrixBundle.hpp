#pragma once

#include "platform/foundation/Bundle.hpp"

namespace ovrix {

// The framework's own resource bundle (colours, icons, sounds, particle images, strings tables):
// found once, on first use, from any thread, and the same bundle ever after (`Bundle.ovrix`).
const platform::Bundle& ovrixBundle();

}  // namespace ovrix
