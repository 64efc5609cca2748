/*
 * Hands a closure to the main dispatch queue to run after a delay.
 */
#include "ui/Confetti/Extensions/Delay.hpp"

#include "platform/dispatch/DispatchQueue.hpp"

namespace ovrix {

void delay(double seconds, std::function<void()> closure) {
    platform::DispatchQueue::main().asyncAfter(seconds, std::move(closure));
}

}  // namespace ovrix
