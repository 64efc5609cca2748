#pragma once

#include "platform/foundation/Date.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

// File-system operations. Every failure throws a FileError (the platform's codes: no such file, file
// exists, no permission, ...) or a PosixError (errno), both carrying the affected path. Symbolic
// links are not followed unless a member says so. Stateless and safe to use from any thread.
class FileManager {
public:
    static FileManager& defaultManager();

    bool fileExists(const std::string& path) const;                 // follows links
    bool isDirectory(const std::string& path) const;                // follows links
    bool isReadableFile(const std::string& path) const;
    // Throws fileReadNoSuchFile when nothing (not even a dangling link) stands at the path.
    void checkResourceIsReachable(const std::string& path) const;

    // An existing directory is no error when `withIntermediateDirectories` is true. New directories
    // get `permissions` when given (and the process's default otherwise).
    void createDirectory(const std::string& path, bool withIntermediateDirectories,
                         std::optional<mode_t> permissions = std::nullopt) const;
    // Removes a file, a link (not its target) or a directory with everything below it. Running out
    // of memory part-way throws std::bad_alloc; a file or link needs no file descriptor, a directory
    // one or two for each level (a PosixError with EMFILE or ENFILE when none is left).
    void removeItem(const std::string& path) const;
    // Refuses (fileWriteFileExists) when something stands at `destination`; works across devices.
    void moveItem(const std::string& source, const std::string& destination) const;
    // Puts `replacement` in the place of `original` (which may be absent) in one rename.
    void replaceItem(const std::string& original, const std::string& replacement) const;

    // Names in the directory, sorted byte-wise.
    std::vector<std::string> contentsOfDirectory(const std::string& path) const;
    // Relative paths of every item below the directory (files, directories, links; links not
    // followed), sorted byte-wise so that what is built from the listing is reproducible.
    std::vector<std::string> subpathsOfDirectory(const std::string& path) const;

    std::string destinationOfSymbolicLink(const std::string& path) const;
    void createSymbolicLink(const std::string& path, const std::string& destination) const;

    // Both follow links, as the platform's attribute setter does.
    void setPosixPermissions(const std::string& path, mode_t permissions) const;
    void setModificationDate(const std::string& path, Date date) const;
    // Bytes the item takes on disk (a directory counts only itself).
    uint64_t totalFileAllocatedSize(const std::string& path) const;

    struct WriteOptions {
        bool withoutOverwriting = false;  // fail with fileWriteFileExists if anything is there
        mode_t permissions = 0666;        // for a file that is created (before the umask)
    };
    // Writes straight into the file (not atomically), replacing what was there unless told not to. A
    // write that fails part-way removes the file: nothing cut short is left behind.
    void writeData(const std::string& path, std::span<const uint8_t> bytes,
                   WriteOptions options) const;
    void writeData(const std::string& path, std::string_view bytes, WriteOptions options) const;
    void writeData(const std::string& path, std::string_view bytes) const {
        writeData(path, bytes, WriteOptions{});
    }
    std::vector<uint8_t> readData(const std::string& path) const;
    std::string readText(const std::string& path) const;

    // $TMPDIR, or /tmp.
    std::string temporaryDirectory() const;
    // A new, empty 0700 directory beside `path` (same file system, so a rename from it is atomic).
    std::string itemReplacementDirectory(const std::string& appropriateForPath) const;
    // Candidates for the user's documents folder, best first: $OVRIX_DOCUMENTS_DIR,
    // $XDG_DOCUMENTS_DIR, $HOME/Documents. Empty when none can be named.
    std::vector<std::string> documentDirectories() const;
};

}  // namespace platform
