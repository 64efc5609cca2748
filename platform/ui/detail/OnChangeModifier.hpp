#pragma once
#include <memory>
#include <string>

#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/detail/ChangeHandler.hpp"

namespace platform {

// Runs its action with the new value when the value differs (==) from the previous evaluation's;
// never for the first value.
class OnChangeModifier : public ContentModifier<OnChangeModifier> {
public:
    OnChangeModifier(AnyView content, std::unique_ptr<const ui_detail::ChangeHandler> handler);
    std::string name() const override { return "OnChange"; }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    void update(Node& node, const ViewStorage& previous) const override;
    bool sameLayout(const OnChangeModifier&) const { return true; }
    const std::type_info& identityType() const { return handler->identityType(); }
    std::shared_ptr<const ui_detail::ChangeHandler> handler;
};

PLATFORM_UI_MODIFIER_ELSEWHERE(OnChangeModifier);

}  // namespace platform
