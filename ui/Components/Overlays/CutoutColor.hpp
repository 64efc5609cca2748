#pragma once

namespace ovrix {

// The look of the camera cut-out: `black` while there is no verdict to show, `green` while the person
// is positioned, `red` while a positioning rule fails.
enum class CutoutColor { black, green, red };

}  // namespace ovrix
