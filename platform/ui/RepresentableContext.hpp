#pragma once

#include <memory>

#include "platform/ui/EnvironmentValues.hpp"

namespace platform {

class PlatformView;

// The coordinator of a representable that makes none.
struct NoCoordinator {};

// What make and update calls of a representable receive: the environment where it stands and the
// coordinator made once for its identity.
template <class Coordinator>
struct RepresentableContext {
    std::shared_ptr<Coordinator> coordinator;
    EnvironmentValues environment;
};

class Node;

// What a hosting view asks of a representable node to send touches into its bridged view.
class BridgedPrimitive {
public:
    virtual ~BridgedPrimitive() = default;
    virtual std::shared_ptr<PlatformView> bridgedView(Node& node) const = 0;
};

namespace ui_detail {

// Kept in the representable's node: lives while the identity lives, released with it.
struct RepresentableStorage {
    std::shared_ptr<void> coordinator;
    std::shared_ptr<void> owner;  // the view controller of a controller representable
    std::shared_ptr<PlatformView> view;
    bool made = false;
};

template <class Self, class Coordinator>
std::shared_ptr<Coordinator> makeCoordinatorOf(const Self& self) {
    if constexpr (requires { self.makeCoordinator(); }) {
        return self.makeCoordinator();
    } else {
        return std::make_shared<Coordinator>();
    }
}

}  // namespace ui_detail
}  // namespace platform
