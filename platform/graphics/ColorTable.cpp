/*
 * Turns a JSON map of colour names into a table with a light and a dark colour for each name.
 * Loading reads the file's text, parses it and checks each value before storing it, so one bad
 * colour raises an error and no partial table comes back. Lookups then choose between the two
 * stored colours by scheme.
 */
#include "platform/graphics/ColorTable.hpp"

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/JSONError.hpp"
#include "platform/foundation/JSONReader.hpp"
#include "platform/graphics/GraphicsError.hpp"

namespace platform {

namespace {
// `value` is absent for null.
Color parseColor(const std::optional<JSONReader>& value, const std::string& name) {
    std::optional<std::string> hex;
    try {
        // An absent value and one that is not a string both leave `hex` empty, so they share the
        // error below, which names the colour.
        if (value) hex = value->string();
    } catch (const TypedError<JSONError>&) {
    }
    if (!hex) raise(GraphicsError::invalidColorTable, "colour \"" + name + "\" is not a string");
    auto color = Color::fromHex(*hex);
    if (!color) raise(GraphicsError::invalidColorTable, "colour \"" + name + "\" is not #RRGGBB[AA]");
    return *color;
}
}  // namespace

// Read through JSONReader, whose documents are torn down without allocating: running out while the
// table is read is a std::bad_alloc, never the end of the process.
ColorTable ColorTable::fromJSON(std::string_view text) {
    std::optional<JSONReader> root;
    try {
        root = JSONReader::parse(text);
    } catch (const TypedError<JSONError>& e) {
        raise(GraphicsError::invalidColorTable, e.message());
    }
    if (!root->isObject()) raise(GraphicsError::invalidColorTable, "the top level is not an object");
    ColorTable table;
    for (const auto& name : root->keys()) {
        const auto value = root->optional(name);
        Entry entry;
        if (value && value->isObject()) {
            if (!value->contains("light")) raise(GraphicsError::invalidColorTable, "\"" + name + "\" has no light value");
            entry.light = parseColor(value->optional("light"), name);
            // A missing dark key falls back to light, but a dark key holding null is an error, as
            // parseColor then gets no value.
            entry.dark = value->contains("dark") ? parseColor(value->optional("dark"), name) : entry.light;
        } else {
            entry.light = entry.dark = parseColor(value, name);
        }
        table.entries_.emplace(name, entry);
    }
    return table;
}

ColorTable ColorTable::load(const std::filesystem::path& path) {
    // Outside the try: a failure to read passes through with its own type, and only table errors
    // get the path put in front.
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
