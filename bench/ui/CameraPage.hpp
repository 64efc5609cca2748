#pragma once
#include <memory>

#include "apps/gallery/Screens.hpp"
#include "platform/ui/View.hpp"

namespace bench {

// A camera page as the capture flow draws it: the camera picture under a dark veil with a rounded
// cut-out (destination-out inside a compositing group), a viewfinder cross at 0.8 opacity, a striped
// level bar masked to a rounded bar, and an instruction card with a text and a button.
platform::AnyView cameraPage(std::shared_ptr<gallery::FakeSession> session);

}  // namespace bench
