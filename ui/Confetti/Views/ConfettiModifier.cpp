/*
 * Attaches confetti to a view and passes its particle parameters down through the environment. The
 * modifier itself only places a placeholder view behind the content; that view reads the
 * parameters back with confettiParticlesConfiguration when it updates. The completion burst is a
 * preset built from these same pieces.
 */
#include "ui/Confetti/Views/ConfettiModifier.hpp"

#include "platform/ui/EnvironmentValues.hpp"
#include "ui/Theme/ColorTokens.hpp"
#include "ui/Confetti/Views/ConfettiPlaceholderView.hpp"

namespace ovrix {

platform::AnyView confetti(const platform::AnyView& view, platform::Binding<bool> isPresented,
                           ConfettiAnimation animation, std::vector<ConfettiParticle> particles,
                           std::optional<double> duration) {
    // A background leaves the content's layout alone, and with hit testing off the placeholder
    // takes no touches from it.
    return view.background(
        ConfettiPlaceholderView(std::move(isPresented), animation, std::move(particles), duration).allowsHitTesting(false));
}

ConfettiParticlesConfig confettiParticlesConfiguration(const platform::EnvironmentValues& environment) {
    return environment.get<ConfettiParticlesConfig>();
}

platform::AnyView completionConfetti(const platform::AnyView& view, platform::Binding<bool> isPresented,
                                     float birthRate) {
    platform::AnyView screen =
        confetti(view, std::move(isPresented), ConfettiAnimation::fullWidthToDown,
                 {ConfettiParticle::arc(), ConfettiParticle::star(), ConfettiParticle::heart(), ConfettiParticle::circle(),
                  ConfettiParticle::triangle(), ConfettiParticle::polygon()},
                 1.0);
    // The parameters are wrapped around the view that already carries the confetti, because
    // environment values flow inwards. Applied to `view` before the confetti call, they would not
    // reach the placeholder, which sits beside that view as its background.
    screen = confettiParticle(screen, &ConfettiParticlesConfig::velocity, 600.0);
    screen = confettiParticle(screen, &ConfettiParticlesConfig::velocityRange, 200.0);
    screen = confettiParticle(screen, &ConfettiParticlesConfig::birthRate, birthRate);
    screen = confettiParticle(screen, &ConfettiParticlesConfig::spin, 4.0);
    return confettiParticle(screen, &ConfettiParticlesConfig::colors,
                            std::vector<platform::Color>{ColorTokens::ovrixRed(), ColorTokens::ovrixYellow(),
                                                         ColorTokens::ovrixBlue(), ColorTokens::ovrixGreen()});
}

}  // namespace ovrix
