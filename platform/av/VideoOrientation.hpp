/*
 * Gives video orientations and stabilization modes fixed integer values, with automatic
 * stabilization negative.
 */
#pragma once

namespace platform::av {

enum class VideoOrientation { portrait = 1, portraitUpsideDown = 2, landscapeRight = 3, landscapeLeft = 4 };

enum class VideoStabilizationMode { off = 0, standard = 1, cinematic = 2, automatic = -1 };

}  // namespace platform::av
