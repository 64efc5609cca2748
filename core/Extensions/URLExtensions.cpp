/*
 * Adds up the disk space of a folder's items. The URL must first prove to be a directory, then its
 * entries are listed, flat or recursive, and each relative name is joined to the folder path and
 * measured. One item that cannot be measured throws out of the whole sum, so a partial total is
 * never returned.
 */
#include "core/Extensions/URLExtensions.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/foundation/Exhaustion.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileManager.hpp"

namespace ovrix {

namespace {

// lstat looks at a symbolic link itself, not its target, so links count 0 just as folders do.
// Blocks are 512 bytes: a one-byte file that occupies 8 blocks counts 4096.
std::int64_t allocatedSize(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) platform::throwFileSystemError(errno, path);
    // Only regular files have a total allocated size.
    return S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_blocks) * 512 : 0;
}

}  // namespace

bool isDirectoryAndReachable(const platform::URL& url) {
    const std::string path = url.path();
    struct stat info {};
    // stat follows symbolic links, so a link to a directory passes as one.
    if (stat(path.c_str(), &info) != 0) platform::throwFileSystemError(errno, path);
    if (!S_ISDIR(info.st_mode)) return false;
    if (access(path.c_str(), F_OK) != 0) platform::throwFileSystemError(errno, path);
    return true;
}

std::optional<std::int64_t> directoryTotalAllocatedSize(const platform::URL& url, bool includingSubfolders) {
    if (!isDirectoryAndReachable(url)) return std::nullopt;
    const auto& files = platform::FileManager::defaultManager();
    const std::string root = url.path();
    const std::string folder = root.ends_with('/') ? root : root + "/";
    std::vector<std::string> items;
    if (includingSubfolders) {
        try {
            items = files.subpathsOfDirectory(root);
        } catch (const platform::Error& error) {
            // Running out (a subfolder that could not be opened for want of descriptors) is no
            // answer about the folder.
            if (platform::isExhaustion(error)) throw;
            // Other listing failures end as no value here, while the flat listing below lets its
            // errors through to the caller.
            return std::nullopt;
        }
    } else {
        items = files.contentsOfDirectory(root);
    }
    std::int64_t total = 0;
    for (const auto& item : items) total += allocatedSize(folder + item);
    return total;
}

}  // namespace ovrix
