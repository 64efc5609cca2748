#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/combine/ObservableObject.hpp"
#include "platform/combine/Published.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/ui/View.hpp"

namespace gallery {

// Stands in for the capture session: a camera picture, an overlay and a countdown, published.
class FakeSession : public platform::ObservableObject {
public:
    platform::Published<platform::Bitmap> frame{*this};
    platform::Published<platform::Bitmap> overlay{*this};
    platform::Published<int> countDown{*this, 3};
};

// A 720 × 1280 picture of a person in a room; `variant` moves the person a little.
platform::Bitmap cameraPicture(int variant);
// A transparent 720 × 1280 overlay with a skeleton.
platform::Bitmap skeletonOverlay(int variant);

// The screen of a capture step: camera picture, overlay, top bar with two buttons, a banner, a
// progress pie and a primary button; about sixty views.
platform::AnyView cameraScreen(std::shared_ptr<FakeSession> session);
// A dimmed backdrop with an alert card: title, message, primary button.
platform::AnyView alertScreen();
// Shapes, strokes, gradients, trims, masks and blend modes.
platform::AnyView shapesScreen();

struct Sample {
    std::string name;
    platform::AnyView view;
};
std::vector<Sample> samples(std::shared_ptr<FakeSession> session);

}  // namespace gallery
