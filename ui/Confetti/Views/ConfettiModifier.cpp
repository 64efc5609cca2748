#include "ui/Confetti/Views/ConfettiModifier.hpp"

#include "platform/ui/EnvironmentValues.hpp"
#include "ui/Confetti/Views/ConfettiPlaceholderView.hpp"

namespace ovrix {

platform::AnyView confetti(const platform::AnyView& view, platform::Binding<bool> isPresented,
                           ConfettiAnimation animation, std::vector<ConfettiParticle> particles,
                           std::optional<double> duration) {
    return view.background(
        ConfettiPlaceholderView(std::move(isPresented), animation, std::move(particles), duration).allowsHitTesting(false));
}

ConfettiParticlesConfig confettiParticlesConfiguration(const platform::EnvironmentValues& environment) {
    return environment.get<ConfettiParticlesConfig>();
}

}  // namespace ovrix
