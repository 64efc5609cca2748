/*
 * Stacks two bars, a disc and corner brackets in one colour, then flattens them before fading the
 * whole.
 */
#include "ui/Components/Overlays/ViewFinder.hpp"

#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui/Components/Overlays/ViewFinderShape.hpp"

namespace ovrix {

using namespace platform;

AnyView ViewFinder::body() const {
    const Color ink = theme->backgroundColor();
    // The stroke is centred on the path, so the brackets reach 4 points beyond the 125-point
    // square on each side, 133 in all.
    const StrokeStyle brackets{.lineWidth = 8, .lineCap = LineCap::round, .lineJoin = LineJoin::round, .miterLimit = 10};
    // Grouping must come before the opacity: layers faded one by one at 0.8 would add up to 1 −
    // 0.2 × 0.2 = 0.96 where two overlap, and the crossings would stand out.
    return ZStack({
               Rectangle().foregroundColor(ink).frame(std::nullopt, 8.0),
               Rectangle().foregroundColor(ink).frame(8.0, std::nullopt).ignoresSafeArea(),
               Circle().foregroundColor(ink).frame(75, 75),
               ViewFinderShape().stroke(ink, brackets).frame(125, 125),
           })
        .compositingGroup()
        .opacity(0.8);
}

AnyView ViewFinder_Previews::previews() {
    return ZStack({ColorView(Color::black()).edgesIgnoringSafeArea(Edges::all), ViewFinder()});
}

}  // namespace ovrix
