#include "core/CameraKit/FileManagement/RecordingLeftovers.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/CameraKit/FileManagement/RecordingClaim.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileManager.hpp"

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

}  // namespace

std::vector<std::string> RecordingLeftovers::remove(const platform::URL& documents) {
    const auto& files = platform::FileManager::defaultManager();
    std::vector<std::string> names;
    try {
        names = files.contentsOfDirectory(documents.path());
    } catch (const platform::Error&) {
        return {};
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> removed;
    for (const std::string& folder : names) {
        if (!isCaptureFolderName(folder)) continue;
        // Held until the folder is gone: nobody else takes it over meanwhile.
        const auto claim = RecordingClaim::takeOver(documents.appendingPathComponent(folder).path());
        if (!claim) continue;
        try {
            for (const std::string& name : names) {
                if (!isPartialArchiveOf(name, folder)) continue;
                files.removeItem(documents.appendingPathComponent(name).path());
                removed.push_back(name);
            }
            files.removeItem(documents.appendingPathComponent(folder).path());
            removed.push_back(folder);
        } catch (const platform::Error&) {
            // Passed over: the next start tries again.
        }
    }
    return removed;
}

}  // namespace ovrix
