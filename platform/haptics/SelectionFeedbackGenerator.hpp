#pragma once

#include <cstdint>

namespace platform::haptics {

// The tick of a changed selection (a button press).
class SelectionFeedbackGenerator {
public:
    SelectionFeedbackGenerator();
    // Readies the hardware ahead of a haptic; there is none here.
    void prepare() {}
    void selectionChanged();

private:
    std::uint64_t id_;
};

}  // namespace platform::haptics
