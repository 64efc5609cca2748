#pragma once

#include <memory>

#include "ui/Confetti/ConfettiView.hpp"

namespace ovrix {

// What tests and benchmarks see of the process-wide confetti presenter (ui/Confetti/Services/Confetti).
// Main thread only.
class SharedConfetti {
public:
    // The emitter view it lays over a window.
    static std::shared_ptr<ConfettiView> view();
    // Leaves the presenter as a process starts with it: idle, its view out of any window, without
    // layers.
    static void reset();
};

}  // namespace ovrix
