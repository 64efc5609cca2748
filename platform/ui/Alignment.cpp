/*
 * Turns alignments into fractions of the free space around a child, and provides the unbounded
 * size proposal and a text form of proposals.
 */
#include "platform/ui/Alignment.hpp"

#include <limits>

namespace platform {

double alignmentFraction(HorizontalAlignment a) {
    switch (a) {
        case HorizontalAlignment::leading: return 0;
        case HorizontalAlignment::center: return 0.5;
        case HorizontalAlignment::trailing: return 1;
    }
    // Reached only by a value outside the enumerators, which counts as centred.
    return 0.5;
}

double alignmentFraction(VerticalAlignment a) {
    switch (a) {
        case VerticalAlignment::top: return 0;
        case VerticalAlignment::center: return 0.5;
        case VerticalAlignment::bottom: return 1;
    }
    return 0.5;
}

// A child 40 wide in a container 100 wide at x = 10 goes to 40 when centred and 70 when trailing.
// A larger child has negative free space, so centring makes it overhang both sides equally.
Point Alignment::place(Size size, const Rect& container) const {
    return {container.origin.x + (container.size.width - size.width) * alignmentFraction(horizontal),
            container.origin.y + (container.size.height - size.height) * alignmentFraction(vertical)};
}

ProposedSize ProposedSize::infinity() {
    return {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
}

// Numbers carry six decimals: a width of 10 with no height reads "10.000000xnil".
std::string ProposedSize::description() const {
    auto one = [](std::optional<double> v) { return v ? std::to_string(*v) : std::string("nil"); };
    return one(width) + "x" + one(height);
}

}  // namespace platform
