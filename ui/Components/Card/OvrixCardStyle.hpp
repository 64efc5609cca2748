#pragma once

namespace ovrix {

// How an OvrixCard looks and where it stands: a centred alert, or a banner across the width at the
// top or the bottom of its container.
enum class OvrixCardStyle { alert, bannerTop, bannerBottom };

}  // namespace ovrix
