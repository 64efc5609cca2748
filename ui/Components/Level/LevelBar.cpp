/*
 * Draws the bar in two layers, a coloured rounded rectangle and a white hatch over it; state picks
 * the colour in color() and the slant of the hatch in body().
 */
#include "ui/Components/Level/LevelBar.hpp"

#include "platform/ui/Stacks.hpp"
#include "ui/Components/Shapes/DashShape.hpp"

namespace ovrix {

using namespace platform;

Color LevelBar::color() const { return state == LevelState::good ? theme->successColor() : theme->errorColor(); }

AnyView LevelBar::body() const {
    const Color barColor = color();
    AnyView bar = RoundedRectangle(8)
                      .fill(barColor)
                      .frame(std::nullopt, height)
                      .overlay(RoundedRectangle(8).stroke(barColor, 2));
    // The mask is applied after the rotation so that it stays level; applied before, it would tilt
    // with the stripes. The two opacities multiply: 0.3 × 0.5 = 0.15.
    AnyView hatch = DashShape(12)
                        .frame(std::nullopt, 400.0)
                        .foregroundColor(Color::white().opacity(0.3))
                        .opacity(0.5)
                        .rotationEffect(Angle::degrees(state == LevelState::good ? 45 : -45))
                        .mask(RoundedRectangle(8).frame(std::nullopt, height));
    return ZStack({bar, hatch}).frame(std::nullopt, height);
}

AnyView LevelBar_Previews::previews() {
    return VStack({LevelBar(LevelState::bad), LevelBar(LevelState::good)}).padding();
}

}  // namespace ovrix
