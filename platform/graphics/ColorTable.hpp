#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Color.hpp"

namespace platform {

// Named colours read from a small JSON map:
//   { "primaryColor": "#34C759", "backgroundColor": { "light": "#FFFFFF", "dark": "#000000CC" } }
// A name with only one value uses it in both appearances.
class ColorTable {
public:
    ColorTable() = default;
    // Throws TypedError<GraphicsError>: invalidColorTable for malformed text.
    static ColorTable fromJSON(std::string_view text);
    // Throws platform::FileError (with the path) or invalidColorTable.
    static ColorTable load(const std::filesystem::path& path);

    std::optional<Color> color(std::string_view name, ColorScheme scheme = ColorScheme::light) const;
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Color light;
        Color dark;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace platform
