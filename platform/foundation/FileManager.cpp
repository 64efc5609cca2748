/*
 * Carries out file operations through POSIX calls and turns a failed call's errno into an
 * exception by way of throwFileSystemError, while the yes-or-no queries simply return false.
 * Lookups leave the access at its default of read and calls that change something pass
 * FileAccess::write, so the error can fit the kind of operation. Listing and emptying folders goes
 * through DirectoryHandle, whose PosixError is caught and thrown anew for the path the caller
 * gave. The members share no state, so each call sees the file system as it stands at that moment.
 */
#include "platform/foundation/FileManager.hpp"

#include "platform/foundation/DirectoryHandle.hpp"
#include "platform/foundation/FileError.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Works on the text alone, without asking the file system. "/a/b//" gives "/a", "/a" gives "/" and
// "a" gives "."; an empty path or one of slashes only gives "/".
std::string parentOf(const std::string& path) {
    auto slash = path.find_last_not_of('/');
    if (slash == std::string::npos) return "/";
    slash = path.rfind('/', slash);
    if (slash == std::string::npos) return ".";
    auto end = path.find_last_not_of('/', slash);
    return end == std::string::npos ? "/" : path.substr(0, end + 1);
}

// 0, or the errno of the write that failed.
int writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // A write may take fewer bytes than offered, so the loop goes on with the rest.
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // Interrupted before anything was written: the same range is offered again.
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

void copyTree(const std::string& source, const std::string& destination) {
    std::error_code error;
    fs::copy(source, destination,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    // The error names the destination, whichever side of the copy failed.
    if (error) throwFileSystemError(error, destination, FileAccess::write);
}

// What stands at `path`, a link not followed; the file-system error when nothing can be reached.
struct stat itemAt(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) throwFileSystemError(errno, path);
    return info;
}

}  // namespace

FileManager& FileManager::defaultManager() {
    static FileManager manager;
    return manager;
}

// Any failure of stat gives false, so a dangling link or a folder that may not be searched looks
// like an absent file.
bool FileManager::fileExists(const std::string& path) const {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool FileManager::isDirectory(const std::string& path) const {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileManager::isReadableFile(const std::string& path) const {
    // AT_EACCESS tests with the effective user and group, as opening the file would; without it
    // the real ones count.
    return ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

void FileManager::checkResourceIsReachable(const std::string& path) const { (void)itemAt(path); }

void FileManager::createDirectory(const std::string& path, bool withIntermediateDirectories,
                                  std::optional<mode_t> permissions) const {
    mode_t mode = permissions.value_or(0777);
    if (withIntermediateDirectories) {
        // Returns before the chmod below, so a folder that already exists keeps its permissions.
        if (isDirectory(path)) return;
        std::string parent = parentOf(path);
        // The recursion ends at the first existing ancestor, at "/" (its own parent) or at ".".
        // With only "/a" present, "/a/b/c" makes "/a/b" first, with the same permissions.
        if (parent != path && parent != "." && !isDirectory(parent)) {
            createDirectory(parent, true, permissions);
        }
    }
    if (::mkdir(path.c_str(), mode) != 0) {
        // Kept because isDirectory makes a system call of its own, which may change errno.
        int error = errno;
        // Someone else may have made the folder since the check above; that counts as success, but
        // a file in its place does not.
        if (error == EEXIST && withIntermediateDirectories && isDirectory(path)) return;
        throwFileSystemError(error, path, FileAccess::write);
    }
    // mkdir applies the umask; explicit permissions are meant as given.
    if (permissions && ::chmod(path.c_str(), *permissions) != 0) {
        throwFileSystemError(errno, path, FileAccess::write);
    }
}

// Folders are read and removed through DirectoryHandle, not std::filesystem's walks: those end the
// process when an allocation inside them fails, where ours throw std::bad_alloc. Its errors name
// the item at fault; these name the path they were given, with the file-error cases.
void FileManager::removeItem(const std::string& path) const {
    const struct stat info = itemAt(path);
    try {
        // A link standing at the path goes itself; what it points at is never touched. Only a
        // directory is opened: a file goes by its name, without a descriptor (when none is left).
        if (S_ISDIR(info.st_mode)) {
            // The folder has to be emptied first, since remove takes only an empty one.
            if (const auto directory = DirectoryHandle::openDirectoryAt(path)) directory->removeContents();
        }
    } catch (const PosixError& error) {
        throwFileSystemError(error.code(), path, FileAccess::write);
    }
    // An item that vanished after the lookup above is as good as removed; one absent from the
    // start has already thrown there.
    if (::remove(path.c_str()) != 0 && errno != ENOENT) throwFileSystemError(errno, path, FileAccess::write);
}

void FileManager::moveItem(const std::string& source, const std::string& destination) const {
    checkResourceIsReachable(source);
    struct stat info;
    // rename would replace an existing file without a word, so the destination is looked up first.
    // lstat makes a dangling link count as something in the way.
    if (::lstat(destination.c_str(), &info) == 0) {
        throwFileSystemError(EEXIST, destination, FileAccess::write);
    }
    if (::rename(source.c_str(), destination.c_str()) == 0) return;
    int error = errno;
    // EXDEV means the two paths lie on different file systems, which rename cannot bridge. The
    // source is removed only after the whole copy has succeeded; if copying throws, it is still
    // there.
    if (error != EXDEV) throwFileSystemError(error, destination, FileAccess::write);
    copyTree(source, destination);
    removeItem(source);
}

void FileManager::replaceItem(const std::string& original, const std::string& replacement) const {
    // Comes before anything is removed, so a missing replacement leaves the original untouched.
    checkResourceIsReachable(replacement);
    if (isDirectory(original) && isDirectory(replacement)) {
        // rename only replaces an empty directory; take the old one away first.
        removeItem(original);
    }
    if (::rename(replacement.c_str(), original.c_str()) != 0) {
        throwFileSystemError(errno, original, FileAccess::write);
    }
}

std::vector<std::string> FileManager::contentsOfDirectory(const std::string& path) const {
    try {
        return DirectoryHandle::open(path).contents();
    } catch (const PosixError& error) {
        throwFileSystemError(error.code(), path);
    }
}

std::vector<std::string> FileManager::subpathsOfDirectory(const std::string& path) const {
    try {
        return DirectoryHandle::open(path).subpaths();
    } catch (const PosixError& error) {
        throwFileSystemError(error.code(), path);
    }
}

std::string FileManager::destinationOfSymbolicLink(const std::string& path) const {
    std::string target(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) throwFileSystemError(errno, path);
        // readlink cuts a long target without saying so, hence a completely filled buffer is taken
        // as cut: a 256-byte target is read again with 512. The target is returned as stored, with
        // a relative one left unresolved.
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

void FileManager::createSymbolicLink(const std::string& path, const std::string& destination) const {
    // symlink takes the target first and the new link's path second, the reverse of this method's
    // parameters. The target need not exist.
    if (::symlink(destination.c_str(), path.c_str()) != 0) {
        throwFileSystemError(errno, path, FileAccess::write);
    }
}

void FileManager::setPosixPermissions(const std::string& path, mode_t permissions) const {
    if (::chmod(path.c_str(), permissions) != 0) throwFileSystemError(errno, path, FileAccess::write);
}

void FileManager::setModificationDate(const std::string& path, Date date) const {
    double seconds = date.timeIntervalSince1970();
    // Keeps the conversion to time_t below within a 64-bit range; converting a NaN or an infinity
    // would be undefined.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e15) {
        throwFileSystemError(EINVAL, path, FileAccess::write);
    }
    // Rounding down, not towards zero, keeps the nanoseconds from being negative: -1.25 becomes -2
    // seconds and 750000000 nanoseconds.
    double whole = std::floor(seconds);
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(whole);
    // The fraction can round up to a full second: -1e-20 has the floor -1 and a difference of 1.0,
    // and utimensat refuses 1000000000 nanoseconds.
    times[1].tv_nsec = std::min(999999999L, static_cast<long>((seconds - whole) * 1e9));
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        throwFileSystemError(errno, path, FileAccess::write);
    }
}

uint64_t FileManager::totalFileAllocatedSize(const std::string& path) const {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) throwFileSystemError(errno, path);
    // st_blocks counts units of 512 bytes, whatever the file system's own block size. A sparse
    // file can therefore give less than its length.
    return static_cast<uint64_t>(info.st_blocks) * 512;
}

void FileManager::writeData(const std::string& path, std::span<const uint8_t> bytes,
                            WriteOptions options) const {
    // O_EXCL lets the open itself refuse an existing item, a dangling link included, with no gap
    // between check and creation.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (options.withoutOverwriting ? O_EXCL : O_TRUNC);
    int fd = ::open(path.c_str(), flags, options.permissions);
    if (fd < 0) throwFileSystemError(errno, path, FileAccess::write);
    int error = writeAll(fd, bytes.data(), bytes.size());
    // close can report a write that failed late; an earlier error from writeAll takes precedence.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        // What was there is gone already (truncated or never there); a file cut part-way (a full disk,
        // a file-size limit) would pass for a whole one.
        ::unlink(path.c_str());
        throwFileSystemError(error, path, FileAccess::write);
    }
}

void FileManager::writeData(const std::string& path, std::string_view bytes,
                            WriteOptions options) const {
    writeData(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), options);
}

std::vector<uint8_t> FileManager::readData(const std::string& path) const {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throwFileSystemError(errno, path);
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    // Reads until the end is reported instead of asking for a size first, so a file that grows
    // meanwhile is still read to its end. An empty file gives an empty vector.
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may overwrite errno.
            int error = errno;
            ::close(fd);
            throwFileSystemError(error, path);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

std::string FileManager::readText(const std::string& path) const {
    auto bytes = readData(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string FileManager::temporaryDirectory() const {
    const char* tmp = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset.
    return tmp && *tmp ? std::string(tmp) : std::string("/tmp");
}

std::string FileManager::itemReplacementDirectory(const std::string& appropriateForPath) const {
    std::string parent = parentOf(appropriateForPath);
    // mkdtemp needs the six X at the end and overwrites them in place, so the pattern becomes the
    // new folder's path. A parent of "/" is left out to avoid a doubled slash.
    std::string pattern = (parent == "/" ? std::string() : parent) + "/.replacement-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throwFileSystemError(errno, parent, FileAccess::write);
    return pattern;
}

std::vector<std::string> FileManager::documentDirectories() const {
    std::vector<std::string> candidates;
    for (const char* name : {"OVRIX_DOCUMENTS_DIR", "XDG_DOCUMENTS_DIR"}) {
        // Only the variables are consulted; whether the folders exist is left to the caller.
        const char* value = std::getenv(name);
        if (value && *value) candidates.emplace_back(value);
    }
    const char* home = std::getenv("HOME");
    if (home && *home) candidates.push_back(std::string(home) + "/Documents");
    return candidates;
}

}  // namespace platform
