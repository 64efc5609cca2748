#include "ui/Confetti/Views/ConfettiPreviews.hpp"

#include "platform/ui/Preview.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/State.hpp"
#include "ui/Confetti/Views/ConfettiModifier.hpp"
#include "ui/Theme/ColorTokens.hpp"

namespace ovrix {

namespace {

using namespace platform;

struct ConfettiBurst_Previews : View<ConfettiBurst_Previews> {
    State<bool> isPresented{false};

    AnyView body() const override {
        AnyView screen = confetti(ColorView(Color::white()).ignoresSafeArea(), isPresented.binding(),
                                  ConfettiAnimation::fullWidthToDown,
                                  {ConfettiParticle::arc(), ConfettiParticle::star(), ConfettiParticle::heart(),
                                   ConfettiParticle::circle(), ConfettiParticle::triangle(), ConfettiParticle::polygon()},
                                  1.0);
        screen = confettiParticle(screen, &ConfettiParticlesConfig::velocity, 600.0);
        screen = confettiParticle(screen, &ConfettiParticlesConfig::velocityRange, 200.0);
        screen = confettiParticle(screen, &ConfettiParticlesConfig::birthRate, 100.0f);
        screen = confettiParticle(screen, &ConfettiParticlesConfig::spin, 4.0);
        screen = confettiParticle(screen, &ConfettiParticlesConfig::colors,
                                  std::vector<Color>{ColorTokens::ovrixRed(), ColorTokens::ovrixYellow(),
                                                     ColorTokens::ovrixBlue(), ColorTokens::ovrixGreen()});
        return screen.onAppear([flag = isPresented] { flag.set(true); });
    }
};

}  // namespace

void registerConfettiPreviews() {
    // Half a second into the burst.
    PreviewRegistry::shared().add(
        {.name = "ConfettiBurst_Previews", .make = [] { return AnyView(ConfettiBurst_Previews()); }, .posterTime = 0.6});
}

}  // namespace ovrix
