#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/functional/Closure.hpp"
#include "platform/graphics/Font.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/LocalizedStringKey.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/View.hpp"

// What the cards' and banners' contents share: their texts, their column, their one button and their
// illustrations.
namespace ovrix::content_style {

// The text of `key` in the framework's own strings table (a key without an entry shows itself).
platform::Text localized(const platform::LocalizedStringKey& key);

// `text` in `font` at bold weight, in `color` when one is given, its lines centred.
platform::AnyView boldCentred(const platform::AnyView& text, const platform::Font& font,
                              std::optional<platform::Color> color = std::nullopt);

// The children top to bottom, centred, with the default spacing, the whole column padded on every
// edge. It brings no colour: what sets none takes the foreground colour in force where the content
// is shown, the platform's label colour where nobody chose one.
platform::AnyView column(std::vector<platform::AnyView> children);

// A step's instruction card: its title, bold and centred, above its illustration, in a column.
platform::AnyView stepCard(const platform::LocalizedStringKey& titleKey, const platform::Font& titleFont,
                           const platform::AnyView& illustration);

// A picture stretched to exactly `width` × `height` points, whatever its proportions, then padded.
platform::AnyView illustration(const platform::Image& image, double width, double height);

// A button labelled with the text of `titleKey` in `style`, set off from what is above. A press gives
// the button tick, then runs `action`.
platform::AnyView actionButton(const platform::LocalizedStringKey& titleKey,
                               std::shared_ptr<const platform::ButtonStyle> style, platform::Closure<void()> action);
// The content's main button, in the primary style.
platform::AnyView primaryButton(const platform::LocalizedStringKey& titleKey, platform::Closure<void()> action);

}  // namespace ovrix::content_style
