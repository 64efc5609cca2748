#include "core/CameraKit/FileManagement/RecordingLeftovers.hpp"

#include <cctype>
#include <optional>
#include <string_view>

#include "core/CameraKit/FileManagement/RecordingClaim.hpp"
#include "platform/foundation/DirectoryHandle.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/Exhaustion.hpp"

namespace ovrix {
namespace {

constexpr std::string_view folderPrefix = "recording_";
constexpr std::size_t uuidLength = 36;

// The text form of a UUID, as the capture names its recording: 8-4-4-4-12 upper-case hex digits.
bool isUUID(std::string_view text) {
    if (text.size() != uuidLength) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (hyphen ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

bool isCaptureFolderName(std::string_view name) {
    return name.starts_with(folderPrefix) && isUUID(name.substr(folderPrefix.size()));
}

// ".<folder>.<UUID>.new": a capture folder being made (RecordingClaim::make), as a killed process
// may have left it.
bool isTemporaryFolderName(std::string_view name) {
    const std::string_view prefix = ".", suffix = ".new";
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
    name.remove_prefix(prefix.size());
    name.remove_suffix(suffix.size());
    if (name.size() < uuidLength + 1 || name[name.size() - uuidLength - 1] != '.') return false;
    return isUUID(name.substr(name.size() - uuidLength)) && isCaptureFolderName(name.substr(0, name.size() - uuidLength - 1));
}

// ".<folder>.zip.<UUID>.partial": the archive of <folder> while it was being packed.
bool isPartialArchiveOf(std::string_view name, std::string_view folder) {
    const std::string_view prefix = ".", zip = ".zip.", suffix = ".partial";
    if (name.size() != prefix.size() + folder.size() + zip.size() + uuidLength + suffix.size()) return false;
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
    name.remove_prefix(prefix.size());
    if (!name.starts_with(folder)) return false;
    name.remove_prefix(folder.size());
    if (!name.starts_with(zip)) return false;
    name.remove_prefix(zip.size());
    return isUUID(name.substr(0, uuidLength));
}

// A folder being made is empty until it has its final name. One whose lock can be taken is either
// dead or in the instant before its maker locks it; a maker that finds it gone starts again, so an
// empty one is removed either way. Anything in it means it is not one of ours.
bool removeTemporaryFolder(const platform::DirectoryHandle& documents, const std::string& name) {
    const auto folder = documents.openDirectory(name);
    if (!folder || folder->tryLock() != platform::DirectoryHandle::Lock::taken) return false;
    if (!documents.holds(name, *folder)) return false;
    documents.removeEmptyDirectory(name);
    return true;
}

}  // namespace

std::vector<std::string> RecordingLeftovers::remove(const platform::URL& documentsURL) {
    std::optional<platform::DirectoryHandle> documents;
    std::vector<std::string> names;
    try {
        documents.emplace(platform::DirectoryHandle::open(documentsURL.path()));
        names = documents->contents();
    } catch (const platform::Error& error) {
        // A documents folder that could not be opened for want of descriptors is running out, not
        // a folder that is not there.
        if (platform::isExhaustion(error)) throw;
        return {};
    }
    std::vector<std::string> removed;
    for (const std::string& folder : names) {
        if (isTemporaryFolderName(folder)) {
            try {
                if (removeTemporaryFolder(*documents, folder)) removed.push_back(folder);
            } catch (const platform::Error& error) {
                if (platform::isExhaustion(error)) throw;
                // Not empty, or not removable now: passed over.
            }
            continue;
        }
        if (!isCaptureFolderName(folder)) continue;
        // Held until the folder is gone: nobody else takes it over meanwhile.
        const auto claim = RecordingClaim::takeOver(*documents, folder);
        if (!claim) continue;
        for (const std::string& name : names) {
            // A partial archive is a file; a folder of that name is somebody else's.
            if (!isPartialArchiveOf(name, folder) || !documents->holdsRegularFile(name)) continue;
            try {
                documents->removeFile(name);
                removed.push_back(name);
            } catch (const platform::Error& error) {
                if (platform::isExhaustion(error)) throw;
                // Passed over; the folder still goes.
            }
        }
        try {
            if (claim->remove(*documents, folder)) removed.push_back(folder);
        } catch (const platform::Error& error) {
            if (platform::isExhaustion(error)) throw;
            // Passed over: the next cleaning tries again.
        }
    }
    return removed;
}

}  // namespace ovrix
