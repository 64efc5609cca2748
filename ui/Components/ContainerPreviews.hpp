#pragma once

namespace ovrix {

// Adds the previews and demos of the cards, the blur, the pager and the bottom sheet.
void registerContainerPreviews();

}  // namespace ovrix
