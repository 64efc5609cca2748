#pragma once

#include <cstdint>
#include <vector>

#include "platform/dispatch/Clock.hpp"
#include "platform/ui/EmitterCell.hpp"
#include "platform/ui/Layer.hpp"

namespace platform {

// Where particles are born: at `emitterPosition` (point), or spread evenly along a horizontal line of
// `emitterSize.width` centred on it (line).
enum class EmitterShape { point, line };

// A layer that births, moves and draws particles of its cells. The simulation follows the current
// clock: every read or drawing first brings it to the clock's now, so with the manual clock it is
// exact and repeatable (and the random generator is seedable). Births fall at exact times
// (every 1 ÷ rate seconds of a cell), so over time the count of live particles of a cell tends to
// birthRate × lifetime, whatever the frame rate. The first cell births one interval after its cells
// were set; cell i a fraction i·φ (mod 1, φ the golden ratio) of its interval sooner, so cells of
// one rate birth out of step rather than in waves.
//
// The layer's `birthRate` and `lifetime` multiply those of its cells for particles born from then on:
// a lifetime of 0 births nothing new while the particles in flight live out their lives.
class EmitterLayer : public Layer {
public:
    struct Particle {
        std::size_t cell = 0;
        double bornAt = 0;      // seconds since the layer was made
        double lifetime = 0;
        Point start;
        Point velocity;         // points per second
        double spin = 0;
        double scale = 1;
        double scaleSpeed = 0;
        // Where it is, its rotation (radians) and scale at `time` (seconds since the layer was made).
        Point position(double time) const { return start + velocity * (time - bornAt); }
        double rotation(double time) const { return spin * (time - bornAt); }
        double scaleAt(double time) const;
    };

    EmitterLayer();

    float birthRate() const { return birthRate_; }
    void setBirthRate(float rate);
    float lifetime() const { return lifetime_; }
    void setLifetime(float lifetime);

    EmitterShape emitterShape = EmitterShape::point;
    Point emitterPosition;
    Size emitterSize;

    const std::vector<EmitterCell>& emitterCells() const { return cells_; }
    // New cells start birthing from now.
    void setEmitterCells(std::vector<EmitterCell> cells);

    void setSeed(std::uint64_t seed);

    // Brings the simulation to the clock's now.
    void advance();
    std::size_t particleCount();
    const std::vector<Particle>& particles();
    // Seconds since the layer was made, on the clock.
    double localTime() const;

    bool isAnimating() const override;

protected:
    void drawContent(Canvas& canvas) override;

private:
    void advanceTo(double time);
    void birth(std::size_t cellIndex, double at);
    double unit();    // [0, 1)
    double signedUnit() { return unit() * 2 - 1; }

    TimePoint origin_;
    double simulated_ = 0;
    float birthRate_ = 1;
    float lifetime_ = 1;
    std::vector<EmitterCell> cells_;
    std::vector<Bitmap> tinted_;   // each cell's contents multiplied by its colour
    std::vector<double> pending_;  // fraction of the next birth accumulated per cell
    std::vector<Particle> particles_;
    std::uint64_t random_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace platform
