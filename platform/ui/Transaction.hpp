#pragma once
#include <memory>
#include <optional>

#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/ui/Animation.hpp"

namespace platform {

// The context of the state changes made while it is current: the animation they run with (none:
// they show at once) and the time it began, from which delays count. Invalidated views remember
// the transaction of their change until their update runs.
struct OVRIX_API Transaction {
    std::optional<Animation> animation;
    TimePoint time{};

    // The innermost `withAnimation` running on this thread, else the plain transaction (no animation).
    static std::shared_ptr<const Transaction> current();
    static const std::shared_ptr<const Transaction>& plain();
};

// Runs `body` with a transaction carrying `animation`: the changes it makes animate with it. Each
// call is a change of its own: two calls in a row, even with equal animations, add two motions.
OVRIX_API void withAnimation(std::optional<Animation> animation, const Closure<void()>& body);
// The same with the default animation.
OVRIX_API void withAnimation(const Closure<void()>& body);

}  // namespace platform
