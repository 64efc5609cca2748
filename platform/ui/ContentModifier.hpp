#pragma once
#include <cstddef>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/ui/Primitive.hpp"

namespace platform {

// A base for modifiers with one content view: `struct CardFrame : ContentModifier<CardFrame> { ... }`.
template <class Self>
class OVRIX_API ContentModifier : public PrimitiveView<Self> {
public:
    explicit ContentModifier(AnyView wrapped) : content(std::move(wrapped)) {}
    void children(std::vector<AnyView>& out) const override { out.push_back(content); }
    AnyView content;
};

// A modifier of the runtime whose erased storage and bases are compiled once, in the runtime's library
// (see PLATFORM_UI_PRIMITIVE_ELSEWHERE).
#define PLATFORM_UI_MODIFIER_ELSEWHERE(Type) \
    PLATFORM_UI_PRIMITIVE_ELSEWHERE(Type);   \
    extern template class ContentModifier<Type>
#define PLATFORM_UI_MODIFIER_HERE(Type) \
    PLATFORM_UI_PRIMITIVE_HERE(Type);   \
    template class ContentModifier<Type>

// The content's single laid-out node, or the content node itself (laid out as an overlay).
OVRIX_API Node& contentNode(Node& node, std::size_t index = 0);

}  // namespace platform
