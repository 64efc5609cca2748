/*
 * Keeps environment values as a shared, immutable list of type-erased entries, at most one per key
 * type. A write builds a new list and leaves the old one to its holders, so a subtree can differ
 * from its parent. The built-in getters go through `get`, which falls back to the key's default.
 */
#include "platform/ui/EnvironmentValues.hpp"

namespace platform {

EnvironmentValues::EnvironmentValues() : entries_(std::make_shared<const std::vector<Entry>>()) {}

const void* EnvironmentValues::find(std::type_index key) const {
    for (const auto& e : *entries_) {
        // The pointer is borrowed: it lasts only while some set still holds the entry.
        if (e.key == key) return e.value.get();
    }
    return nullptr;
}

EnvironmentValues EnvironmentValues::setting(std::type_index key, std::shared_ptr<const void> value) const {
    auto copy = std::make_shared<std::vector<Entry>>();
    copy->reserve(entries_->size() + 1);
    bool replaced = false;
    for (const auto& e : *entries_) {
        if (e.key == key) {
            copy->push_back({key, value});
            replaced = true;
        } else {
            // Copies the pointer, so both sets share the unchanged value.
            copy->push_back(e);
        }
    }
    if (!replaced) copy->push_back({key, std::move(value)});
    EnvironmentValues result;
    result.entries_ = std::move(copy);
    return result;
}

Font EnvironmentValues::font() const { return get<FontKey>(); }
std::optional<Color> EnvironmentValues::foregroundColor() const { return get<ForegroundColorKey>(); }

Color EnvironmentValues::foregroundColorOrDefault() const {
    return foregroundColor().value_or(colorScheme() == ColorScheme::dark ? Color::white() : Color::black());
}
bool EnvironmentValues::isEnabled() const { return get<IsEnabledKey>(); }
bool EnvironmentValues::allowsHitTesting() const { return get<AllowsHitTestingKey>(); }
ColorScheme EnvironmentValues::colorScheme() const { return get<ColorSchemeKey>(); }

}  // namespace platform
