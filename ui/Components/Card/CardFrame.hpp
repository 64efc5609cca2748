#pragma once

#include <string>

#include "platform/ui/View.hpp"


namespace ovrix {

// A flexible frame whose minimum width never exceeds the width offered: a card asks for at least
// its minimum, but is never wider than the window it is in.
class CardFrame : public platform::ContentModifier<CardFrame> {
public:
    CardFrame(platform::AnyView content, platform::FlexFrame bounds)
        : ContentModifier(std::move(content)), bounds(bounds) {}

    std::string name() const override { return "CardFrame"; }
    platform::Size sizeThatFits(platform::Node& node, platform::ProposedSize proposal) const override;
    void place(platform::Node& node, const platform::Rect& frame) const override;
    bool sameLayout(const CardFrame& other) const { return bounds == other.bounds; }

    platform::FlexFrame bounds;
};

}  // namespace ovrix
