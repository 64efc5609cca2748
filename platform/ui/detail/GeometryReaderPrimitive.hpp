#pragma once
#include <string>
#include <vector>

#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a GeometryReader: its layout, drawing and place in tree dumps.
class GeometryReaderPrimitive final : public PrimitiveOf<GeometryReaderPrimitive, GeometryReader> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return "GeometryReader"; }
    void childrenFor(Node& node, std::vector<AnyView>& out) const override;
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node& node, const Rect& frame) const override;
};

}  // namespace platform::ui_detail
