#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <utility>

#include "platform/foundation/DirectoryHandle.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"
#include "tests/support/TemporaryFolder.hpp"

namespace ovrix::testing {

// A fresh Documents folder for one test, removed afterwards.
class TemporaryDocuments {
public:
    TemporaryDocuments() : folder_("ovrix-camera"), path_(folder_.path().string()) {}

    const std::string& path() const { return path_; }
    platform::URL url() const { return platform::URL::fileURL(path_, true); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    TemporaryFolder folder_;
    std::string path_;
};

inline std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    while (const auto n = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
    ::pclose(pipe);
    return out;
}

// "name method size" per entry and "ok" when Python's zipfile reads every entry back intact.
inline std::string listArchive(const std::string& path) {
    return run("python3 " OVRIX_FIXTURES_DIR "/camera/list_archive.py '" + path + "'");
}

inline mode_t modeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

inline bool exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

// Whether user attributes can be set where the tests make their folders (not on every file system).
inline bool marksHold(const TemporaryDocuments& documents) {
    return ::setxattr(documents.path().c_str(), "user.ovrix.probe", "1", 1, 0) == 0;
}

// While this lives, the file system answers the calls it may refuse as `calls` say.
class FileSystemCalls {
public:
    explicit FileSystemCalls(platform::DirectoryHandle::SystemCalls calls) {
        platform::DirectoryHandle::install(std::move(calls));
    }
    ~FileSystemCalls() { platform::DirectoryHandle::install({}); }
    FileSystemCalls(const FileSystemCalls&) = delete;
    FileSystemCalls& operator=(const FileSystemCalls&) = delete;
};

// A failed system call: -1 with `error` in errno.
inline int failing(int error) {
    errno = error;
    return -1;
}

}  // namespace ovrix::testing
