#include "platform/foundation/DirectoryHandle.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/foundation/FileError.hpp"

namespace platform {

namespace {

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// A user attribute this framework reads is a short mark; anything longer is not one of its own.
constexpr std::size_t longestAttribute = 4096;

std::mutex callsMutex;
DirectoryHandle::SystemCalls installedCalls;

DirectoryHandle::SystemCalls currentCalls() {
    std::lock_guard lock(callsMutex);
    return installedCalls;
}

int lockCall(int descriptor, int operation) {
    const auto calls = currentCalls();
    return calls.lock ? calls.lock(descriptor, operation) : ::flock(descriptor, operation);
}

int setAttributeCall(int descriptor, const char* name, const void* value, std::size_t size) {
    const auto calls = currentCalls();
    return calls.setAttribute ? calls.setAttribute(descriptor, name, value, size)
                              : ::fsetxattr(descriptor, name, value, size, 0);
}

int unlinkCall(int directory, const char* name, int flags) {
    const auto calls = currentCalls();
    return calls.unlink ? calls.unlink(directory, name, flags) : ::unlinkat(directory, name, flags);
}

std::string parentOf(const std::string& path) {
    auto slash = path.find_last_not_of('/');
    if (slash == std::string::npos) return "/";
    slash = path.rfind('/', slash);
    if (slash == std::string::npos) return ".";
    const auto end = path.find_last_not_of('/', slash);
    return end == std::string::npos ? "/" : path.substr(0, end + 1);
}

// The names in the directory open as `descriptor`, read through a description of their own so that
// the descriptor's offset is left alone.
std::vector<std::string> namesIn(int descriptor, const std::string& path) {
    const int reading = ::openat(descriptor, ".", directoryFlags);
    if (reading < 0) throw PosixError(errno, path);
    DIR* directory = ::fdopendir(reading);
    if (!directory) {
        const int error = errno;
        ::close(reading);
        throw PosixError(error, path);
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    const int error = errno;
    ::closedir(directory);
    if (error != 0) throw PosixError(error, path);
    std::sort(names.begin(), names.end());
    return names;
}

void removeAllIn(int descriptor, const std::string& path) {
    for (const std::string& name : namesIn(descriptor, path)) {
        const std::string itemPath = path + "/" + name;
        struct stat info {};
        if (::fstatat(descriptor, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            throw PosixError(errno, itemPath);
        }
        if (S_ISDIR(info.st_mode)) {
            const int child = ::openat(descriptor, name.c_str(), directoryFlags | O_NOFOLLOW);
            if (child < 0) throw PosixError(errno, itemPath);
            try {
                removeAllIn(child, itemPath);
            } catch (...) {
                ::close(child);
                throw;
            }
            ::close(child);
        }
        if (unlinkCall(descriptor, name.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT) {
            throw PosixError(errno, itemPath);
        }
    }
}

}  // namespace

void DirectoryHandle::install(SystemCalls calls) {
    std::lock_guard lock(callsMutex);
    installedCalls = std::move(calls);
}

DirectoryHandle DirectoryHandle::open(const std::string& path, bool makeMissing) {
    const int descriptor = ::open(path.c_str(), directoryFlags);
    if (descriptor >= 0) return DirectoryHandle(descriptor, path);
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR) throw PosixError(error, path);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) throw PosixError(S_ISDIR(info.st_mode) ? error : ENOTDIR, path);
    if (errno != ENOENT && errno != ENOTDIR) throw PosixError(errno, path);
    // A part further up is missing or is no directory: the parent names it (or is made).
    const std::string parent = parentOf(path);
    if (parent != path) (void)open(parent, makeMissing);
    if (!makeMissing) throw PosixError(ENOENT, path);
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) throw PosixError(errno, path);
    return open(path, false);
}

std::optional<DirectoryHandle> DirectoryHandle::openDirectory(const std::string& name) const {
    const int descriptor = ::openat(descriptor_, name.c_str(), directoryFlags | O_NOFOLLOW);
    if (descriptor < 0) return std::nullopt;
    return DirectoryHandle(descriptor, pathOf(name));
}

void DirectoryHandle::makeDirectory(const std::string& name, mode_t permissions) const {
    if (::mkdirat(descriptor_, name.c_str(), permissions) != 0) {
        int error = errno;
        struct stat self {};
        // Some file systems (/proc) answer "no such file" for a folder that exists and takes none.
        if (error == ENOENT && ::fstat(descriptor_, &self) == 0 && self.st_nlink > 0) error = EOPNOTSUPP;
        throw PosixError(error, path_);
    }
    // mkdir applies the umask; the permissions are meant as given.
    if (::fchmodat(descriptor_, name.c_str(), permissions, 0) != 0) throw PosixError(errno, pathOf(name));
}

void DirectoryHandle::rename(const std::string& from, const std::string& to) const {
    if (::renameat2(descriptor_, from.c_str(), descriptor_, to.c_str(), RENAME_NOREPLACE) == 0) return;
    int error = errno;
    if (error == EINVAL) {
        // A file system that cannot refuse to replace: look first.
        struct stat info {};
        if (::fstatat(descriptor_, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            error = EEXIST;
        } else if (::renameat(descriptor_, from.c_str(), descriptor_, to.c_str()) == 0) {
            return;
        } else {
            error = errno;
        }
    }
    throw PosixError(error, pathOf(error == ENOENT ? from : to));
}

bool DirectoryHandle::holds(const std::string& name, const DirectoryHandle& other) const {
    struct stat here {}, there {};
    return ::fstatat(descriptor_, name.c_str(), &here, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(other.descriptor_, &there) == 0 && S_ISDIR(here.st_mode) && here.st_dev == there.st_dev &&
           here.st_ino == there.st_ino;
}

bool DirectoryHandle::holdsRegularFile(const std::string& name) const {
    struct stat info {};
    return ::fstatat(descriptor_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> DirectoryHandle::contents() const { return namesIn(descriptor_, path_); }

void DirectoryHandle::removeFile(const std::string& name) const {
    if (unlinkCall(descriptor_, name.c_str(), 0) != 0) throw PosixError(errno, pathOf(name));
}

void DirectoryHandle::removeEmptyDirectory(const std::string& name) const {
    if (unlinkCall(descriptor_, name.c_str(), AT_REMOVEDIR) != 0) throw PosixError(errno, pathOf(name));
}

void DirectoryHandle::removeContents() const { removeAllIn(descriptor_, path_); }

DirectoryHandle::Lock DirectoryHandle::tryLock() const {
    while (lockCall(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? Lock::heldElsewhere : Lock::unavailable;
    }
    return Lock::taken;
}

bool DirectoryHandle::setAttribute(const std::string& name, std::string_view value) const {
    return setAttributeCall(descriptor_, name.c_str(), value.data(), value.size()) == 0;
}

std::optional<std::string> DirectoryHandle::attribute(const std::string& name) const {
    std::string value(longestAttribute, '\0');
    const ssize_t size = ::fgetxattr(descriptor_, name.c_str(), value.data(), value.size());
    if (size < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(size));
    return value;
}

std::string DirectoryHandle::pathOf(const std::string& name) const {
    return path_.ends_with('/') ? path_ + name : path_ + "/" + name;
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

DirectoryHandle::~DirectoryHandle() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace platform
