#pragma once

#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/CameraKit/Camera/CameraBuffer.hpp"
#include "core/CameraKit/FileManagement/Archiver.hpp"
#include "core/CameraKit/FileManagement/CameraInfo.hpp"
#include "core/CameraKit/FileManagement/RecordingClaim.hpp"
#include "core/CameraKit/Posing/Detection/Pose.hpp"
#include "core/CameraKit/Posing/Detection/PoseMetadata.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NumberFormatter.hpp"
#include "platform/foundation/URL.hpp"

namespace ovrix {

// Writes one capture: the folder <Documents>/recording_<id> with "camera.json", every fourth frame
// handed to it as "frame_NNNNNN.jpeg" (mirrored orientation, the frame's EXIF), "pose_metadata.json",
// and at the end the archive <Documents>/recording_<id>.zip, after which the folder is removed.
// Folders are made 0700 and files 0600. Errors are thrown: TypedError<CaptureError>
// (invalidDocumentDirectory), the file system's errors, the JSON and JPEG encoders' errors, and the
// archive code's errors.
//
// Calls are meant to come one at a time (frames on the main queue, then finalize, or cleanUp at
// any point); finalize() and cleanUp() never overlap: a clean-up waits for a running finalize.
//
// From prepare() until finalize() or cleanUp() has removed it, the folder is claimed
// (RecordingClaim): it is made already claimed, so if the process dies at any point, a later
// cleaning knows the folder, and any partial archive of it, for leftovers (RecordingLeftovers).
// Where the file system has no directory locks or attributes the capture goes on unclaimed.
class OvrixRecording {
public:
    // `documentsDirectory` is where the capture goes; without one, the first of the user's document
    // directories ($OVRIX_DOCUMENTS_DIR, $XDG_DOCUMENTS_DIR, $HOME/Documents). Touches no file.
    explicit OvrixRecording(std::string id, std::optional<platform::URL> documentsDirectory = std::nullopt);

    // "recording_" + id: the folder's name, and with ".zip" the archive's.
    std::string recordingName() const;
    // Milliseconds since 1970, read afresh: the frame number when the number cannot be formatted.
    std::int64_t timestamp() const;

    // 1 + the number of write calls that completed; the next saved frame's number.
    std::int64_t rawCount() const;
    void setRawCount(std::int64_t value);
    std::int64_t frameCount() const;
    void setFrameCount(std::int64_t value);
    // One record per saved frame, in save order.
    std::vector<PoseMetadata> poseInfo() const;

    // Makes the folder (claimed, see above) and writes "camera.json" (again, when called again;
    // frames stay). Fails naming the path at fault: a documents path that is no directory, one
    // where no folder may be made, a folder already standing at the capture's name.
    void prepare(const CameraInfo& info);
    // Saves the frame when this is a fourth call. A frame that cannot be encoded or written throws
    // and changes nothing: no record, no counter moves, so the next call retries the same number.
    // Once finalize() has begun, frames are dropped: the folder is being packed, or is gone.
    void write(const CameraBuffer& buffer, const std::vector<Pose>& poses);
    // Writes "pose_metadata.json", packs the folder beside itself and removes it; gives the archive.
    // A recording that lost every frame it tried to save (a disk full from the start) is not packed:
    // it fails with the last frame's error. Waits for the packing, which runs on the background pool,
    // so call it on a thread of another queue (never on the pool itself: its threads could all be
    // waiting). When only the removal fails (running out included), the complete archive's URL is
    // still given and the failure printed; cleanUp() removes what is left.
    platform::URL finalize();
    // Removes the folder when there is one.
    void cleanUp();

    // The first of the user's document directories ($OVRIX_DOCUMENTS_DIR, $XDG_DOCUMENTS_DIR,
    // $HOME/Documents); none when none is set.
    static std::optional<platform::URL> userDocumentsDirectory();
    // Where the capture folder and its archive go; none without a documents directory. Touches no file.
    std::optional<platform::URL> folderURL() const;
    std::optional<platform::URL> archiveURL() const;

private:
    platform::URL buildRecordingPath() const;
    void createRecordingDirectory(const platform::URL& url);
    void write(const CameraBuffer& buffer, const platform::URL& to) const;
    void write(const CameraInfo& info) const;
    void savePoseMetadata();
    platform::URL archive();
    void removeFolder();
    void releaseClaim();
    std::string frameFileName(std::int64_t number) const;

    const std::string id_;
    const std::optional<platform::URL> documentsDirectory_;
    const platform::FileManager& fileManager_;
    const Archiver archiver_{};
    platform::NumberFormatter numberFormatter_;

    mutable std::mutex stateMutex_;  // counters and records
    std::int64_t rawCount_ = 1;
    std::int64_t frameCount_ = 1;
    std::vector<PoseMetadata> poseInfo_;
    bool sealed_ = false;  // finalize() has begun
    std::exception_ptr lastFrameError_;  // why the last frame that could not be saved was lost

    std::mutex packingMutex_;  // finalize() against cleanUp()

    std::mutex claimMutex_;
    std::optional<RecordingClaim> claim_;  // from prepare() until the folder is removed
};

}  // namespace ovrix
