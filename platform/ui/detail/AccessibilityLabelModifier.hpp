#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/Text.hpp"

namespace platform {

// What a screen reader says for the view: a Text (a localized key, looked up in the main bundle
// unless the Text names another, or verbatim). Nothing reads it aloud on this platform; it shows in
// tree dumps (`AccessibilityLabel "Camera feed"`) and tests find the view by it.
class AccessibilityLabelModifier : public ContentModifier<AccessibilityLabelModifier> {
public:
    AccessibilityLabelModifier(AnyView content, Text label) : ContentModifier(std::move(content)), label(std::move(label)) {}
    std::string name() const override { return "AccessibilityLabel"; }
    bool isTransparent() const override { return true; }
    void describe(const Node&, std::string& out) const override { out += " \"" + label.string() + "\""; }
    bool sameLayout(const AccessibilityLabelModifier& o) const { return label.sameLayout(o.label); }
    Text label;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(AccessibilityLabelModifier);

}  // namespace platform
