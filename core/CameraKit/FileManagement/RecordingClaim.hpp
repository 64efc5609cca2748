#pragma once

#include <optional>
#include <string>

namespace ovrix {

// What a capture holds on its folder while its process runs: the folder carries the framework's
// mark (an extended attribute, so that nothing is added inside the folder, which is packed whole)
// and the capture holds an exclusive lock on it. The system drops the locks of a process that ends,
// however it ends, while the mark stays through a crash or a power cut: a folder with the mark whose
// lock anybody can take was left by a capture whose process is gone. Move-only; the lock goes with
// the object.
class RecordingClaim {
public:
    // Locks `folder` (an existing directory), then marks it. Throws the file system's error when it
    // cannot be opened or locked. On a file system without user attributes the folder stays unmarked:
    // it is then never taken for a leftover.
    static RecordingClaim claim(const std::string& folder);
    // The lock of `folder` when it carries the mark and nobody holds its lock; none otherwise.
    static std::optional<RecordingClaim> takeOver(const std::string& folder);

    RecordingClaim(RecordingClaim&& other) noexcept;
    RecordingClaim& operator=(RecordingClaim&& other) noexcept;
    RecordingClaim(const RecordingClaim&) = delete;
    RecordingClaim& operator=(const RecordingClaim&) = delete;
    ~RecordingClaim();

private:
    explicit RecordingClaim(int descriptor) : descriptor_(descriptor) {}
    int descriptor_ = -1;
};

}  // namespace ovrix
