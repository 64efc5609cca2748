#include "core/CameraKit/FileManagement/OvrixRecording.hpp"

#include <iostream>

#include "core/CaptureSession/CaptureError.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "platform/graphics/JpegCodec.hpp"

namespace ovrix {
namespace {

constexpr platform::FileManager::WriteOptions privateFile{.withoutOverwriting = false, .permissions = 0600};
constexpr double jpegQuality = 0.9;

}  // namespace

OvrixRecording::OvrixRecording(std::string id, std::optional<platform::URL> documentsDirectory)
    : id_(std::move(id)),
      documentsDirectory_(std::move(documentsDirectory)),
      fileManager_(platform::FileManager::defaultManager()) {
    numberFormatter_.minimumIntegerDigits = 6;
}

std::string OvrixRecording::recordingName() const { return "recording_" + id_; }

std::int64_t OvrixRecording::timestamp() const { return platform::Date::now().millisecondsSince1970(); }

std::int64_t OvrixRecording::rawCount() const {
    std::lock_guard lock(stateMutex_);
    return rawCount_;
}

void OvrixRecording::setRawCount(std::int64_t value) {
    std::lock_guard lock(stateMutex_);
    rawCount_ = value;
}

std::int64_t OvrixRecording::frameCount() const {
    std::lock_guard lock(stateMutex_);
    return frameCount_;
}

void OvrixRecording::setFrameCount(std::int64_t value) {
    std::lock_guard lock(stateMutex_);
    frameCount_ = value;
}

std::vector<PoseMetadata> OvrixRecording::poseInfo() const {
    std::lock_guard lock(stateMutex_);
    return poseInfo_;
}

std::optional<platform::URL> OvrixRecording::userDocumentsDirectory() {
    const auto candidates = platform::FileManager::defaultManager().documentDirectories();
    if (candidates.empty()) return std::nullopt;
    return platform::URL::fileURL(candidates.front(), true);
}

platform::URL OvrixRecording::buildRecordingPath() const {
    const auto documents = documentsDirectory_ ? documentsDirectory_ : userDocumentsDirectory();
    if (!documents || !documents->isFileURL()) {
        platform::raise(CaptureError::invalidDocumentDirectory,
                        "no documents folder: none of OVRIX_DOCUMENTS_DIR, XDG_DOCUMENTS_DIR or HOME is set");
    }
    return documents->appendingPathComponent(recordingName(), true);
}

std::optional<platform::URL> OvrixRecording::folderURL() const {
    try {
        return buildRecordingPath();
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

std::optional<platform::URL> OvrixRecording::archiveURL() const {
    const auto folder = folderURL();
    if (!folder) return std::nullopt;
    return Archiver::destination(*folder, recordingName());
}

void OvrixRecording::createRecordingDirectory(const platform::URL& url) {
    // Missing parents get the default mode; the capture folder itself is private.
    const auto documents = platform::DirectoryHandle::open(url.deletingLastPathComponent().path(), true);
    std::lock_guard lock(claimMutex_);
    if (claim_ && documents.holds(recordingName(), claim_->folder())) return;  // made by an earlier prepare()
    claim_.reset();
    claim_ = RecordingClaim::make(documents, recordingName());
}

void OvrixRecording::prepare(const CameraInfo& info) {
    createRecordingDirectory(buildRecordingPath());
    write(info);
}

void OvrixRecording::releaseClaim() {
    std::lock_guard lock(claimMutex_);
    claim_.reset();
}

void OvrixRecording::write(const CameraInfo& info) const {
    const std::string text = info.encoded();  // before any file is touched
    const auto file = buildRecordingPath().appendingPathComponent("camera.json");
    fileManager_.writeData(file.path(), text, privateFile);
}

std::string OvrixRecording::frameFileName(std::int64_t number) const {
    auto digits = numberFormatter_.string(number);
    if (!digits) digits = std::to_string(timestamp());
    return "frame_" + *digits + ".jpeg";
}

void OvrixRecording::write(const CameraBuffer& buffer, const std::vector<Pose>& poses) {
    std::lock_guard lock(stateMutex_);
    if (sealed_) return;
    if (rawCount_ % 4 == 0) {
        const auto name = frameFileName(frameCount_);
        const auto folder = buildRecordingPath();
        try {
            write(buffer, folder.appendingPathComponent(name));
        } catch (...) {
            lastFrameError_ = std::current_exception();
            throw;
        }
        poseInfo_.push_back(metadata(poses, name));
        ++frameCount_;
    }
    ++rawCount_;
}

void OvrixRecording::write(const CameraBuffer& buffer, const platform::URL& to) const {
    // The pixels as the camera gave them, marked as mirrored left-right, with the frame's EXIF.
    // An encoding failure throws like a write failure, so no record names a missing file.
    platform::JpegMetadata metadata{.orientation = platform::ImageOrientation::upMirrored, .exif = buffer.exifData()};
    const auto jpeg = platform::JpegCodec::encode(buffer.frame(), jpegQuality, metadata);
    fileManager_.writeData(to.path(), std::span<const std::uint8_t>(jpeg), privateFile);
}

void OvrixRecording::savePoseMetadata() {
    const auto file = buildRecordingPath().appendingPathComponent("pose_metadata.json");
    ovrix::write(poseInfo(), file);
}

platform::URL OvrixRecording::archive() {
    const auto folder = buildRecordingPath();
    auto url = archiver_.archive(folder, recordingName()).get();
    try {
        removeFolder();
    } catch (const std::exception& error) {
        // The archive is complete: hand it over all the same, when memory ran out here too (else
        // it would stand in the documents folder unknown to the host). The message is worth less.
        try {
            std::cout << "Error removing the recording folder: " << platform::reasonOf(error) << std::endl;
        } catch (...) {
        }
    }
    // Whatever is left of the folder now is a leftover for the next start to remove.
    releaseClaim();
    return url;
}

platform::URL OvrixRecording::finalize() {
    std::lock_guard packing(packingMutex_);
    {
        // A frame still arriving from the camera must not land in (or beside) the archive.
        std::lock_guard lock(stateMutex_);
        sealed_ = true;
        // An archive of the description alone would pass for a scan.
        if (frameCount_ == 1 && lastFrameError_) {
            try {
                std::rethrow_exception(lastFrameError_);
            } catch (const std::exception& error) {
                // A file error says the system's reason and the file, as every other failure to write;
                // memory that ran out says so, not the exception's type.
                platform::raise(CaptureError::invalidRecording, "no frame could be saved: " + platform::reasonOf(error));
            }
        }
    }
    savePoseMetadata();
    return archive();
}

void OvrixRecording::cleanUp() {
    std::lock_guard packing(packingMutex_);
    removeFolder();
    releaseClaim();
}

void OvrixRecording::removeFolder() {
    const auto folder = buildRecordingPath();
    {
        // Through the folder the claim holds open, when it is still at its place: a capture that ran
        // out of descriptors removes what it wrote all the same.
        std::lock_guard lock(claimMutex_);
        if (claim_ && claim_->removeAt(folder.path())) return;
    }
    if (fileManager_.fileExists(folder.path())) fileManager_.removeItem(folder.path());
}

}  // namespace ovrix
