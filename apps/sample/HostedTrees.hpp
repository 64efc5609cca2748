#pragma once

#include <vector>

#include "platform/ui/HostingController.hpp"
#include "platform/ui/Window.hpp"

namespace ovrix::sample {

// Every declarative tree the window shows, back to front: hosted trees in the view hierarchy, and
// the trees of views bridged into them (the pager's pages) after the tree that holds them.
std::vector<platform::HostingView*> hostedTrees(platform::Window& window);

}  // namespace ovrix::sample
