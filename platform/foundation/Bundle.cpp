/*
 * Finds resources and translated strings in a folder. Path lookups keep nothing between calls,
 * while strings tables go through a cache in State, which copies of a Bundle share.
 * localizedString() chooses a localization through preferredLocalization(), which matches the
 * wanted languages against the .lproj folders on disk. A folder or table that cannot be read
 * counts as having nothing, but exhaustion is rethrown, so that a passing shortage is not taken
 * for a missing resource.
 */
#include "platform/foundation/Bundle.hpp"

#include "platform/foundation/Error.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/foundation/ProcessInfo.hpp"
#include "platform/foundation/ResourcesFolder.hpp"
#include "platform/foundation/StringsTable.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <unistd.h>

namespace platform {

struct Bundle::State {
    std::string path;
    // Unset means the user's languages decide; an empty string means no localization at all.
    std::optional<std::string> localization;  // fixed by withLocalization
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const StringsTable>, std::less<>> tables;  // by file path

    // Gives null for a missing or broken table. The lock is held while loading, so that threads
    // asking for the same file read it once.
    std::shared_ptr<const StringsTable> table(const std::string& file) {
        std::lock_guard lock(mutex);
        auto found = tables.find(file);
        if (found != tables.end()) return found->second;
        std::shared_ptr<const StringsTable> loaded;
        auto& files = FileManager::defaultManager();
        if (files.fileExists(file)) {
            try {
                loaded = std::make_shared<const StringsTable>(StringsTable::load(file));
            } catch (const Error& e) {
                // Running out says nothing of the table, which must not be kept as broken.
                if (isExhaustion(e)) throw;
                // A broken table must not stop the program; its keys then show as themselves.
                std::fprintf(stderr, "Bundle: %s\n", e.what());
            }
        }
        // Null is kept too, so a missing file is not looked for again and a broken one is reported
        // once. An exception leaves no entry, and the next call tries again.
        tables.emplace(file, loaded);
        return loaded;
    }
};

namespace {

std::string executableFolder() {
    // If the link cannot be read, the current directory stands for the executable's folder.
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : exe.parent_path().string();
}

// Names that pass are joined into paths, so separators and dot names, which could lead out of the
// bundle's folder, are refused.
bool singleComponent(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string resourcesFolder() {
    // Taken as given, without checking that the folder exists.
    if (auto dir = ProcessInfo::environmentValue("OVRIX_RESOURCES_DIR"); dir && !dir->empty()) return *dir;
    std::string beside = executableFolder() + "/resources";
    if (FileManager::defaultManager().isDirectory(beside)) return beside;
    if (const char* named = builtInResourcesFolder()) {
        // A package's folder may be named from where its pkg-config file lies ("lib/pkgconfig/../../share").
        std::error_code error;
        // The weak form accepts a path whose last parts do not exist; on an error the name is used
        // unresolved.
        const auto folder = std::filesystem::weakly_canonical(named, error);
        return error ? std::string(named) : folder.string();
    }
    std::fprintf(stderr,
                 "OvrixKit: the framework's resources were not found: set OVRIX_RESOURCES_DIR, or build the "
                 "program with find_package(OvrixKit) or pkg-config (docs/host.md)\n");
    return beside;
}

std::string mainFolder() {
    if (auto dir = ProcessInfo::environmentValue("OVRIX_MAIN_BUNDLE_DIR"); dir && !dir->empty()) return *dir;
    return executableFolder();
}

}  // namespace

// Trailing slashes go because lookups join with "/": "/data//" becomes "/data", but a lone "/"
// stays.
Bundle::Bundle(std::string path) : state_(std::make_shared<State>()) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    state_->path = std::move(path);
}

std::optional<Bundle> Bundle::atPath(const std::string& path) {
    if (!FileManager::defaultManager().isDirectory(path)) return std::nullopt;
    return Bundle(path);
}

const Bundle& Bundle::framework() {
    // The environment is read at the first call only; later changes to it have no effect.
    static const Bundle bundle(resourcesFolder());
    return bundle;
}

const Bundle& Bundle::main() {
    static const Bundle bundle(mainFolder());
    return bundle;
}

Bundle Bundle::withLocalization(std::string name) const {
    // Built from the path rather than copied, so the new bundle has its own State and this one's
    // localization is untouched.
    Bundle bundle(state_->path);
    bundle.state_->localization = singleComponent(name) ? std::move(name) : std::string();
    return bundle;
}

const std::string& Bundle::bundlePath() const noexcept { return state_->path; }

std::optional<std::string> Bundle::pathForResource(std::optional<std::string_view> name,
                                                   std::string_view type) const {
    auto& files = FileManager::defaultManager();
    std::string suffix = type.empty() ? std::string() : "." + std::string(type);
    std::string wanted = name ? std::string(*name) + suffix : std::string();
    // A name "beep" with type "wav" is checked as "beep.wav". Without a name the type is required,
    // as an empty suffix would match every file.
    if (name ? !singleComponent(wanted) : (suffix.empty() || !singleComponent(suffix))) return std::nullopt;
    auto matches = [&](std::string_view fileName) {
        // The size test keeps a file called just ".wav" from counting as a resource of type "wav".
        return name ? fileName == wanted : fileName.size() > suffix.size() && fileName.ends_with(suffix);
    };
    // A direct hit at the top level spares the walk through all the subfolders.
    if (name) {
        std::string path = state_->path + "/" + wanted;
        if (files.fileExists(path)) return path;
    }
    // Resources kept in subfolders count as if they stood at the top, as in a built bundle; the top
    // level comes first, then subfolders by name. Localization folders hold only strings.
    std::vector<std::string> subpaths;
    try {
        subpaths = files.subpathsOfDirectory(state_->path);
    } catch (const Error& e) {
        // A folder that could not be opened for want of descriptors may hold the resource.
        if (isExhaustion(e)) throw;
        return std::nullopt;
    }
    // Stable, so each group keeps the order of the listing: "a/x.wav", "b.wav", "c/y.wav" becomes
    // "b.wav", "a/x.wav", "c/y.wav".
    std::stable_partition(subpaths.begin(), subpaths.end(),
                          [](const std::string& p) { return p.find('/') == std::string::npos; });
    for (const auto& subpath : subpaths) {
        auto slash = subpath.rfind('/');
        std::string_view fileName = slash == std::string::npos ? std::string_view(subpath)
                                                               : std::string_view(subpath).substr(slash + 1);
        std::string_view folder = slash == std::string::npos ? std::string_view() : std::string_view(subpath).substr(0, slash);
        // Tests the whole folder part, so files nested deeper inside a localization folder are
        // skipped as well.
        if (folder.find(".lproj") != std::string_view::npos) continue;
        if (matches(fileName)) return state_->path + "/" + subpath;
    }
    return std::nullopt;
}

std::optional<URL> Bundle::urlForResource(std::string_view name, std::string_view withExtension) const {
    auto path = pathForResource(name, withExtension);
    if (!path) return std::nullopt;
    return URL::fileURL(*path, FileManager::defaultManager().isDirectory(*path));
}

std::vector<std::string> Bundle::localizations() const {
    std::vector<std::string> names;
    try {
        for (const auto& entry : FileManager::defaultManager().contentsOfDirectory(state_->path)) {
            // The suffix has 6 characters: "en.lproj" gives "en", and a folder named only ".lproj"
            // is left out.
            if (entry.size() > 6 && entry.ends_with(".lproj")) names.push_back(entry.substr(0, entry.size() - 6));
        }
    } catch (const Error& e) {
        if (isExhaustion(e)) throw;
    }
    return names;
}

std::optional<std::string> Bundle::preferredLocalization() const {
    if (state_->localization) {
        // The marker withLocalization() stores for a refused name: the user's languages are not
        // consulted.
        if (state_->localization->empty()) return std::nullopt;
        return state_->localization;
    }
    return preferredLocalization(Locale::preferredLanguages());
}

std::optional<std::string> Bundle::preferredLocalization(const std::vector<std::string>& languages) const {
    auto available = localizations();
    if (available.empty()) return std::nullopt;
    auto has = [&](const std::string& name) {
        for (const auto& a : available) {
            if (a == name) return true;
        }
        return false;
    };
    // Each language tries all its forms before the next one gets a turn, so for "pt-BR" then "fr",
    // with folders "pt" and "fr", the bare "pt" wins.
    for (const auto& language : languages) {
        Locale locale(language);
        if (!locale.languageCode()) continue;
        // Folders may be spelt either way, so "pt_BR" is tried as "pt-BR" and then as "pt_BR".
        std::string dashed = language, underscored = language;
        for (char& c : dashed) c = c == '_' ? '-' : c;
        for (char& c : underscored) c = c == '-' ? '_' : c;
        for (const auto& name : {dashed, underscored, *locale.languageCode()}) {
            if (has(name)) return name;
        }
    }
    if (has("en")) return std::string("en");
    return available.front();
}

std::string Bundle::localizedString(std::string_view key, std::optional<std::string_view> tableName) const {
    if (key.empty()) return {};
    std::string table = std::string(tableName.value_or("Localizable"));
    // Checked before the table name becomes part of a file path.
    if (!singleComponent(table)) return std::string(key);
    std::vector<std::string> files;
    if (auto localization = preferredLocalization()) {
        files.push_back(state_->path + "/" + *localization + ".lproj/" + table + ".strings");
    }
    files.push_back(state_->path + "/" + table + ".strings");
    // A key missing from the localized table is still looked up in the top-level one, and null
    // tables are passed over.
    for (const auto& file : files) {
        if (auto strings = state_->table(file)) {
            if (auto value = strings->find(key)) return *value;
        }
    }
    return std::string(key);
}

}  // namespace platform
