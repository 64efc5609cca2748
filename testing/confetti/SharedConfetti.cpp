/*
 * Gives test code the process-wide presenter's view, and a way to idle it and strip it between
 * cases.
 */
#include "testing/confetti/SharedConfetti.hpp"

#include <vector>

#include "ui/Confetti/Services/Confetti.hpp"

namespace ovrix {

std::shared_ptr<ConfettiView> SharedConfetti::view() { return Confetti::shared().view_; }

void SharedConfetti::reset() {
    Confetti::stopAnimating();
    const auto shown = view();
    // Walks a copy, since removing a layer can alter the list being iterated.
    for (const auto& layer : std::vector(shown->layer().sublayers())) layer->removeFromSuperlayer();
    shown->removeFromSuperview();
}

}  // namespace ovrix
