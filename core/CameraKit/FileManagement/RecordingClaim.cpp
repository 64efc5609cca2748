#include "core/CameraKit/FileManagement/RecordingClaim.hpp"

#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/foundation/Exhaustion.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/UUID.hpp"

namespace ovrix {
namespace {

using platform::DirectoryHandle;

constexpr const char* markName = "user.ovrix.capture";
constexpr std::string_view markValue = "OvrixKit";
constexpr mode_t folderPermissions = 0700;
// A cleaning can take a new folder's lock in the instant between its making and its locking, and
// then removes it (it is empty and unmarked): the maker starts again under another name.
constexpr int attempts = 3;

}  // namespace

std::string RecordingClaim::temporaryName(const std::string& name) {
    return "." + name + "." + platform::UUID().uuidString() + ".new";
}

RecordingClaim RecordingClaim::make(const DirectoryHandle& documents, const std::string& name) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string temporary = temporaryName(name);
        documents.makeDirectory(temporary, folderPermissions);
        std::optional<DirectoryHandle> folder;
        try {
            folder = documents.openDirectory(temporary);
        } catch (...) {
            // Made but not opened (no descriptor or memory left): nothing of ours stays behind.
            try {
                documents.removeEmptyDirectory(temporary);
            } catch (...) {
                // The open's failure is the one worth reporting.
            }
            throw;
        }
        if (!folder) continue;
        const auto lock = folder->tryLock();
        if (lock == DirectoryHandle::Lock::heldElsewhere) continue;
        const bool locked = lock == DirectoryHandle::Lock::taken;
        // Locked before it is marked: a marked folder whose capture still runs is never free to take.
        const bool marked = locked && folder->setAttribute(markName, markValue);
        if (!documents.holds(temporary, *folder)) continue;
        try {
            documents.rename(temporary, name);
        } catch (const platform::PosixError& error) {
            if (error.code() == ENOENT) continue;
            try {
                if (documents.holds(temporary, *folder)) documents.removeEmptyDirectory(temporary);
            } catch (const platform::Error&) {
                // The rename's failure is the one worth reporting.
            }
            throw;
        }
        return RecordingClaim(std::move(*folder), locked, marked);
    }
    throw platform::PosixError(EBUSY, documents.path() + "/" + name);
}

std::optional<RecordingClaim> RecordingClaim::takeOver(const DirectoryHandle& documents, const std::string& name) {
    std::optional<DirectoryHandle> folder;
    try {
        folder = documents.openDirectory(name);
    } catch (const platform::Error& error) {
        // Running out is no answer about the folder; one we may not open is not ours to take.
        if (platform::isExhaustion(error)) throw;
        return std::nullopt;
    }
    if (!folder || folder->tryLock() != DirectoryHandle::Lock::taken) return std::nullopt;
    if (folder->attribute(markName) != markValue) return std::nullopt;
    return RecordingClaim(std::move(*folder), true, true);
}

bool RecordingClaim::removeAt(const std::string& path) const {
    if (!folder_.isAt(path)) return false;
    folder_.removeContents();
    if (!folder_.isAt(path)) return false;
    if (::rmdir(path.c_str()) != 0) throw platform::PosixError(errno, path);
    return true;
}

bool RecordingClaim::remove(const DirectoryHandle& documents, const std::string& name) const {
    // A folder moved away from the name is no longer where leftovers are looked for: left whole.
    if (!documents.holds(name, folder_)) return false;
    folder_.removeContents();
    if (!documents.holds(name, folder_)) return false;
    documents.removeEmptyDirectory(name);
    return true;
}

}  // namespace ovrix
