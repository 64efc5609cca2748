#pragma once
#include <memory>

#include "platform/ui/EnvironmentValues.hpp"
#include "platform/ui/Node.hpp"

namespace platform {

// A view member that reads environment key `K` (value type `EnvironmentValueOf<K>`) each time the
// view's body is evaluated: `Environment<ThemeKey> theme; ... theme->backgroundColor`.
template <class K>
class Environment : public DynamicProperty {
public:
    using Value = EnvironmentValueOf<K>;

    Environment() = default;
    Environment(const Environment& other) = default;
    Environment& operator=(const Environment& other) = default;

    const Value& get() const {
        if (!value_) {
            fallback_ = std::make_shared<const Value>(environmentDefault<K>());
            value_ = fallback_.get();
        }
        return *value_;
    }
    const Value& operator*() const { return get(); }
    const Value* operator->() const { return &get(); }

    void bind(Node& node, std::shared_ptr<void>&) const override {
        values_ = node.environment();
        value_ = values_.template written<K>();
        fallback_.reset();
    }

private:
    mutable EnvironmentValues values_;
    mutable const Value* value_ = nullptr;
    mutable std::shared_ptr<const Value> fallback_;
};

}  // namespace platform
