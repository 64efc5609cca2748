/*
 * Builds the leveling card from the shared content helpers, with its button as the only way it
 * acts on the presenter.
 */
#include "ui/Components/BannerContent/Leveling/AlertLevelingContent.hpp"

#include "ui/Components/BannerContent/ContentStyle.hpp"
#include "ui/Theme/ImageTokens.hpp"

namespace ovrix {

using namespace platform;
using namespace content_style;

AnyView AlertLevelingContent::body() const {
    // Title and message both go through this helper, so they share the title font and colour.
    auto text = [&](const LocalizedStringKey& key) {
        return boldCentred(localized(key), theme->titleFont(), theme->titleTextColor());
    };
    return column({
        text("Leveling.Step.Title"),
        illustration(ImageTokens::phonePosition(), 109, 219),
        text("Leveling.Step.Message"),
        primaryButton("Leveling.Button.LevelPhone", [isPresented = isPresented] { isPresented.set(false); }),
    });
}

AnyView AlertLevelingContent_Previews::previews() { return AlertLevelingContent(Binding<bool>::constant(true)); }

}  // namespace ovrix
