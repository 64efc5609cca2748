/*
 * Runs one shared emitter view through its cycle: configure it, lay it over a window, start it,
 * stop it, and detach it when its layers are gone. Started bursts are numbered from 1, and
 * releasing_ holds the number of the one that may still be stopped. Timers carry that number back
 * to stopBurst, which ignores it once another burst or a stop has replaced it.
 */
#include "ui/Confetti/Services/Confetti.hpp"

#include "ui/Confetti/Extensions/Delay.hpp"
#include "ui/Confetti/Services/ConfettiConfiguration.hpp"

namespace ovrix {

using namespace platform;

// Takes the view out of its window once its last burst's layer has been removed.
class Confetti::WindowLeaver : public ConfettiDelegate {
public:
    void confettiDidEndAnimatingWithView(ConfettiView& view) override {
        // Both tests are needed: the end of one burst can be reported while a newer one is
        // releasing or while another burst's layer is still falling, and detaching then would cut
        // that off.
        if (!view.isReleasesParticles() && view.layer().sublayers().empty()) view.removeFromSuperview();
    }
};

Confetti::Confetti() : view_(std::make_shared<ConfettiView>()), leaver_(std::make_shared<WindowLeaver>()) {
    view_->delegate = leaver_;
}

Confetti& Confetti::shared() {
    static Confetti confetti;
    return confetti;
}

bool Confetti::isReleasesParticles() { return shared().view_->isReleasesParticles(); }

void Confetti::startAnimating(ConfettiAnimation animation, std::vector<ConfettiParticle> particles, Window* window) {
    startBurst(animation, std::move(particles), std::nullopt, window);
}

void Confetti::startAnimating(ConfettiAnimation animation, std::vector<ConfettiParticle> particles, double duration,
                              Window* window) {
    startBurst(animation, std::move(particles), duration, window);
}

std::uint64_t Confetti::startBurst(ConfettiAnimation animation, std::vector<ConfettiParticle> particles,
                                   std::optional<double> duration, Window* window) {
    Confetti& self = shared();
    ConfettiView& view = *self.view_;
    view.setAnimation(animation);
    view.setParticles(std::move(particles));
    view.setParticlesConfig(ConfettiConfiguration::particlesConfig());
    // Held as a shared pointer to the end of the function, so the raw target taken from it stays
    // valid.
    std::shared_ptr<Window> keyWindow = Application::shared().keyWindow();
    Window* target = window ? window : keyWindow.get();
    if (!target) return 0;
    if (view.superview() == target) {
        target->bringSubviewToFront(view);
    } else {
        target->addSubview(self.view_);
    }
    view.setFrame(target->bounds());
    view.autoresizingMask = AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;
    // Read before the start, since afterwards a running view no longer tells whether this call or
    // an earlier one set it going. A refused start takes no number and leaves releasing_ with the
    // earlier burst.
    const bool refused = view.isReleasesParticles();
    view.startAnimating();
    if (refused) return 0;
    const std::uint64_t burst = ++self.lastBurst_;
    self.releasing_ = burst;
    if (duration) delay(*duration, [burst] { stopBurst(burst); });
    return burst;
}

void Confetti::stopAnimating() {
    Confetti& self = shared();
    self.releasing_ = 0;
    self.view_->stopAnimating(true);
}

void Confetti::stopBurst(std::uint64_t burst) {
    // Zero is excluded because releasing_ is also 0 when idle. If burst 1 was stopped and burst 2
    // started, the timer of 1 compares 1 with 2 and does nothing.
    if (burst != 0 && burst == shared().releasing_) stopAnimating();
}

}  // namespace ovrix
