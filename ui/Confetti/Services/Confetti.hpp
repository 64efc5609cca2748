#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Window.hpp"
#include "ui/Confetti/ConfettiView.hpp"

namespace ovrix {

// The process-wide confetti presenter: one emitter view laid over a whole window, above everything
// else in it, that it starts and stops. Main thread only.
//
// Each burst that starts gets a number. A stop that belongs to a burst (the timer of a timed start,
// the stop of the screen that asked for it) ends that burst only: a burst started later is never
// cut short by an earlier one's stop. Once its last layer is gone the view leaves its window, so
// nothing of the framework stays laid over the host's screen.
class Confetti {
public:
    // Gives the view `animation`, `particles` and the current ConfettiConfiguration::particlesConfig(),
    // lays it over `window` (else the key window; with neither nothing is shown) and starts it. A
    // burst still releasing is left alone (the view prints its refusal).
    static void startAnimating(ConfettiAnimation animation, std::vector<ConfettiParticle> particles,
                               platform::Window* window = nullptr);
    // The same, and the burst it started is stopped after `duration` seconds.
    static void startAnimating(ConfettiAnimation animation, std::vector<ConfettiParticle> particles, double duration,
                               platform::Window* window = nullptr);
    // Stops whatever burst is releasing (animated: the particles in flight fall on).
    static void stopAnimating();
    static bool isReleasesParticles();

    // The forms above that tell which burst they started: its number, or 0 when none started.
    static std::uint64_t startBurst(ConfettiAnimation animation, std::vector<ConfettiParticle> particles,
                                    std::optional<double> duration, platform::Window* window);
    // Stops burst `burst` if it is the one releasing; any other number does nothing.
    static void stopBurst(std::uint64_t burst);

private:
    friend class SharedConfetti;  // what tests and benchmarks see of it (testing/confetti)
    class WindowLeaver;
    Confetti();
    static Confetti& shared();

    std::shared_ptr<ConfettiView> view_;
    std::shared_ptr<WindowLeaver> leaver_;
    std::uint64_t lastBurst_ = 0;
    std::uint64_t releasing_ = 0;  // the burst the view releases now, 0 when none
};

}  // namespace ovrix
