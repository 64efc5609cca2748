#include "platform/graphics/ColorTable.hpp"


#include <nlohmann/json.hpp>

#include "platform/foundation/FileManager.hpp"
#include "platform/graphics/GraphicsError.hpp"

namespace platform {

namespace {
Color parseColor(const nlohmann::json& value, const std::string& name) {
    if (!value.is_string()) raise(GraphicsError::invalidColorTable, "colour \"" + name + "\" is not a string");
    auto color = Color::fromHex(value.get<std::string>());
    if (!color) raise(GraphicsError::invalidColorTable, "colour \"" + name + "\" is not #RRGGBB[AA]");
    return *color;
}
}  // namespace

ColorTable ColorTable::fromJSON(std::string_view text) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        raise(GraphicsError::invalidColorTable, e.what());
    }
    if (!root.is_object()) raise(GraphicsError::invalidColorTable, "the top level is not an object");
    ColorTable table;
    for (const auto& [name, value] : root.items()) {
        Entry entry;
        if (value.is_object()) {
            if (!value.contains("light")) raise(GraphicsError::invalidColorTable, "\"" + name + "\" has no light value");
            entry.light = parseColor(value.at("light"), name);
            entry.dark = value.contains("dark") ? parseColor(value.at("dark"), name) : entry.light;
        } else {
            entry.light = entry.dark = parseColor(value, name);
        }
        table.entries_.emplace(name, entry);
    }
    return table;
}

ColorTable ColorTable::load(const std::filesystem::path& path) {
    std::string text = FileManager::defaultManager().readText(path.string());
    try {
        return fromJSON(text);
    } catch (const TypedError<GraphicsError>& e) {
        raise(GraphicsError::invalidColorTable, path.string() + ": " + e.message());
    }
}

std::optional<Color> ColorTable::color(std::string_view name, ColorScheme scheme) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return std::nullopt;
    return scheme == ColorScheme::dark ? it->second.dark : it->second.light;
}

}  // namespace platform
