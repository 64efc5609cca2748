/*
 * Draws a bound value as a wedge over a disc; one reading per body feeds both the wedge and the
 * animation key, so a change of progress is what starts the sweep.
 */
#include "ui/Components/Other/ProgressPie.hpp"

#include "ui/Components/Shapes/PieShape.hpp"

namespace ovrix {

using namespace platform;

AnyView ProgressPie::body() const {
    const double value = progress.get();
    return Circle()
        .fill(theme->backgroundColor())
        .overlay(PieShape(value).padding(innerPadding).foregroundColor(theme->primaryColor()))
        .frame(FlexFrame{.maxWidth = infinity})
        .animation(Animation::linear(animationDuration), value)
        .aspectRatio(std::nullopt, ContentMode::aspectFit);
}

}  // namespace ovrix
