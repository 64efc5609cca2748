#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Text.hpp"
#include "platform/ui/detail/PrimitiveOf.hpp"

namespace platform::ui_detail {

// What the runtime asks of a Text: its layout, drawing and place in tree dumps.
class TextPrimitive final : public PrimitiveOf<TextPrimitive, Text> {
public:
    using PrimitiveOf::PrimitiveOf;
    std::string name() const override { return "Text"; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override;
    void place(Node&, const Rect&) const override {}
    void draw(Node& node, DisplayListBuilder& builder) const override;
    void describe(const Node& node, std::string& out) const override;
    bool hitsContent(const Node& node, Point p) const override;

private:
    std::shared_ptr<const TextLayout> layout(Node& node, std::optional<double> width) const;
};

}  // namespace platform::ui_detail
