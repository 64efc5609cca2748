/*
 * Ties a screen's boolean flag to the shared confetti presenter. Each update copies the current
 * values into the underlying view and compares the flag with isReleasesParticles to decide whether
 * to play or stop. A run ends through stop, which also lowers the flag, or through tearDown, which
 * leaves it alone; both clear the stored burst number.
 */
#include "ui/Confetti/Views/ConfettiPlaceholderView.hpp"

#include "ui/Confetti/Extensions/Delay.hpp"
#include "ui/Confetti/Services/Confetti.hpp"
#include "ui/Confetti/Services/ConfettiConfiguration.hpp"
#include "ui/Confetti/Views/ConfettiModifier.hpp"

namespace ovrix {

using namespace platform;

ConfettiUnderlyingView::ConfettiUnderlyingView(Binding<bool> isPresented) : isPresented(std::move(isPresented)) {
    backgroundColor = Color::clear();
    isUserInteractionEnabled = false;
}

ConfettiUnderlyingView::~ConfettiUnderlyingView() {
    // A burst that cannot be stopped for want of memory (its layer's removal is scheduled) is left
    // as it is: a destructor lets nothing out.
    try {
        tearDown();
    } catch (...) {
    }
}

void ConfettiUnderlyingView::play() {
    isReleasesParticles = true;
    const std::uint64_t run = ++run_;
    // Must precede startBurst, which takes its particle parameters from this shared configuration
    // and not from an argument.
    ConfettiConfiguration::setParticlesConfig(particleConfig);
    // May be 0 when no burst started; the run still counts as on, and its later stopBurst(0) does
    // nothing.
    burst_ = Confetti::startBurst(animation, particles, duration, window());
    if (!duration) return;
    // Weak, so a pending timer does not keep the view of a vanished screen alive.
    auto self = std::weak_ptr<ConfettiUnderlyingView>(std::static_pointer_cast<ConfettiUnderlyingView>(shared_from_this()));
    delay(*duration, [self, run] {
        auto view = self.lock();
        // The run number catches a view stopped and played again before the timer fired: a timer
        // from run 1 finds run_ at 2 and leaves it be.
        if (view && view->isReleasesParticles && view->run_ == run) view->stop();
    });
}

void ConfettiUnderlyingView::stop() {
    // Cleared before the flag is written, so an update set off by that write finds nothing playing
    // and does not stop a second time.
    isReleasesParticles = false;
    Confetti::stopBurst(std::exchange(burst_, 0));
    isPresented.set(false);
}

void ConfettiUnderlyingView::tearDown() {
    // Lets unmount and the destructor both call this: the second call finds no run and returns.
    if (!isReleasesParticles) return;
    isReleasesParticles = false;
    Confetti::stopBurst(std::exchange(burst_, 0));
}

std::shared_ptr<ConfettiUnderlyingView> ConfettiPlaceholderView::makeView(Context&) const {
    return std::make_shared<UnderlyingView>(isPresented);
}

void ConfettiPlaceholderView::updateView(UnderlyingView& view, Context& context) const {
    view.animation = animation;
    view.particles = particles;
    view.duration = duration;
    view.particleConfig = confettiParticlesConfiguration(context.environment);
    const bool presented = isPresented.get();
    if (presented && !view.isReleasesParticles) {
        view.play();
    } else if (!presented && view.isReleasesParticles) {
        view.stop();
    }
}

void ConfettiPlaceholderView::unmount(Node& node) const {
    if (auto view = viewOf(node)) view->tearDown();
}

}  // namespace ovrix
