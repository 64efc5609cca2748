#include "platform/foundation/DirectoryHandle.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/foundation/Exhaustion.hpp"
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

std::string joined(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// A descriptor closed however the scope that owns it ends.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int value) noexcept : value_(value) {}
    OwnedDescriptor(OwnedDescriptor&& other) noexcept : value_(std::exchange(other.value_, -1)) {}
    OwnedDescriptor& operator=(OwnedDescriptor&&) = delete;
    ~OwnedDescriptor() { close(); }

    int get() const noexcept { return value_; }
    int release() noexcept { return std::exchange(value_, -1); }
    void close() noexcept {
        if (value_ >= 0) ::close(release());
    }

private:
    int value_;
};

struct DirectoryCloser {
    void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

std::vector<std::string> sortedNames(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The names in the directory open as `descriptor`, read through `descriptor` itself (rewound first):
// a listing that needs no descriptor of its own, for when none is left. One at a time, for the
// offset is shared by whoever holds that descriptor.
std::vector<std::string> namesReadThrough(int descriptor, const std::string& path) {
    static std::mutex reading;
    std::lock_guard lock(reading);
    if (::lseek(descriptor, 0, SEEK_SET) != 0) throw PosixError(errno, path);
    std::vector<std::string> names;
    alignas(dirent64) char buffer[8192];
    for (;;) {
        const ssize_t size = ::getdents64(descriptor, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR) continue;
        if (size < 0) throw PosixError(errno, path);
        if (size == 0) break;
        for (ssize_t at = 0; at < size;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
            at += entry->d_reclen;
        }
    }
    return sortedNames(std::move(names));
}

// The names in the directory open as `descriptor`, read through a description of their own so that
// the descriptor's offset is left alone, or through `descriptor` itself when no descriptor is left
// for one. Whatever fails (an allocation too), the reading is closed.
std::vector<std::string> namesIn(int descriptor, const std::string& path) {
    OwnedDescriptor reading(::openat(descriptor, ".", directoryFlags));
    if (reading.get() < 0 && isDescriptorShortage(errno)) return namesReadThrough(descriptor, path);
    if (reading.get() < 0) throw PosixError(errno, path);
    const std::unique_ptr<DIR, DirectoryCloser> directory(::fdopendir(reading.get()));
    if (!directory) {
        // The C library allocates the listing: its ENOMEM is running out, as `new` would say it.
        if (errno == ENOMEM) throw std::bad_alloc();
        throw PosixError(errno, path);
    }
    reading.release();
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (entry == nullptr) break;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    if (errno != 0) throw PosixError(errno, path);
    return sortedNames(std::move(names));
}

// Calls `visit(name, itemPath, directory)` for each item in the directory open as `descriptor`,
// where `directory` is the item opened when it is a directory (a link is not followed), else holds
// no descriptor. An item that goes while we look is passed over.
template <class Visit>
void forEachItemIn(int descriptor, const std::string& path, Visit&& visit) {
    for (const std::string& name : namesIn(descriptor, path)) {
        const std::string itemPath = joined(path, name);
        struct stat info {};
        if (::fstatat(descriptor, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            throw PosixError(errno, itemPath);
        }
        const bool isDirectory = S_ISDIR(info.st_mode);
        OwnedDescriptor directory(isDirectory ? ::openat(descriptor, name.c_str(), directoryFlags | O_NOFOLLOW) : -1);
        if (isDirectory && directory.get() < 0) throw PosixError(errno, itemPath);
        visit(name, itemPath, std::move(directory));
    }
}

void removeAllIn(int descriptor, const std::string& path) {
    forEachItemIn(descriptor, path, [descriptor](const std::string& name, const std::string& itemPath, OwnedDescriptor directory) {
        const bool isDirectory = directory.get() >= 0;
        if (isDirectory) {
            removeAllIn(directory.get(), itemPath);
            directory.close();
        }
        if (unlinkCall(descriptor, name.c_str(), isDirectory ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT) {
            throw PosixError(errno, itemPath);
        }
    });
}

void addSubpathsIn(int descriptor, const std::string& path, const std::string& prefix, std::vector<std::string>& subpaths) {
    forEachItemIn(descriptor, path, [&](const std::string& name, const std::string& itemPath, OwnedDescriptor directory) {
        std::string subpath = prefix + name;
        subpaths.push_back(subpath);
        if (directory.get() >= 0) addSubpathsIn(directory.get(), itemPath, subpath + "/", subpaths);
    });
}

}  // namespace

void DirectoryHandle::install(SystemCalls calls) {
    std::lock_guard lock(callsMutex);
    installedCalls = std::move(calls);
}

DirectoryHandle DirectoryHandle::open(const std::string& path, bool makeMissing) {
    // The handle's copy of the path is made before anything is opened: running out of memory then
    // leaves nothing open.
    std::string ownPath = path;
    const int descriptor = ::open(path.c_str(), directoryFlags);
    if (descriptor >= 0) return DirectoryHandle(descriptor, std::move(ownPath));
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

std::optional<DirectoryHandle> DirectoryHandle::openDirectoryAt(const std::string& path) {
    std::string ownPath = path;
    const int descriptor = ::open(path.c_str(), directoryFlags | O_NOFOLLOW);
    if (descriptor >= 0) return DirectoryHandle(descriptor, std::move(ownPath));
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return std::nullopt;
    throw PosixError(errno, path);
}

std::optional<DirectoryHandle> DirectoryHandle::openDirectory(const std::string& name) const {
    std::string path = pathOf(name);
    const int descriptor = ::openat(descriptor_, name.c_str(), directoryFlags | O_NOFOLLOW);
    if (descriptor >= 0) return DirectoryHandle(descriptor, std::move(path));
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return std::nullopt;
    throw PosixError(errno, path);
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

bool DirectoryHandle::isAt(const std::string& path) const {
    struct stat there {}, self {};
    return ::lstat(path.c_str(), &there) == 0 && ::fstat(descriptor_, &self) == 0 && S_ISDIR(there.st_mode) &&
           there.st_dev == self.st_dev && there.st_ino == self.st_ino;
}

std::vector<std::string> DirectoryHandle::contents() const { return namesIn(descriptor_, path_); }

std::vector<std::string> DirectoryHandle::subpaths() const {
    std::vector<std::string> subpaths;
    addSubpathsIn(descriptor_, path_, "", subpaths);
    std::sort(subpaths.begin(), subpaths.end());
    return subpaths;
}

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

std::string DirectoryHandle::pathOf(const std::string& name) const { return joined(path_, name); }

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
