#pragma once
#include <string>

#include "platform/functional/Closure.hpp"
#include "platform/ui/View.hpp"

namespace platform {

// What a geometry reader's content sees of it.
struct GeometryProxy {
    Size size;
    // The unsafe areas at each edge: how far they reach into the reader's frame, or, at an edge the
    // reader shares with the safe area, how far they lie beyond it (a reader inside the safe area at
    // the bottom of a phone sees the home indicator's 34 points).
    EdgeInsets safeAreaInsets;
    // The reader's frame in the root's space.
    Rect frame;
    bool operator==(const GeometryProxy&) const = default;
};

// Takes all the space offered and builds its content from its own size; the content sits at its
// top-leading corner.
class GeometryReader : public PrimitiveValue<GeometryReader> {
public:
    explicit GeometryReader(Closure<AnyView(const GeometryProxy&)> content) : content(std::move(content)) {}
    Closure<AnyView(const GeometryProxy&)> content;
};

PLATFORM_UI_VALUE_ELSEWHERE(GeometryReader);

}  // namespace platform
