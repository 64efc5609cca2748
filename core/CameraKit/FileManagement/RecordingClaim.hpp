#pragma once

#include <optional>
#include <string>

#include "platform/foundation/DirectoryHandle.hpp"

namespace ovrix {

// What a capture holds on its folder while its process runs: the folder carries the framework's
// mark (an extended attribute, so that nothing is added inside the folder, which is packed whole)
// and the capture holds an exclusive lock on it. The system drops the locks of a process that ends,
// however it ends, while the mark stays through a crash or a power cut: a folder with the mark whose
// lock anybody can take was left by a capture whose process is gone.
//
// Both are best effort. Where the file system locks no directory (NFS) the folder is not marked
// either, since a mark without a lock would tell another machine's cleaning that it is free; where it
// keeps no attributes nothing is marked. Such a folder is never taken for a leftover. Move-only; the
// lock goes with the object.
class RecordingClaim {
public:
    // Makes the folder `name` (0700) in `documents`, claimed before it can be seen under that name:
    // it is made under a temporary name (temporaryName()), locked and marked there, then renamed. A
    // process killed half-way leaves at most an empty folder under the temporary name, which the
    // leftover cleaning removes. Throws the file system's error when the folder cannot be made or
    // something already stands at `name`; never because a lock or a mark is unavailable.
    static RecordingClaim make(const platform::DirectoryHandle& documents, const std::string& name);
    // The folder `name` in `documents`, locked, when it carries the mark and nobody holds its lock;
    // none otherwise.
    static std::optional<RecordingClaim> takeOver(const platform::DirectoryHandle& documents, const std::string& name);

    // "." + name + "." + a new UUID + ".new": where the folder `name` is made before it is claimed.
    static std::string temporaryName(const std::string& name);

    // Removes what was claimed: the folder's contents, then the folder, as long as `name` in
    // `documents` is still that very folder (whatever has been put at the name since is left).
    // True when the folder is gone. Throws the file system's error when something cannot be removed.
    bool remove(const platform::DirectoryHandle& documents, const std::string& name) const;
    // The same, for the folder at `path`, through the folder the claim holds open: it needs no
    // descriptor more, so a capture that ran out of them can still remove what it wrote.
    bool removeAt(const std::string& path) const;

    const platform::DirectoryHandle& folder() const noexcept { return folder_; }
    bool isLocked() const noexcept { return locked_; }
    bool isMarked() const noexcept { return marked_; }

private:
    RecordingClaim(platform::DirectoryHandle folder, bool locked, bool marked)
        : folder_(std::move(folder)), locked_(locked), marked_(marked) {}

    platform::DirectoryHandle folder_;
    bool locked_ = false;
    bool marked_ = false;
};

}  // namespace ovrix
