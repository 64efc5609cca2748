/*
 * Narrows a boolean environment key for the content's subtree. It acts through childEnvironment
 * alone: the view is transparent and stays out of tree dumps.
 */
#pragma once
#include <string>

#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/EnvironmentValues.hpp"
#include "platform/ui/detail/EnvironmentKeyName.hpp"

namespace platform {

// `disabled(true)` and `allowsHitTesting(false)`: a false anywhere above stays false below.
template <class K>
class EnvironmentRestriction : public ContentModifier<EnvironmentRestriction<K>> {
public:
    EnvironmentRestriction(AnyView content, bool allowed) : ContentModifier<EnvironmentRestriction<K>>(std::move(content)), allowed(allowed) {}
    std::string name() const override { return ui_detail::keyName<K>(); }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    EnvironmentValues childEnvironment(const EnvironmentValues& env) const override {
        // Passing env on unchanged, rather than writing true, is what keeps an outer false: with
        // false outside and true inside, the content still reads false.
        return allowed ? env : env.setting<K>(false);
    }
    bool sameLayout(const EnvironmentRestriction& o) const { return allowed == o.allowed; }
    bool allowed;
};

}  // namespace platform
