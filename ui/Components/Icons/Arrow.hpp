#pragma once

namespace ovrix {

// The direction of an arrow hint.
enum class Arrow { up, down, left, right };

}  // namespace ovrix
