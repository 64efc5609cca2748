#pragma once

namespace ovrix {

// The look of the level bar: `good` while the phone stands level, `bad` otherwise.
enum class LevelState { good, bad };

}  // namespace ovrix
