#pragma once

#include <cstdint>

#include "platform/haptics/HapticRecorder.hpp"

namespace platform::haptics {

// The haptic of a physical collision, in one of five styles.
class ImpactFeedbackGenerator {
public:
    using FeedbackStyle = ImpactFeedbackStyle;

    explicit ImpactFeedbackGenerator(FeedbackStyle style);
    void prepare() {}
    void impactOccurred();
    FeedbackStyle style() const { return style_; }

private:
    FeedbackStyle style_;
    std::uint64_t id_;
};

}  // namespace platform::haptics
