/*
 * Swings an upright arrow glyph into its direction: body() draws it at rotationAngle, and each
 * appearance takes a start and an end angle from turnFor() and springs between them.
 */
#include "ui/Components/Icons/ArrowIconView.hpp"

#include "platform/ui/Stacks.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui/Components/Icons/BadgeAnimation.hpp"
#include "ui/Components/Icons/HintIcon.hpp"
#include "ui/Theme/ImageTokens.hpp"

namespace ovrix {

using namespace platform;

namespace {
struct Turn {
    double start;
    double end;
};
// The glyph points up at 0, so the end angle alone gives the direction: down ends at 180, and
// starting from 90 makes that a quarter turn.
Turn turnFor(Arrow arrow) {
    switch (arrow) {
        case Arrow::up: return {-90, 0};
        case Arrow::down: return {90, 180};
        case Arrow::left: return {0, -90};
        case Arrow::right: return {0, 90};
    }
    return {0, 0};
}
}  // namespace

AnyView ArrowIconView::body() const {
    AnyView glyph = ImageTokens::arrowUp()
                        .foregroundColor(theme->primaryIconColor())
                        .scaleEffect(2)
                        .rotationEffect(Angle::degrees(*rotationAngle));
    return HintIcon::onCircle(theme->iconBackgroundColor(), glyph)
        .onAppear([arrow = arrow, rotation = rotationAngle] {
            const Turn turn = turnFor(*arrow);
            // Set outside withAnimation, so the glyph jumps to its start angle and only the turn
            // from there is animated.
            rotation.set(turn.start);
            withAnimation(BadgeAnimation::spring(), [&] { rotation.set(turn.end); });
        });
}

AnyView ArrowIconView_Previews::previews() {
    return HStack({ArrowIconView(Arrow::up), ArrowIconView(Arrow::down), ArrowIconView(Arrow::left),
                   ArrowIconView(Arrow::right)});
}

}  // namespace ovrix
