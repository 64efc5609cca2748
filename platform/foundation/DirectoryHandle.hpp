#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

// An open directory, for work that must stay with the directory it began on whatever its path names
// later: items inside it are made, opened, renamed and removed relative to it, and it can hold a lock
// and user attributes. Locks and attributes are best effort: a file system that has none (NFS locks no
// directory opened for reading; some FUSE mounts keep no attributes) gets an answer saying so, not an
// error. Errors are PosixErrors naming the path at fault. Move-only; the lock goes with the object.
class DirectoryHandle {
public:
    // Opens the directory at `path` (a link there is followed), first making it and the parents it
    // lacks (default mode) when `makeMissing`. Fails naming the first part of the path that is not
    // a directory, or is missing, or that the system refuses.
    static DirectoryHandle open(const std::string& path, bool makeMissing = false);
    // The directory at `path` itself, a link there not followed; none when no directory is there (a
    // file, a link, nothing). Other failures (no permission) throw.
    static std::optional<DirectoryHandle> openDirectoryAt(const std::string& path);

    // The directory `name` inside this one, a link not followed; none when no directory is there.
    // Other failures (no permission, no descriptor left) throw.
    std::optional<DirectoryHandle> openDirectory(const std::string& name) const;
    // Makes the directory `name` inside this one with exactly `permissions`. A failure names this
    // directory, where the new one could not be made.
    void makeDirectory(const std::string& name, mode_t permissions) const;
    // Gives `from` the name `to`, both inside this one; never replaces what stands at `to`.
    void rename(const std::string& from, const std::string& to) const;
    // Whether `name` inside this one is the very directory that `other` has open.
    bool holds(const std::string& name, const DirectoryHandle& other) const;
    // Whether `name` inside this one is a regular file (a link is not followed).
    bool holdsRegularFile(const std::string& name) const;
    // Whether `path` names this very directory (a link there is not followed).
    bool isAt(const std::string& path) const;
    // The names inside it, sorted byte-wise. Listing needs a descriptor of its own, but for when none
    // is left (EMFILE, ENFILE) reads through the handle's, so that a folder held open can still be
    // read and emptied; its subfolders still need one each.
    std::vector<std::string> contents() const;
    // The relative paths of every item below it, at any depth ("sub", "sub/file"), sorted byte-wise;
    // links are listed, never followed.
    std::vector<std::string> subpaths() const;
    // Removes the file or link `name`, never a directory.
    void removeFile(const std::string& name) const;
    // Removes the directory `name` when it is empty.
    void removeEmptyDirectory(const std::string& name) const;
    // Removes everything inside this directory, folders with what they hold; links are removed, never
    // followed.
    void removeContents() const;

    enum class Lock {
        taken,          // held by this handle until it goes
        heldElsewhere,  // another handle, in this process or another, holds it
        unavailable,    // the file system locks no directory
    };
    // Tries to take the directory's exclusive lock, without waiting.
    Lock tryLock() const;
    // Sets a user attribute ("user." names); false when the file system keeps none here.
    bool setAttribute(const std::string& name, std::string_view value) const;
    // The value of a user attribute; none when it is not set or cannot be read.
    std::optional<std::string> attribute(const std::string& name) const;

    const std::string& path() const noexcept { return path_; }

    // The calls that a file system may refuse, in place of the system's; each answers as the system
    // call does (-1 with errno set). Tests make them fail as NFS or a FUSE mount would; an empty
    // function, or install({}), is the system's call again.
    struct SystemCalls {
        std::function<int(int descriptor, int operation)> lock;
        std::function<int(int descriptor, const char* name, const void* value, std::size_t size)> setAttribute;
        std::function<int(int directory, const char* name, int flags)> unlink;
    };
    static void install(SystemCalls calls);

    DirectoryHandle(DirectoryHandle&& other) noexcept;
    DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;
    ~DirectoryHandle();

private:
    DirectoryHandle(int descriptor, std::string path) noexcept : descriptor_(descriptor), path_(std::move(path)) {}
    std::string pathOf(const std::string& name) const;

    int descriptor_ = -1;
    std::string path_;
};

}  // namespace platform
