/*
 * Hands the content's subtree an environment in which one key has been edited by a closure. The
 * closure starts from the inherited value, so nested transforms build on each other, outermost
 * first.
 */
#pragma once
#include <string>

#include "platform/functional/Closure.hpp"
#include "platform/ui/ContentModifier.hpp"
#include "platform/ui/EnvironmentValues.hpp"
#include "platform/ui/detail/EnvironmentKeyName.hpp"

namespace platform {

// Changes the inherited value of key `K` for the content's subtree.
template <class K>
class EnvironmentTransform : public ContentModifier<EnvironmentTransform<K>> {
public:
    using Value = EnvironmentValueOf<K>;
    EnvironmentTransform(AnyView content, Closure<void(Value&)> change)
        : ContentModifier<EnvironmentTransform<K>>(std::move(content)), transform(std::move(change)) {}
    std::string name() const override { return ui_detail::keyName<K>(); }
    bool isTransparent() const override { return true; }
    bool showsInDump() const override { return false; }
    EnvironmentValues childEnvironment(const EnvironmentValues& env) const override {
        // The closure edits a copy, because env is const and views outside this subtree must keep
        // the old value.
        Value v = env.get<K>();
        transform(v);
        return env.setting<K>(std::move(v));
    }
    Closure<void(Value&)> transform;
};

}  // namespace platform
