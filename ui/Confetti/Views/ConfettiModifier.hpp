#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/Binding.hpp"
#include "platform/ui/View.hpp"
#include "ui/Confetti/Models/ConfettiAnimation.hpp"
#include "ui/Confetti/Models/ConfettiParticle.hpp"
#include "ui/Confetti/Models/ConfettiParticlesConfig.hpp"

namespace ovrix {

// `view` playing confetti over its window while `isPresented` is true: a burst of `animation` with
// `particles` and the particle parameters of its environment; with a `duration`, the burst stops
// after it and the flag is written back to false, so it can simply be raised again.
platform::AnyView confetti(const platform::AnyView& view, platform::Binding<bool> isPresented,
                           ConfettiAnimation animation, std::vector<ConfettiParticle> particles,
                           std::optional<double> duration);

// `view` whose environment's particle parameters have one field set:
//   confettiParticle(view, &ConfettiParticlesConfig::velocity, 600.0)
// Several calls compose, each changing its own field, and reach a confetti modifier inside them.
template <class T, class V>
platform::AnyView confettiParticle(const platform::AnyView& view, T ConfettiParticlesConfig::*field, V&& value) {
    return view.transformEnvironment<ConfettiParticlesConfig>(
        [field, value = T(std::forward<V>(value))](ConfettiParticlesConfig& config) { config.*field = value; });
}

// The burst that celebrates a finished scan: all six shapes in the four signal colours falling from
// the window's top edge for a second, at 600 ± 200 pt/s, spin 4, `birthRate` particles a second in all.
platform::AnyView completionConfetti(const platform::AnyView& view, platform::Binding<bool> isPresented,
                                     float birthRate = 100);

// The particle parameters the environment carries (ConfettiParticlesConfig() where nothing set them).
ConfettiParticlesConfig confettiParticlesConfiguration(const platform::EnvironmentValues& environment);

}  // namespace ovrix
