#include "core/Extensions/URLExtensions.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/foundation/FileError.hpp"

namespace ovrix {

namespace {

std::int64_t allocatedSize(const std::filesystem::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) platform::throwFileSystemError(errno, path.string());
    // Only regular files have a total allocated size.
    return S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_blocks) * 512 : 0;
}

}  // namespace

bool isDirectoryAndReachable(const platform::URL& url) {
    const std::string path = url.path();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) platform::throwFileSystemError(errno, path);
    if (!S_ISDIR(info.st_mode)) return false;
    if (access(path.c_str(), F_OK) != 0) platform::throwFileSystemError(errno, path);
    return true;
}

std::optional<std::int64_t> directoryTotalAllocatedSize(const platform::URL& url, bool includingSubfolders) {
    if (!isDirectoryAndReachable(url)) return std::nullopt;
    const std::filesystem::path root = url.path();
    std::int64_t total = 0;
    std::error_code error;
    if (includingSubfolders) {
        std::filesystem::recursive_directory_iterator it(root, error), end;
        if (error) return std::nullopt;
        for (; it != end; it.increment(error)) {
            if (error) return std::nullopt;
            total += allocatedSize(it->path());
        }
    } else {
        std::filesystem::directory_iterator it(root, error), end;
        if (error) platform::throwFileSystemError(error, root.string());
        for (; it != end; it.increment(error)) {
            if (error) platform::throwFileSystemError(error, root.string());
            total += allocatedSize(it->path());
        }
    }
    return total;
}

}  // namespace ovrix
