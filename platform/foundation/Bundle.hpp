#pragma once

#include "platform/foundation/Export.hpp"
#include "platform/foundation/URL.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A folder of resources: files at its top level or in plain subfolders (sounds, images, colour sets) and one
// "<language>.lproj" folder per localization holding strings tables ("Localizable.strings").
//
// The framework's own resources are found once, on first use, thread-safely:
//   1. the folder named by the environment variable OVRIX_RESOURCES_DIR, if set and non-empty;
//   2. else "resources" beside the running executable, if that folder exists;
//   3. else the folder the program's build named: the source tree's "resources" for programs built
//      in the tree, the installed package's for programs built against it (ProgramResourcesFolder.hpp);
//   4. else none: the (missing) folder beside the executable, which is said once on standard error.
// The host application's bundle (`main()`) is OVRIX_MAIN_BUNDLE_DIR, else the executable's folder.
// Lookups never fail for what is or is not there: a missing folder simply has no resources and no
// strings. Running out (memory, file descriptors) while looking throws, never passes for a resource
// that is not there (isExhaustion).
class OVRIX_API Bundle {
public:
    explicit Bundle(std::string path);
    // A bundle over an existing folder, or nothing.
    static std::optional<Bundle> atPath(const std::string& path);

    static const Bundle& framework();
    static const Bundle& main();

    const std::string& bundlePath() const noexcept;
    URL bundleURL() const { return URL::fileURL(bundlePath(), true); }

    // The path of "<name>.<type>": at the top of the bundle, else in its subfolders (not inside
    // ".lproj" folders), first by path. With no name, any resource of that type, found the same way.
    // Exact and case-sensitive; a name that is not a single path component finds nothing.
    std::optional<std::string> pathForResource(std::optional<std::string_view> name,
                                               std::string_view type) const;
    std::optional<URL> urlForResource(std::string_view name, std::string_view withExtension) const;

    // Names of the "<name>.lproj" folders, sorted.
    std::vector<std::string> localizations() const;
    // The same folder with its strings always taken from one localization ("<name>.lproj"), whatever
    // the user's languages are; a name that is not a single path component gives no localization.
    Bundle withLocalization(std::string name) const;

    // The localization to show: the one the bundle was made with (withLocalization), else, for the
    // user's preferred languages (Locale::preferredLanguages), the first language with a folder of the
    // same name, or of the same bare language code; else "en"; else the first localization; nothing
    // when there are none.
    std::optional<std::string> preferredLocalization() const;
    std::optional<std::string> preferredLocalization(const std::vector<std::string>& languages) const;

    // The entry for `key` in the table (default "Localizable") of the preferred localization, or
    // of the bundle's own top level (a bundle opened at an ".lproj" folder). The empty key gives "";
    // a key no table has gives the key itself. Tables are read once and kept.
    std::string localizedString(std::string_view key,
                                std::optional<std::string_view> tableName = std::nullopt) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform
