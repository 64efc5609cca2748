#pragma once

#include <cstddef>
#include <optional>

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"

namespace ovrix {

// Which view of a feedback banner an input selects; each is a branch of its own (its number is the
// branch's identity). The three notices share one: they differ only in their words.
enum class FeedbackBranch : std::size_t { none = 1, notice = 2, approved = 3, failed = 4 };

FeedbackBranch feedbackBranch(const std::optional<DetectionFeedback>& result);

}  // namespace ovrix
