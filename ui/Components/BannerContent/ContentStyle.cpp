/*
 * Supplies the building blocks of the card and banner contents. The small helpers feed the larger
 * ones: stepCard() joins boldCentred() and column(), and primaryButton() is actionButton() with a
 * fixed style, so a change to a small one shows in every content built on it.
 */
#include "ui/Components/BannerContent/ContentStyle.hpp"

#include "Shared/OvrixBundle.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui/Other/HapticFeedback.hpp"
#include "ui/Styles/PrimaryActionButtonStyle.hpp"

namespace ovrix::content_style {

using namespace platform;

Text localized(const LocalizedStringKey& key) { return Text(key.key(), ovrixBundle()); }

AnyView boldCentred(const AnyView& text, const Font& font, std::optional<Color> color) {
    AnyView bold = text.font(font.bold());
    // Without a colour no modifier is added, so the text keeps the colour it inherits.
    if (color) bold = bold.foregroundColor(*color);
    return bold.multilineTextAlignment(TextAlignment::center);
}

AnyView column(std::vector<AnyView> children) {
    return VStack(HorizontalAlignment::center, std::move(children)).padding();
}

AnyView stepCard(const LocalizedStringKey& titleKey, const Font& titleFont, const AnyView& illustration) {
    return column({boldCentred(localized(titleKey), titleFont), illustration});
}

AnyView illustration(const Image& image, double width, double height) {
    // The padding comes after the frame, so it lies outside the given size and the picture is not
    // shrunk.
    return image.resizable().frame(width, height).padding();
}

AnyView actionButton(const LocalizedStringKey& titleKey, std::shared_ptr<const ButtonStyle> style,
                     platform::Closure<void()> action) {
    return Button(
               [action = std::move(action)] {
                   // The tick comes before the action, which is called unchecked, so callers must
                   // pass one that can run.
                   HapticFeedback::button();
                   action();
               },
               localized(titleKey))
        .buttonStyle(std::move(style))
        .padding(Edges::top);
}

AnyView primaryButton(const LocalizedStringKey& titleKey, platform::Closure<void()> action) {
    return actionButton(titleKey, std::make_shared<PrimaryActionButtonStyle>(), std::move(action));
}

}  // namespace ovrix::content_style
