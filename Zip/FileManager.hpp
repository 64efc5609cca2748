#pragma once

#include <cstdint>
#include <optional>
#include <sys/stat.h>

#include "platform/foundation/Date.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/Progress.hpp"
#include "platform/foundation/URL.hpp"
#include "Zip/Archive.hpp"
#include "Zip/Compression.hpp"
#include "Zip/Entry.hpp"
#include "Zip/TextEncoding.hpp"

namespace ovrix {

// The file-system front end of the archive code: zipping a file or folder into a new archive,
// unzipping an archive below a directory, and the item attributes both need. Stateless.
class FileManager {
public:
    // Packs the item at `source` into a new archive at `destination` (which must not exist yet): one
    // entry per item below a folder, named relative to it (or to its parent when `shouldKeepParent`).
    // The archive file has `archivePermissions` (before the umask) from its creation on. A failure
    // after the archive was made leaves it at the destination, with the entries added before.
    static void zipItem(const platform::URL& source, const platform::URL& destination, bool shouldKeepParent = true,
                        CompressionMethod compressionMethod = CompressionMethod::none,
                        std::shared_ptr<platform::Progress> progress = nullptr, mode_t archivePermissions = 0666);
    // Extracts every entry below `destination`. Entries whose path leaves the destination or is
    // absolute ("/x", "\\x", "C:x"), that would write through a symbolic link, or links that point out
    // of it are refused.
    static void unzipItem(const platform::URL& source, const platform::URL& destination, bool skipCRC32 = false,
                          std::shared_ptr<platform::Progress> progress = nullptr,
                          std::optional<TextEncoding> preferredEncoding = std::nullopt);

    // Reading an item for adding; links are not followed.
    static bool itemExists(const platform::URL& url);
    static Entry::EntryType typeForItem(const platform::URL& url);
    static std::int64_t fileSizeForItem(const platform::URL& url);
    static platform::Date fileModificationDateTimeForItem(const platform::URL& url);
    static std::uint16_t permissionsForItem(const platform::URL& url);
    static platform::Date modificationDate(const struct stat& status) noexcept;

    static std::uint32_t externalFileAttributesForEntry(Entry::EntryType type, std::uint16_t permissions) noexcept;
    static std::uint16_t permissions(std::uint32_t externalFileAttributes, Entry::OSType osType,
                                     Entry::EntryType entryType) noexcept;
    static Entry::FileAttributes attributes(const Entry& entry);

    // Applies an entry's permissions (without set-user-ID, set-group-ID and sticky bits) and date.
    static void transferAttributes(const Entry& entry, const platform::URL& url);
    static void setAttributes(const Entry::FileAttributes& attributes, const platform::URL& url,
                              bool traverseLink = true);
    static void setSymlinkPermissions(std::uint16_t permissions, const platform::URL& url);
    static void setSymlinkModificationDate(platform::Date date, const platform::URL& url);
    static void createParentDirectoryStructure(const platform::URL& url);

    static platform::PosixError posixError(int errorNumber, const std::string& path);

    // For tests: called by zipItem between its check that nothing stands at the destination and the
    // archive's creation, where another process could make a file there. None by default.
    using DestinationCheckedHook = void (*)(const platform::URL& destination);
    static void setDestinationCheckedHook(DestinationCheckedHook hook);

private:
    // zipItem's entries, added to the archive it made.
    static void packItems(Archive& archive, const platform::URL& source, bool shouldKeepParent,
                          CompressionMethod compressionMethod, const std::shared_ptr<platform::Progress>& progress);
};

// Whether `url`, standardized, lies inside `directory` (a textual test; links are not resolved).
bool isContained(const platform::URL& url, const platform::URL& directory);
// Where removal builds the archive that replaces `archive`.
platform::URL temporaryReplacementDirectoryURL(const Archive& archive);

}  // namespace ovrix
