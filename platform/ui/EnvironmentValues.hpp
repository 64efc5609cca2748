#pragma once
#include <concepts>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/graphics/Font.hpp"
#include "platform/graphics/TextLayout.hpp"

namespace platform {

class ButtonStyle;

namespace ui_detail {
template <class K>
struct EnvironmentKeyValue {
    using type = K;
};
template <class K>
    requires requires { typename K::Value; }
struct EnvironmentKeyValue<K> {
    using type = typename K::Value;
};
}  // namespace ui_detail

// The value type of an environment key: `K::Value`, or `K` itself when the key is its own value.
template <class K>
using EnvironmentValueOf = typename ui_detail::EnvironmentKeyValue<K>::type;

// The default of key `K`: `K::defaultValue()` (or the static member `K::defaultValue`).
template <class K>
EnvironmentValueOf<K> environmentDefault() {
    if constexpr (requires { K::defaultValue(); }) {
        return K::defaultValue();
    } else {
        return K::defaultValue;
    }
}

// Values that flow down the view tree. Immutable and shared: a write makes a new set for the subtree.
class OVRIX_API EnvironmentValues {
public:
    EnvironmentValues();

    template <class K>
    EnvironmentValueOf<K> get() const {
        if (const auto* v = find(typeid(K))) return *static_cast<const EnvironmentValueOf<K>*>(v);
        return environmentDefault<K>();
    }
    // Null when no writer above set the key.
    template <class K>
    const EnvironmentValueOf<K>* written() const {
        return static_cast<const EnvironmentValueOf<K>*>(find(typeid(K)));
    }
    template <class K>
    EnvironmentValues setting(EnvironmentValueOf<K> value) const {
        return setting(typeid(K), std::make_shared<const EnvironmentValueOf<K>>(std::move(value)));
    }
    template <class K>
    void set(EnvironmentValueOf<K> value) {
        *this = setting<K>(std::move(value));
    }

    // Same shared set (no writer between the two nodes).
    bool isSameAs(const EnvironmentValues& other) const { return entries_ == other.entries_; }

    // Built-in values.
    Font font() const;
    std::optional<Color> foregroundColor() const;
    // The foreground colour set above, else the label colour of the scheme: black, white in the dark.
    Color foregroundColorOrDefault() const;
    bool isEnabled() const;
    bool allowsHitTesting() const;
    ColorScheme colorScheme() const;

private:
    struct Entry {
        std::type_index key;
        std::shared_ptr<const void> value;
    };
    const void* find(std::type_index key) const;
    EnvironmentValues setting(std::type_index key, std::shared_ptr<const void> value) const;
    std::shared_ptr<const std::vector<Entry>> entries_;
};

enum class TextCase { uppercase, lowercase };

struct OVRIX_API FontKey {
    using Value = Font;
    static Font defaultValue() { return Font::body(); }
};
// Absent: the default foreground (black).
struct OVRIX_API ForegroundColorKey {
    using Value = std::optional<Color>;
    static Value defaultValue() { return std::nullopt; }
};
struct OVRIX_API MultilineTextAlignmentKey {
    using Value = TextAlignment;
    static Value defaultValue() { return TextAlignment::leading; }
};
struct OVRIX_API TextCaseKey {
    using Value = std::optional<TextCase>;
    static Value defaultValue() { return std::nullopt; }
};
// The locale texts are cased by (`textCase`); by default the user's, read at each use.
struct OVRIX_API LocaleKey {
    using Value = Locale;
    static Value defaultValue() { return Locale::current(); }
};
struct OVRIX_API LineLimitKey {
    using Value = std::optional<int>;
    static Value defaultValue() { return std::nullopt; }
};
struct OVRIX_API IsEnabledKey {
    using Value = bool;
    static bool defaultValue() { return true; }
};
struct OVRIX_API AllowsHitTestingKey {
    using Value = bool;
    static bool defaultValue() { return true; }
};
// The appearance named colours resolve in (light unless a host or a view above says otherwise).
struct OVRIX_API ColorSchemeKey {
    using Value = ColorScheme;
    static Value defaultValue() { return ColorScheme::light; }
};
// Null: the default button style.
struct OVRIX_API ButtonStyleKey {
    using Value = std::shared_ptr<const ButtonStyle>;
    static Value defaultValue() { return nullptr; }
};

}  // namespace platform
