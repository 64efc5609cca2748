#pragma once
#include <optional>
#include <string>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Geometry.hpp"

namespace platform {

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

struct OVRIX_API Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;

    static constexpr Alignment center() { return {}; }
    static constexpr Alignment leading() { return {HorizontalAlignment::leading, VerticalAlignment::center}; }
    static constexpr Alignment trailing() { return {HorizontalAlignment::trailing, VerticalAlignment::center}; }
    static constexpr Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
    static constexpr Alignment bottom() { return {HorizontalAlignment::center, VerticalAlignment::bottom}; }
    static constexpr Alignment topLeading() { return {HorizontalAlignment::leading, VerticalAlignment::top}; }
    static constexpr Alignment topTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::top}; }
    static constexpr Alignment bottomLeading() { return {HorizontalAlignment::leading, VerticalAlignment::bottom}; }
    static constexpr Alignment bottomTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::bottom}; }
    constexpr bool operator==(const Alignment&) const = default;

    // Where a child of `size` goes inside `container` (top-left corner, unrounded).
    Point place(Size size, const Rect& container) const;
};

// 0 for leading/top, 0.5 for centre, 1 for trailing/bottom.
OVRIX_API double alignmentFraction(HorizontalAlignment a);
OVRIX_API double alignmentFraction(VerticalAlignment a);

// A size offered by a parent. An absent dimension asks for the child's ideal length; 0 asks for its
// minimum and infinity for its maximum.
struct OVRIX_API ProposedSize {
    std::optional<double> width;
    std::optional<double> height;

    static ProposedSize unspecified() { return {}; }
    static ProposedSize zero() { return {0.0, 0.0}; }
    static ProposedSize infinity();
    static ProposedSize of(Size size) { return {size.width, size.height}; }
    // Absent dimensions replaced by `fallback`.
    Size replacingUnspecified(Size fallback = {10, 10}) const {
        return {width.value_or(fallback.width), height.value_or(fallback.height)};
    }
    std::optional<double> along(bool horizontal) const { return horizontal ? width : height; }
    bool operator==(const ProposedSize&) const = default;
    std::string description() const;
};

}  // namespace platform
