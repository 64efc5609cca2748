#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Export.hpp"

namespace platform::sim {

// The eyes of someone in front of the phone, who glances at its screen a few times a second and
// reads what has come into sight: every text the windows show (platform::textsOnScreen) that they
// did not show at the glance before is handed to `read`. It reads what was drawn last, so a glance
// costs a walk over the windows' display lists, on the main run loop, between frames.
class OVRIX_API PersonsEyes {
public:
    static constexpr double glanceInterval = 0.2;

    explicit PersonsEyes(std::function<void(const std::string&)> read);
    ~PersonsEyes();
    PersonsEyes(const PersonsEyes&) = delete;
    PersonsEyes& operator=(const PersonsEyes&) = delete;

    // One glance now (the timer's; tests may call it).
    void glance();

private:
    struct Sight;
    std::shared_ptr<Sight> sight_;
};

}  // namespace platform::sim
