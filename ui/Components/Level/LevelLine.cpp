/*
 * Composes a fixed row from two rotated squares with a stroked line between them, the line taking
 * the width the diamonds leave over.
 */
#include "ui/Components/Level/LevelLine.hpp"

#include "platform/ui/Stacks.hpp"
#include "ui/Components/Level/Line.hpp"

namespace ovrix {

using namespace platform;

namespace {

// The rotation follows the frame, so layout still counts 10 by 10 while the drawn diamond spans
// about 14.1 points from corner to corner.
AnyView diamond() { return Rectangle().fill(Color::black()).frame(10, 10).rotationEffect(Angle::degrees(45)); }

}  // namespace

AnyView LevelLine::body() const {
    // The single entry serves as dash and gap alike; the round caps add 1 point at each end, so 16
    // points are painted and 12 stay open.
    const StrokeStyle dashes{.lineWidth = 2, .lineCap = LineCap::round, .lineJoin = LineJoin::miter, .miterLimit = 10,
                             .dash = {14}, .dashPhase = 0};
    AnyView segment = Line()
                          .stroke(ForegroundStyle{}, dashes)
                          .foregroundColor(Color::black())
                          .frame(std::nullopt, 3.0)
                          .padding(Edges::horizontal)
                          .padding(Edges::top, 4);
    return HStack({diamond(), segment, diamond()}).padding();
}

AnyView LevelLine_Previews::previews() { return LevelLine(); }

}  // namespace ovrix
