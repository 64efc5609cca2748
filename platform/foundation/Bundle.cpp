#include "platform/foundation/Bundle.hpp"

#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/foundation/ProcessInfo.hpp"
#include "platform/foundation/StringsTable.hpp"

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <unistd.h>

#ifndef OVRIX_DEFAULT_RESOURCES_DIR
#define OVRIX_DEFAULT_RESOURCES_DIR "resources"
#endif

namespace platform {

struct Bundle::State {
    std::string path;
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const StringsTable>, std::less<>> tables;  // by file path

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
                // A broken table must not stop the program; its keys then show as themselves.
                std::fprintf(stderr, "Bundle: %s\n", e.what());
            }
        }
        tables.emplace(file, loaded);
        return loaded;
    }
};

namespace {

std::string executableFolder() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : exe.parent_path().string();
}

bool singleComponent(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string resourcesFolder() {
    if (auto dir = ProcessInfo::environmentValue("OVRIX_RESOURCES_DIR"); dir && !dir->empty()) return *dir;
    std::string beside = executableFolder() + "/resources";
    if (FileManager::defaultManager().isDirectory(beside)) return beside;
    return OVRIX_DEFAULT_RESOURCES_DIR;
}

std::string mainFolder() {
    if (auto dir = ProcessInfo::environmentValue("OVRIX_MAIN_BUNDLE_DIR"); dir && !dir->empty()) return *dir;
    return executableFolder();
}

}  // namespace

Bundle::Bundle(std::string path) : state_(std::make_shared<State>()) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    state_->path = std::move(path);
}

std::optional<Bundle> Bundle::atPath(const std::string& path) {
    if (!FileManager::defaultManager().isDirectory(path)) return std::nullopt;
    return Bundle(path);
}

const Bundle& Bundle::framework() {
    static const Bundle bundle(resourcesFolder());
    return bundle;
}

const Bundle& Bundle::main() {
    static const Bundle bundle(mainFolder());
    return bundle;
}

const std::string& Bundle::bundlePath() const noexcept { return state_->path; }

std::optional<std::string> Bundle::pathForResource(std::optional<std::string_view> name,
                                                   std::string_view type) const {
    auto& files = FileManager::defaultManager();
    std::string suffix = type.empty() ? std::string() : "." + std::string(type);
    if (name) {
        if (!singleComponent(std::string(*name) + suffix)) return std::nullopt;
        std::string path = state_->path + "/" + std::string(*name) + suffix;
        return files.fileExists(path) ? std::optional(path) : std::nullopt;
    }
    if (suffix.empty() || !singleComponent(suffix)) return std::nullopt;
    try {
        for (const auto& entry : files.contentsOfDirectory(state_->path)) {
            if (entry.size() > suffix.size() && entry.ends_with(suffix)) return state_->path + "/" + entry;
        }
    } catch (const Error&) {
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
            if (entry.size() > 6 && entry.ends_with(".lproj")) names.push_back(entry.substr(0, entry.size() - 6));
        }
    } catch (const Error&) {
    }
    return names;
}

std::optional<std::string> Bundle::preferredLocalization() const {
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
    for (const auto& language : languages) {
        Locale locale(language);
        if (!locale.languageCode()) continue;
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
    if (!singleComponent(table)) return std::string(key);
    std::vector<std::string> files;
    if (auto localization = preferredLocalization()) {
        files.push_back(state_->path + "/" + *localization + ".lproj/" + table + ".strings");
    }
    files.push_back(state_->path + "/" + table + ".strings");
    for (const auto& file : files) {
        if (auto strings = state_->table(file)) {
            if (auto value = strings->find(key)) return *value;
        }
    }
    return std::string(key);
}

}  // namespace platform
