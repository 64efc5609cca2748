/*
 * Runs a burst through an emitter layer that is built on start, placed on layout and detached on
 * stop. `emitterLayer_` holds only the burst now releasing; a stopped one lives on in the layer
 * tree and in the delayed closure that removes it, so a new burst can start while the old one
 * still falls. Settings are read when the cells are built, so changing shapes or parameters
 * afterwards affects the next burst.
 */
#include "ui/Confetti/ConfettiView.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "platform/ui/Screen.hpp"
#include "ui/Confetti/Extensions/BitmapDrawing.hpp"
#include "ui/Confetti/Extensions/Delay.hpp"
#include "ui/Confetti/Services/ConfettiConfiguration.hpp"

namespace ovrix {

using namespace platform;

namespace {

struct Emission {
    double longitude;  // degrees
    // Degrees as well; both are converted to radians when they are put into a cell.
    double range;
};

Emission emissionFor(ConfettiAnimation animation) {
    switch (animation) {
        case ConfettiAnimation::fullWidthToDown: return {180, 90};
        case ConfettiAnimation::fullWidthToUp: return {0, 90};
        case ConfettiAnimation::centerWidthToDown: return {90, 45};
        case ConfettiAnimation::centerWidthToUp: return {270, 45};
    }
    return {180, 90};
}

bool emitsFromALine(ConfettiAnimation animation) {
    return animation == ConfettiAnimation::fullWidthToDown || animation == ConfettiAnimation::fullWidthToUp;
}

// Picks the edge the particles start beyond, not their flight direction, which comes from
// `emissionFor`.
bool emitsDownwards(ConfettiAnimation animation) {
    return animation == ConfettiAnimation::fullWidthToDown || animation == ConfettiAnimation::centerWidthToDown;
}

}  // namespace

ConfettiView::ConfettiView() { commomInit(); }

ConfettiView::ConfettiView(ConfettiAnimation animation, std::vector<ConfettiParticle> particles)
    : animation_(animation), particles_(std::move(particles)) {
    commomInit();
}

void ConfettiView::commomInit() {
    if (emitterLayer_) emitterLayer_->setLifetime(0);
    isUserInteractionEnabled = false;
}

// The first read copies the configuration's value and keeps it, so later changes to
// ConfettiConfiguration do not reach this view. A value set beforehand wins. The other two getters
// work the same way.
ConfettiAnimation ConfettiView::animation() const {
    if (!animation_) animation_ = ConfettiConfiguration::animation();
    return *animation_;
}

// The reference points into this view, and `setParticles` overwrites what it refers to.
const std::vector<ConfettiParticle>& ConfettiView::particles() const {
    if (!particles_) particles_ = ConfettiConfiguration::particles();
    return *particles_;
}

const ConfettiParticlesConfig& ConfettiView::particlesConfig() const {
    if (!particlesConfig_) particlesConfig_ = ConfettiConfiguration::particlesConfig();
    return *particlesConfig_;
}

bool ConfettiView::isReleasesParticles() const { return emitterLayer_ && emitterLayer_->lifetime() != 0; }

void ConfettiView::startAnimating() {
    if (isReleasesParticles()) {
        std::fputs("Confetti - Confetti already releases. Please, call `stopAnimating` func before start new animation. "
                   "For now this call don't have any effect.\n",
                   stdout);
        return;
    }
    auto layer = std::make_shared<EmitterLayer>();
    layer->setBirthRate(1);
    layer->setLifetime(0);
    layer->emitterShape = emitsFromALine(animation()) ? EmitterShape::line : EmitterShape::point;
    // The cells are built before the layer joins the tree or the member is set, so an error thrown
    // by `makeEmitterCell` leaves no half-built burst behind.
    std::vector<EmitterCell> cells;
    for (const Color& color : particlesConfig().colors) {
        for (const ConfettiParticle& particle : particles()) cells.push_back(makeEmitterCell(particle, color));
    }
    layer->setEmitterCells(std::move(cells));
    this->layer().addSublayer(layer);
    layer->setLifetime(1);
    emitterLayer_ = layer;
    if (auto d = delegate.lock()) d->confettiDidStartAnimatingWithView(*this);
}

void ConfettiView::stopAnimating(bool animatable) {
    // The member is cleared before the delegate is told, so the delegate may start a new burst
    // from within its stop call. A repeated stop finds no layer: it still reports a stop, and an
    // end too when not animated.
    auto layer = std::exchange(emitterLayer_, nullptr);
    if (layer) layer->setLifetime(0);
    if (!animatable) {
        if (layer) layer->removeFromSuperlayer();
        if (auto d = delegate.lock()) d->confettiDidStopAnimatingWithView(*this);
        sendEnd();
        return;
    }
    if (auto d = delegate.lock()) d->confettiDidStopAnimatingWithView(*this);
    if (!layer) return;
    // An empty colour or shape list gives no cells, and `front()` below must not run on an empty
    // vector.
    if (layer->emitterCells().empty()) {
        // Nothing is in flight: the layer goes now rather than staying in the tree for good.
        layer->removeFromSuperlayer();
        sendEnd();
        return;
    }
    // The first cell can speak for all of them: each takes its lifetime from the same parameters,
    // with no variation. A lifetime of 10 waits 10.5 seconds.
    const float wait = layer->emitterCells().front().lifetime + 0.5f;
    // `shared_from_this` needs the view to be owned by a shared pointer. The weak copy keeps a
    // pending removal from prolonging the view's life; if the view is gone by then, no end is
    // reported.
    auto view = std::weak_ptr<ConfettiView>(std::static_pointer_cast<ConfettiView>(shared_from_this()));
    // Removes this burst's layer only: a burst started meanwhile keeps its own.
    delay(static_cast<double>(wait), [view, layer] {
        auto self = view.lock();
        if (!self) return;
        layer->removeFromSuperlayer();
        self->sendEnd();
    });
}

void ConfettiView::sendEnd() {
    if (auto d = delegate.lock()) d->confettiDidEndAnimatingWithView(*this);
}

// Only the releasing burst is laid out again; one already stopped is no longer held here and keeps
// its placement while it falls.
void ConfettiView::layoutSubviews() {
    if (emitterLayer_) emitterLayer_->setFrame(bounds());
    updateEmitterPositionAndSize();
}

void ConfettiView::updateEmitterPositionAndSize() {
    if (!emitterLayer_) return;
    const ConfettiParticlesConfig& config = particlesConfig();
    // The margin that hides the births beyond the edge: a width of 20 with a scale of 1 and a
    // scale range of 0.5 gives 30 points, so the emitter sits at -30 or at the height plus 30.
    const double d = particleWidth() * (config.contentsScale + config.scaleRange);
    const double w = frame().width();
    const double h = frame().height();
    const ConfettiAnimation a = animation();
    emitterLayer_->emitterPosition = {w / 2, emitsDownwards(a) ? -d : h + d};
    emitterLayer_->emitterSize = {emitsFromALine(a) ? w : 0, 0};
}

EmitterCell ConfettiView::makeEmitterCell(const ConfettiParticle& particle, const Color& color) const {
    const ConfettiParticlesConfig& config = particlesConfig();
    EmitterCell cell;
    // The configured rate is for the whole burst and is shared among the cells: 100 over 5 colours
    // and 4 shapes gives 5 each. Neither count is zero here, since the caller loops over both
    // lists.
    cell.birthRate = config.birthRate / static_cast<float>(config.colors.size()) / static_cast<float>(particles().size());
    cell.lifetime = config.lifetime;
    cell.lifetimeRange = 0;
    cell.velocity = config.velocity;
    cell.velocityRange = config.velocityRange;
    cell.spin = config.spin;
    cell.spinRange = config.spinRange;
    cell.contentsScale = 1 / config.contentsScale;
    cell.scaleRange = config.scaleRange;
    cell.scaleSpeed = config.scaleSpeed;
    cell.beginTime = currentMediaTime();
    const Emission emission = emissionFor(animation());
    cell.emissionLongitude = degressToRadians(emission.longitude);
    cell.emissionRange = degressToRadians(emission.range);
    // An image that cannot be drawn (a missing asset, a zero or non-finite width) leaves the cell
    // without contents: its particles draw nothing and the rest of the burst is unaffected.
    try {
        Bitmap image = resizeNewWidth(particle.image(), particleWidth());
        // Without colouring, the picture keeps its own colours. There is still one cell per
        // colour, which repeats each shape but leaves the total rate unchanged.
        if (config.colored) {
            image = colored(image, color);
            cell.color = color;
        }
        cell.contents = image;
    } catch (const platform::Error& error) {
        // Running out (no descriptor left to look the picture up) says nothing of the picture.
        if (platform::isExhaustion(error)) throw;
        cell.contents = {};
    }
    // The plane orientation settings of the phone's emitter have no counterpart here: particles
    // turn in the screen's plane only.
    return cell;
}

// Based on the screen's shorter side, so turning the screen does not change the size: 390 by 844
// with a factor of 0.05 gives 19.5 points.
double ConfettiView::particleWidth() const {
    const Rect screen = Screen::main().bounds();
    return std::min(screen.width(), screen.height()) * particlesConfig().particleSideSizeFactor;
}

double ConfettiView::degressToRadians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace ovrix
