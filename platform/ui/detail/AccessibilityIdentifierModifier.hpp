/*
 * Attaches a string to a view without adding anything to tree dumps: the modifier reports itself
 * transparent and hidden there.
 */
#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"

namespace platform {

// A name for tests to find the view by.
class AccessibilityIdentifierModifier : public ContentModifier<AccessibilityIdentifierModifier> {
public:
    AccessibilityIdentifierModifier(AnyView content, std::string identifier)
        : ContentModifier(std::move(content)), identifier(std::move(identifier)) {}
    std::string name() const override { return "AccessibilityIdentifier"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    // The identifier is all this modifier adds, so a changed string is reported as a different
    // layout.
    bool sameLayout(const AccessibilityIdentifierModifier& o) const { return identifier == o.identifier; }
    std::string identifier;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(AccessibilityIdentifierModifier);

}  // namespace platform
