#pragma once

namespace platform {

// Whether the processor this runs on has AVX2: the passes that have a wider form take it then.
bool hasAvx2();

}  // namespace platform
