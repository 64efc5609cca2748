/*
 * Resolves colour names against a bundle's colour file and caches both the parsed files and the
 * resolved entries for the process. A lookup takes the catalogue's lock, tries the finished
 * entries, then goes through tableOf to the file and stores what it found. Failures are stored
 * too, so a bad name or file is reported once.
 */
#include "platform/graphics/NamedColor.hpp"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "platform/graphics/ColorTable.hpp"

namespace platform {

namespace {

struct Catalogue {
    std::mutex mutex;
    // Per bundle path: its colour file, or nothing when it has none (reported once).
    std::map<std::string, std::optional<ColorTable>, std::less<>> tables;
    // Per bundle path and name. Entries are never removed: colours point at them.
    std::map<std::string, std::unique_ptr<NamedColor>, std::less<>> entries;
};

// Built on the first call; C++ makes that initialisation safe between threads.
Catalogue& catalogue() {
    static Catalogue c;
    return c;
}

// Call with the catalogue's mutex held: it reads and changes tables without locking.
const std::optional<ColorTable>& tableOf(Catalogue& c, const Bundle& bundle) {
    if (auto it = c.tables.find(bundle.bundlePath()); it != c.tables.end()) return it->second;
    std::optional<ColorTable> table;
    if (auto path = bundle.pathForResource(NamedColor::kFileName, NamedColor::kFileType)) {
        try {
            table = ColorTable::load(*path);
        } catch (const std::exception& e) {
            // Running out says nothing of the file, which must not be kept as unreadable.
            if (isExhaustion(e)) throw;
            std::fprintf(stderr, "Color: %s\n", e.what());
        }
    } else {
        std::fprintf(stderr, "Color: no colour file \"%s.%s\" in %s\n", NamedColor::kFileName.data(),
                     NamedColor::kFileType.data(), bundle.bundlePath().c_str());
    }
    // An empty optional is stored as well, so a missing or unreadable file is not tried again. A
    // rethrown exhaustion never gets here, and a later lookup retries the file.
    return c.tables.emplace(bundle.bundlePath(), std::move(table)).first->second;
}

}  // namespace

const NamedColor& NamedColor::lookup(std::string_view name, const Bundle& bundle) {
    Catalogue& c = catalogue();
    // The newline keeps path and name apart: without it "/a" with "bc" and "/ab" with "c" would
    // share a key.
    std::string key = bundle.bundlePath() + '\n';
    key += name;
    std::lock_guard lock(c.mutex);
    if (auto it = c.entries.find(key); it != c.entries.end()) return *it->second;

    auto entry = std::make_unique<NamedColor>();
    entry->name = std::string(name);
    const auto& table = tableOf(c, bundle);
    auto light = table ? table->color(name, ColorScheme::light) : std::nullopt;
    if (light) {
        entry->light = *light;
        // Relies on the table answering for dark whenever it answers for light.
        entry->dark = *table->color(name, ColorScheme::dark);
        entry->found = true;
    } else {
        entry->light = entry->dark = missingColor();
        std::fprintf(stderr, "Color: no colour named \"%s\" in %s\n", entry->name.c_str(), bundle.bundlePath().c_str());
    }
    return *c.entries.emplace(std::move(key), std::move(entry)).first->second;
}

}  // namespace platform
