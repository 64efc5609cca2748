/*
 * Draws a coloured veil with a clear window over whatever lies beneath. The colour case picks one
 * tint and, for green and red, a layer of stripes; the window comes last and erases what the group
 * has drawn so far. The geometry reader supplies the size from which the stripes are laid out.
 */
#include "ui/Components/Overlays/CameraCutOutOverlay.hpp"

#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "ui/Components/Shapes/DashShape.hpp"

namespace ovrix {

using namespace platform;

AnyView CameraCutOutOverlay::body() const {
    const CutoutColor look = color;
    const Color neutral = theme->primaryIconColor().opacity(0.25);
    const Color success = theme->successColor().opacity(0.95);
    const Color error = theme->errorColor().opacity(0.95);
    // The colours are resolved beforehand and captured by value, so the closure holds no reference
    // to this view.
    return GeometryReader([look, neutral, success, error](const GeometryProxy& geometry) {
               const double w = geometry.size.width;
               // With w = 400 and h = 800 the stripe square has a side of 1600; turned by 45° it
               // covers |x| + |y| up to about 1131 from the centre, while a screen corner lies at
               // 200 + 400 = 600. Full cover holds while w stays below about 1.83 h.
               const double h = geometry.size.height;
               // A square of twice the height, so that the slanted stripes reach every corner of an
               // upright screen.
               AnyView stripes = HStack({DashShape(12)
                                             .frame(2 * h, 2 * h)
                                             .foregroundColor(Color::white().opacity(0.25))
                                             .opacity(0.5)})
                                     .rotationEffect(Angle::degrees(look == CutoutColor::green ? 45 : -45))
                                     .frame(w, h);
               // White only supplies full alpha: destinationOut keeps the destination times (1 −
               // source alpha), so opaque pixels clear the veil. The hole must stay last in the
               // stack, and the compositing group must stay around it, or the erasing would reach
               // the content beneath. The bottom paddings add up to 20 + 30 = 50.
               AnyView hole = RoundedRectangle(18)
                                  .padding(20)
                                  .padding(Edges::bottom, 30)
                                  .foregroundColor(Color::white())
                                  .blendMode(BlendMode::destinationOut);
               return AnyView(ZStack({
                   If(look == CutoutColor::black, ColorView(neutral).edgesIgnoringSafeArea(Edges::all)),
                   If(look == CutoutColor::green, ColorView(success).edgesIgnoringSafeArea(Edges::all)),
                   If(look == CutoutColor::red, ColorView(error).edgesIgnoringSafeArea(Edges::all)),
                   If(look != CutoutColor::black, stripes),
                   hole,
               }));
           })
        .edgesIgnoringSafeArea(Edges::bottom)
        .compositingGroup();
}

AnyView CameraCutOutOverlay_Previews::previews(CutoutColor color) {
    return ZStack({ColorView(Color::white()).edgesIgnoringSafeArea(Edges::all), CameraCutOutOverlay(color)});
}

}  // namespace ovrix
