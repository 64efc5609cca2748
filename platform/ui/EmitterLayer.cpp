/*
 * Simulates particles lazily: nothing moves between calls, and each read, draw or change of rate,
 * lifetime or cells first runs `advanceTo` up to the clock's now. That step births what fell due
 * since `simulated_`, sorts by birth time and drops the dead. A particle stores only its birth
 * values, and its position, rotation and scale are computed from its age when drawn. `cells_`,
 * `tinted_` and `pending_` run in parallel, indexed by a particle's `cell`.
 */
#include "platform/ui/EmitterLayer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Angle.hpp"
#include "platform/graphics/Canvas.hpp"

namespace platform {

namespace {

// NaN needs its own case because `clamp` would pass it through, and it would then reach the
// rounding of pixel bytes.
double unitComponent(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

// The contents multiplied by the colour, channel by channel (the pixels are premultiplied, so the
// colour's alpha scales every channel).
Bitmap multiplied(const Bitmap& contents, const Color& color) {
    const double alpha = unitComponent(color.alpha);
    const double red = unitComponent(color.red), green = unitComponent(color.green), blue = unitComponent(color.blue);
    // Components are clamped first, so a channel above 1 counts as 1 here and never brightens the
    // contents.
    if (contents.isEmpty() || (red >= 1 && green >= 1 && blue >= 1 && alpha >= 1)) return contents;
    // ARGB32 in native order: B, G, R, A bytes.
    const double factors[4] = {blue * alpha, green * alpha, red * alpha, alpha};
    const std::uint8_t* from = contents.data();
    std::vector<std::uint8_t> pixels(contents.bytesPerRow() * static_cast<std::size_t>(contents.pixelHeight()));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // With red 1 and alpha 0.5 the red factor is 0.5, so a red byte of 200 becomes 100.
        pixels[i] = static_cast<std::uint8_t>(std::lround(from[i] * factors[i % 4]));
    }
    return Bitmap::fromPremultipliedARGB(std::move(pixels), contents.pixelWidth(), contents.pixelHeight(), contents.scale());
}

}  // namespace

TimeInterval currentMediaTime() { return secondsOf(Clock::current()->now().time_since_epoch()); }

double EmitterLayer::Particle::scaleAt(double time) const {
    return std::max(0.0, scale + scaleSpeed * (time - bornAt));
}

EmitterLayer::EmitterLayer() : origin_(Clock::current()->now()) {}

double EmitterLayer::localTime() const { return secondsOf(Clock::current()->now() - origin_); }

void EmitterLayer::setBirthRate(float rate) {
    // Births up to now must be counted at the old rate before it changes.
    advance();
    birthRate_ = rate;
}

void EmitterLayer::setLifetime(float lifetime) {
    // Particles due by now are born with the old factor; those already born keep the lifetime
    // stored in them.
    advance();
    lifetime_ = lifetime;
}

void EmitterLayer::setEmitterCells(std::vector<EmitterCell> cells) {
    // Settles the old cells' births and moves `simulated_` to now, which is where the new cells
    // start counting.
    advance();
    cells_ = std::move(cells);
    tinted_.clear();
    for (const EmitterCell& cell : cells_) tinted_.push_back(multiplied(cell.contents, cell.color));
    // Cells birth out of step: cell i's births come i·φ (mod 1) of its interval early, so cells of
    // one rate (a confetti burst's colours and shapes) do not birth in waves. Cell 0 keeps its
    // first birth one interval after the start.
    pending_.resize(cells_.size());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const double phase = static_cast<double>(i) * 0.6180339887498949;
        // Cell 1 starts at 0.618 and births after 0.382 of its interval; cell 2 starts at 0.236
        // and births after 0.764.
        pending_[i] = phase - std::floor(phase);
    }
    // Particles of the old cells keep flying but are drawn only while their cell index is valid.
    std::erase_if(particles_, [&](const Particle& p) { return p.cell >= cells_.size(); });
}

void EmitterLayer::setSeed(std::uint64_t seed) { random_ = seed; }

// splitmix64: the same sequence on every platform and standard library.
double EmitterLayer::unit() {
    std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fill a double's precision exactly, so the largest result is 1 − 2^-53 and 1
    // is never returned.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

void EmitterLayer::advance() { advanceTo(localTime()); }

std::size_t EmitterLayer::particleCount() {
    advance();
    return particles_.size();
}

const std::vector<EmitterLayer::Particle>& EmitterLayer::particles() {
    advance();
    return particles_;
}

void EmitterLayer::advanceTo(double now) {
    // A clock that stands still or steps back changes nothing, so no span is simulated twice.
    if (!(now > simulated_)) return;
    const double from = simulated_;
    simulated_ = now;
    const double beginOffset = secondsOf(origin_.time_since_epoch());
    for (std::size_t c = 0; c < cells_.size(); ++c) {
        const EmitterCell& cell = cells_[c];
        const double rate = static_cast<double>(cell.birthRate) * birthRate_;
        if (!(rate > 0) || !std::isfinite(rate)) continue;
        // `beginTime` is media time while the simulation counts from the layer's origin, hence the
        // offset. Until it is reached, `pending_` keeps its starting phase.
        const double start = std::max(from, cell.beginTime - beginOffset);
        if (!(now > start)) continue;
        // Births fall where the accumulated count crosses a whole number.
        const double total = pending_[c] + rate * (now - start);
        const auto count = static_cast<std::uint64_t>(std::floor(total));
        const double longest = (static_cast<double>(cell.lifetime) + std::abs(cell.lifetimeRange)) * lifetime_;
        for (std::uint64_t k = 1; k <= count; ++k) {
            // With 0.25 pending, a rate of 2 and one second to cover, the total is 2.25: births
            // fall at 0.375 s and 0.875 s, and 0.25 stays pending.
            const double at = start + (static_cast<double>(k) - pending_[c]) / rate;
            if (now - at >= longest) continue;  // would already be dead: skip the work
            birth(c, at);
        }
        pending_[c] = total - static_cast<double>(count);
    }
    // Births were appended cell by cell; sorting by time makes younger particles draw over older
    // ones whichever cell they came from.
    std::stable_sort(particles_.begin(), particles_.end(),
                     [](const Particle& a, const Particle& b) { return a.bornAt < b.bornAt; });
    std::erase_if(particles_, [now](const Particle& p) { return now - p.bornAt >= p.lifetime; });
}

void EmitterLayer::birth(std::size_t cellIndex, double at) {
    const EmitterCell& cell = cells_[cellIndex];
    Particle p;
    p.cell = cellIndex;
    p.bornAt = at;
    p.lifetime = (static_cast<double>(cell.lifetime) + cell.lifetimeRange * signedUnit()) * lifetime_;
    // A range wider than the lifetime can give zero or less. Returning here also skips the
    // remaining random draws, so the order of draws is part of what a seed reproduces.
    if (!(p.lifetime > 0)) return;
    p.start = emitterPosition;
    if (emitterShape == EmitterShape::line) p.start.x += emitterSize.width * (unit() - 0.5);
    const double angle = cell.emissionLongitude + cell.emissionRange * 0.5 * signedUnit();
    const double speed = cell.velocity + cell.velocityRange * signedUnit();
    // The minus sign is there because y grows downwards: angle 0 gives (0, -speed), and π/2 gives
    // (speed, 0).
    p.velocity = {std::sin(angle) * speed, -std::cos(angle) * speed};
    p.spin = cell.spin + cell.spinRange * signedUnit();
    p.scale = cell.scale + cell.scaleRange * signedUnit();
    p.scaleSpeed = cell.scaleSpeed;
    particles_.push_back(p);
}

bool EmitterLayer::isAnimating() const {
    // Particles are those of the last advance, as this method does not advance. They keep the
    // layer animating even when nothing more can be born.
    if (!particles_.empty()) return true;
    if (!(lifetime_ > 0) || !(birthRate_ > 0)) return false;
    return std::any_of(cells_.begin(), cells_.end(), [](const EmitterCell& c) { return c.birthRate > 0 && c.lifetime > 0; });
}

void EmitterLayer::drawContent(Canvas& canvas) {
    const double now = localTime();
    // The same `now` serves for advancing and for placing, so no particle is drawn past its
    // lifetime.
    advanceTo(now);
    for (const Particle& p : particles_) {
        const EmitterCell& cell = cells_[p.cell];
        if (tinted_[p.cell].isEmpty() || !(cell.contentsScale > 0) || !(cell.color.alpha > 0)) continue;
        const double s = p.scaleAt(now);
        if (!(s > 0)) continue;
        // Contents 20 pixels wide at a `contentsScale` of 2 and a particle scale of 0.5 come out 5
        // points wide.
        const double w = cell.contents.pixelWidth() / cell.contentsScale * s;
        const double h = cell.contents.pixelHeight() / cell.contentsScale * s;
        const Point at = p.position(now);
        canvas.save();
        canvas.translate(at.x, at.y);
        canvas.rotate(Angle::radians(p.rotation(now)));
        // The rectangle is centred on the translated origin, so the sprite spins about its own
        // middle.
        canvas.drawSprite(tinted_[p.cell], Rect{-w / 2, -h / 2, w, h});
        canvas.restore();
    }
}

}  // namespace platform
