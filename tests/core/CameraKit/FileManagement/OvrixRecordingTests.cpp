/*
 * Drives a recording through its life against real temporary folders: prepare() makes the folder
 * and camera.json, write() saves one call in four as a numbered JPEG, finalize() packs the folder
 * with its pose list into a zip beside it, and cleanUp() removes what is left. Two counters steer
 * the saving, so many tests set rawCount to 4 to make the next write() a saving one. Faults come
 * from guard objects (a file size limit, failing allocations, used-up descriptors, replaced system
 * calls) that act while they live, so the scope a guard sits in decides which operation meets the
 * fault. Results are judged by directory listings, archive listings, counters and pose records
 * together.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "RecordingTestSupport.hpp"
#include "core/CameraKit/FileManagement/OvrixRecording.hpp"
#include "core/CameraKit/FileManagement/RecordingLeftovers.hpp"
#include "core/CaptureSession/CaptureError.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/graphics/GraphicsError.hpp"
#include "platform/graphics/JpegCodec.hpp"
#include "tests/core/CameraKit/Camera/CameraFrames.hpp"
#include "tests/support/FileSizeLimit.hpp"
#include "tests/support/OpenDescriptors.hpp"
#include "tests/support/memory/MallocFails.hpp"

namespace ovrix {
namespace {

using testing::exists;
using testing::listArchive;
using testing::modeOf;
using testing::TemporaryDocuments;

// The three constants must stay in this order: folderName is built from recordingId when the
// program starts, and within one source file such initialisation runs from top to bottom.
const std::string recordingId = "0F8E2D7A-1B3C-4D5E-8F90-123456789ABC";
const std::string folderName = "recording_" + recordingId;
// Differs from recordingId in its last character only, which gives a second recording its own
// folder in the same documents folder.
const std::string otherId = "0F8E2D7A-1B3C-4D5E-8F90-123456789ABD";

CameraInfo sampleInfo() { return *testing::cameraBuffer().cameraInfo(); }

// Names are sorted because directory_iterator promises no order and the tests compare whole lists.
// A missing folder gives the same empty list as an empty one, so a test that must tell the two
// apart asks exists() as well. Subfolders and pipes are listed like files.
std::vector<std::string> folderFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the order of the records, so comparing the result also checks that frames were recorded in
// the order they were saved.
std::vector<std::string> filenames(const std::vector<PoseMetadata>& records) {
    std::vector<std::string> names;
    for (const auto& record : records) names.push_back(record.filename);
    return names;
}

// Reads in binary so the bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(OvrixRecording, NamesAndTouchesNothingWhenMade) {
    TemporaryDocuments documents;
    OvrixRecording recording(recordingId, documents.url());
    EXPECT_EQ(recording.recordingName(), folderName);
    // Both counters start at 1, not 0: rawCount is the number of the coming call and frameCount
    // the number the next saved frame will take.
    EXPECT_EQ(recording.rawCount(), 1);
    EXPECT_EQ(recording.frameCount(), 1);
    EXPECT_TRUE(folderFiles(documents.path()).empty());
}

// A call saves when rawCount has reached a multiple of four. Starting from 1, calls 1 to 3 only
// count up, call 4 finds rawCount at 4 and saves frame 1, and call 8 finds it at 8 and saves frame
// 2.
TEST(OvrixRecording, SavesEveryFourthCall) {
    TemporaryDocuments documents;
    OvrixRecording recording(recordingId, documents.url());
    recording.prepare(sampleInfo());
    const auto frame = testing::cameraBuffer();
    const struct {
        int call;
        std::vector<std::string> frames;
    } steps[] = {
        {1, {}}, {2, {}}, {3, {}}, {4, {"frame_000001.jpeg"}}, {5, {"frame_000001.jpeg"}},
        {7, {"frame_000001.jpeg"}}, {8, {"frame_000001.jpeg", "frame_000002.jpeg"}},
    };
    // The count runs on from step to step, so a step names a total and not an amount: going from
    // the step for 5 to the step for 7 makes two more calls.
    int calls = 0;
    for (const auto& step : steps) {
        while (calls < step.call) {
            recording.write(frame, {});
            ++calls;
        }
        auto expected = step.frames;
        // "camera.json" sorts before every "frame_" name, so putting it in front keeps the
        // expected list in the order folderFiles() returns.
        expected.insert(expected.begin(), "camera.json");
        EXPECT_EQ(folderFiles(documents / folderName), expected) << "after call " << step.call;
        EXPECT_EQ(filenames(recording.poseInfo()), step.frames) << "after call " << step.call;
        EXPECT_EQ(recording.rawCount(), step.call + 1);
        EXPECT_EQ(recording.frameCount(), static_cast<std::int64_t>(step.frames.size()) + 1);
    }
    // The frame was written with an empty pose list, and its record must exist all the same: a
    // frame without poses is still named in the metadata.
    EXPECT_TRUE(recording.poseInfo()[0].poses.empty());
}

TEST(OvrixRecording, SavedFrameIsAMirroredJpegWithTheFrameExif) {
    TemporaryDocuments documents;
    OvrixRecording recording(recordingId, documents.url());
    recording.prepare(sampleInfo());
    // Makes the very next call the saving one. It has to be set again before the second frame,
    // because a successful save moves rawCount on to 5.
    recording.setRawCount(4);
    recording.write(testing::cameraBuffer(), {});
    testing::FrameParts withoutExif;
    withoutExif.exif = std::nullopt;
    recording.setRawCount(4);
    recording.write(testing::cameraBuffer(withoutExif), {});

    const auto folder = documents / folderName;
    // Both modes shut out group and others: 0700 lets the owner alone enter the folder, 0600 lets
    // the owner alone read or write the files.
    EXPECT_EQ(modeOf(folder), 0700u);
    for (const auto& name : {"camera.json", "frame_000001.jpeg", "frame_000002.jpeg"}) {
        EXPECT_EQ(modeOf(folder + "/" + name), 0600u) << name;
    }
    const auto jpeg = platform::FileManager::defaultManager().readData(folder + "/frame_000001.jpeg");
    const auto metadata = platform::JpegCodec::readMetadata(jpeg);
    // The mirroring is carried by the orientation tag alone. A viewer applies it when showing the
    // picture, which is why the decoded pixels below are expected unflipped.
    EXPECT_EQ(metadata.orientation, platform::ImageOrientation::upMirrored);
    EXPECT_EQ(metadata.exif, testing::sampleExif());
    // The pixels stay as the camera gave them: red on the left, blue on the right.
    const auto picture = platform::JpegCodec::decode(jpeg);
    EXPECT_EQ(picture.pixelWidth(), 72);
    EXPECT_EQ(picture.pixelHeight(), 128);
    // The samples sit near the two outer edges, x = 5 and x = 66 of a width of 72, well away from
    // the middle where the colours meet. JPEG is lossy, so the test asks for more than 200 and not
    // for a full 255.
    EXPECT_GT(picture.pixel(5, 64).red, 200);
    EXPECT_GT(picture.pixel(66, 64).blue, 200);

    const auto plain = platform::JpegCodec::readMetadata(
        platform::FileManager::defaultManager().readData(folder + "/frame_000002.jpeg"));
    EXPECT_EQ(plain.orientation, platform::ImageOrientation::upMirrored);
    // Accepts both no EXIF at all and an empty EXIF block; what counts is that no entries appear
    // for a frame that brought none.
    EXPECT_FALSE(plain.exif && !plain.exif->empty());
}

TEST(OvrixRecording, FailedWritesKeepCountersAndRecordsConsistent) {
    // One way to make a saving call fail, and how to undo it. breakIt runs after prepare() and
    // three plain calls; mendIt runs before the retry. emptyPicture puts the fault in the frame
    // itself, so that case needs no change on disk.
    struct Case {
        const char* name;
        std::function<void(const std::string& folder)> breakIt;
        std::function<void(const std::string& folder)> mendIt;
        bool emptyPicture;
    };
    // Declared outside the table because the limit has to outlive the breakIt call that starts it
    // and last until mendIt ends it. Both lambdas hold it by reference, so it must also outlive
    // the cases.
    std::optional<testing::FileSizeLimit> full;
    const Case cases[] = {
        {"no folder yet", [](const std::string& folder) { std::filesystem::remove_all(folder); },
         [](const std::string& folder) { std::filesystem::create_directory(folder); }, false},
        {"a folder in the frame's place",
         [](const std::string& folder) { std::filesystem::create_directory(folder + "/frame_000001.jpeg"); },
         [](const std::string& folder) { std::filesystem::remove(folder + "/frame_000001.jpeg"); }, false},
        {"a frame that cannot be encoded", [](const std::string&) {}, [](const std::string&) {}, true},
        // The disk fills in the middle of the frame: what was written of it goes too.
        {"a disk that fills mid-frame", [&full](const std::string&) { full.emplace(1024); },
         [&full](const std::string&) { full.reset(); }, false},
    };
    for (const auto& c : cases) {
        TemporaryDocuments documents;
        const auto folder = documents / folderName;
        OvrixRecording recording(recordingId, documents.url());
        recording.prepare(sampleInfo());
        // Three calls bring rawCount from 1 to 4, so the next call is the first one that saves.
        for (int i = 0; i < 3; ++i) recording.write(testing::cameraBuffer(), {});

        c.breakIt(folder);
        testing::FrameParts parts;
        if (c.emptyPicture) parts.picture = platform::Bitmap();
        EXPECT_THROW(recording.write(testing::cameraBuffer(parts), {}), platform::Error) << c.name;
        // A failed save must move nothing. Had rawCount gone on to 5, the next attempt would wait
        // until 8; had frameCount gone on to 2, the numbering would have a gap; a record added
        // here would name a file that does not exist.
        EXPECT_EQ(recording.rawCount(), 4) << c.name;
        EXPECT_EQ(recording.frameCount(), 1) << c.name;
        EXPECT_TRUE(recording.poseInfo().empty()) << c.name;
        // A folder of that name is allowed, since the second case put it there itself. Any other
        // item under the frame's name would be the remains of the failed write.
        EXPECT_FALSE(exists(folder + "/frame_000001.jpeg") && !std::filesystem::is_directory(folder + "/frame_000001.jpeg"))
            << c.name;

        // The next call retries under the same number with its own frame; the one after four more.
        c.mendIt(folder);
        // rawCount is still 4, so this one call saves at once, and it does so under number 1.
        recording.write(testing::cameraBuffer(), {});
        EXPECT_EQ(filenames(recording.poseInfo()), std::vector<std::string>{"frame_000001.jpeg"}) << c.name;
        EXPECT_TRUE(exists(folder + "/frame_000001.jpeg")) << c.name;
        // The retry left rawCount at 5. These three calls take it to 8 without saving, and the
        // single call after them saves frame 2.
        for (int i = 0; i < 3; ++i) recording.write(testing::cameraBuffer(), {});
        EXPECT_EQ(recording.poseInfo().size(), 1u) << c.name;
        recording.write(testing::cameraBuffer(), {});
        EXPECT_EQ(filenames(recording.poseInfo()),
                  (std::vector<std::string>{"frame_000001.jpeg", "frame_000002.jpeg"}))
            << c.name;
    }
}

// The last frame is cut short by a full disk and no later frame takes its name: the archive holds
// only whole frames, each one the metadata names.
TEST(OvrixRecording, ALastFrameCutShortNeverReachesTheArchive) {
    TemporaryDocuments documents;
    OvrixRecording recording(recordingId, documents.url());
    recording.prepare(sampleInfo());
    // Four calls save frame 1 and leave rawCount at 5. Under the limit, three more only count up
    // to 8, and the fourth tries to save frame 2 and fails.
    for (int i = 0; i < 4; ++i) recording.write(testing::cameraBuffer(), {});
    {
        // camera.json fits, a frame does not.
        testing::FileSizeLimit full(1024);
        for (int i = 0; i < 3; ++i) recording.write(testing::cameraBuffer(), {});
        EXPECT_THROW(recording.write(testing::cameraBuffer(), {}), platform::Error);
    }
    // Runs after the limit's block has closed, so the archive itself is written without it. The
    // failed frame left neither a file nor a record, which is what keeps it out of both the
    // archive and the pose list.
    const auto url = recording.finalize();
    const std::string listed = listArchive(url.path());
    EXPECT_EQ(listed.find("frame_000002.jpeg"), std::string::npos) << listed;
    EXPECT_NE(listed.find("frame_000001.jpeg"), std::string::npos) << listed;
    EXPECT_EQ(filenames(recording.poseInfo()), std::vector<std::string>{"frame_000001.jpeg"});
}

// A disk full from the first frame on: every frame is lost, and what is left (the description and an
// empty list) is no scan. It is not packed; the folder stays for a clean-up, and the error says why.
// Eight frames written while `fault` lives: the first three pass, each later one fails with `Failure`.
// Then the recording is not packed, the error saying `why`.
template <class Failure, class Fault>
void expectLaterFramesLostAndNotPacked(OvrixRecording& recording, Fault fault, const std::string& why) {
    // Made before the fault starts, so that a failure seen below belongs to write() and not to the
    // building of the test frame.
    const auto buffer = testing::cameraBuffer();
    {
        // The guard needs a name: as an unnamed temporary it would end with this statement, and
        // the writes would meet no fault. Its block closes before finalize(), so the refusal to
        // pack comes from the lost frames and not from a fault still in force.
        const auto failing = fault();
        // Calls 0, 1 and 2 find rawCount at 1, 2 and 3 and save nothing, so they pass. Call 3
        // finds it at 4 and fails, which leaves it at 4, so calls 4 to 7 are saving calls too and
        // fail the same way.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(i < 3, [&] {
            try {
                recording.write(buffer, {});
                return true;
            } catch (const Failure&) {
                return false;
            }
        }()) << i;
    }
    try {
        // The recording has to remember why its frames failed, because by now the fault is gone
        // and the reason can no longer be found by trying again.
        recording.finalize();
        ADD_FAILURE() << "packed";
    } catch (const platform::TypedError<CaptureError>& error) {
        EXPECT_EQ(error.code(), CaptureError::invalidRecording);
        EXPECT_EQ(std::string(error.what()), "invalidRecording: no frame could be saved: " + why);
    }
}

TEST(OvrixRecording, ARecordingThatLostEveryFrameIsNotPacked) {
    TemporaryDocuments documents;
    const auto folder = documents / folderName;
    OvrixRecording recording(recordingId, documents.url());
    recording.prepare(sampleInfo());
    expectLaterFramesLostAndNotPacked<platform::Error>(
        recording, [] { return std::make_unique<testing::FileSizeLimit>(1024); },
        "File too large: " + folder + "/frame_000001.jpeg");
    // One name in the documents folder shows that no zip was begun. Inside the recording's folder,
    // the description alone remains, with no piece of a frame.
    EXPECT_EQ(folderFiles(documents.path()), std::vector<std::string>{folderName});
    EXPECT_EQ(folderFiles(folder), std::vector<std::string>{"camera.json"});
    // A refused finalize() must not count as finished: the recording still owns its folder, and
    // cleanUp() can remove it.
    recording.cleanUp();
    EXPECT_FALSE(exists(folder));
}

// Memory that runs out at every frame loses every frame as a full disk does, and the error names it
// as a person reads it.
TEST(OvrixRecording, ARecordingThatRanOutOfMemoryAtEveryFrameSaysSo) {
    if (!testing::MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    TemporaryDocuments documents;
    OvrixRecording recording(recordingId, documents.url());
    recording.prepare(sampleInfo());
    // Failure is std::bad_alloc here, so write() has to let that type through to its caller, while
    // finalize() later turns it into the words "out of memory".
    expectLaterFramesLostAndNotPacked<std::bad_alloc>(recording, [] { return testing::MallocFails::fromSize(1024); },
                                                      "out of memory");
    EXPECT_EQ(folderFiles(documents / folderName), std::vector<std::string>{"camera.json"});
}

// Numbers are padded to six digits: 42 becomes 000042, 999999 just fits, and 1000000 keeps its
// seven digits. Cutting it to six would give two frames the same name.
TEST(OvrixRecording, FrameNumbersArePaddedNeverCut) {
    TemporaryDocuments documents;
    OvrixRecording recording(recordingId, documents.url());
    recording.prepare(sampleInfo());
    for (const std::int64_t number : {42, 999999, 1000000}) {
        // Both counters are set on every turn: frameCount picks the number to be written, and
        // rawCount must go back to 4 because the previous save moved it to 5.
        recording.setFrameCount(number);
        recording.setRawCount(4);
        recording.write(testing::cameraBuffer(), {});
    }
    EXPECT_EQ(filenames(recording.poseInfo()),
              (std::vector<std::string>{"frame_000042.jpeg", "frame_999999.jpeg", "frame_1000000.jpeg"}));
    EXPECT_TRUE(exists(documents / folderName + "/frame_1000000.jpeg"));
}

TEST(OvrixRecording, PrepareAgainRewritesTheDescriptionAndKeepsFrames) {
    TemporaryDocuments documents;
    OvrixRecording recording(recordingId, documents.url());
    recording.prepare(sampleInfo());
    recording.setRawCount(4);
    recording.write(testing::cameraBuffer(), {});
    testing::FrameParts other;
    // Different intrinsics give a description that differs from the first one, so the comparison
    // with camera.json shows that the second prepare() replaced the contents.
    other.intrinsicAttachment = platform::av::IntrinsicMatrix::pinhole(500, 500, 36, 64).attachmentBytes();
    const auto info = *testing::cameraBuffer(other).cameraInfo();
    recording.prepare(info);
    EXPECT_EQ(readText(documents / folderName + "/camera.json"), info.encoded());
    EXPECT_TRUE(exists(documents / folderName + "/frame_000001.jpeg"));
}

TEST(OvrixRecording, WithoutADocumentDirectoryEveryDiskOperationFails) {
    for (const char* name : {"OVRIX_DOCUMENTS_DIR", "XDG_DOCUMENTS_DIR", "HOME"}) ::unsetenv(name);
    // Making the recording must succeed even with no documents folder to be found. The missing
    // folder is reported by each operation that needs the disk, not by the constructor.
    OvrixRecording recording(recordingId);
    // Passes only for a CaptureError with this one code. No error at all is reported by hand, and
    // an exception of another type leaves the lambda and fails the test.
    const auto expectInvalid = [](const std::function<void()>& operation) {
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const platform::TypedError<CaptureError>& error) {
            EXPECT_EQ(error.code(), CaptureError::invalidDocumentDirectory);
        }
    };
    expectInvalid([&] { recording.prepare(sampleInfo()); });
    // Without this the call would be the first of four, which only counts and has no need of a
    // folder. At 4 it has to save, so it meets the missing directory, and rawCount staying at 4
    // shows the failure is handled like any other failed save.
    recording.setRawCount(4);
    expectInvalid([&] { recording.write(testing::cameraBuffer(), {}); });
    EXPECT_EQ(recording.rawCount(), 4);
    expectInvalid([&] { recording.cleanUp(); });
    expectInvalid([&] { recording.finalize(); });
}

TEST(OvrixRecording, TheDocumentDirectoryComesFromTheEnvironmentByDefault) {
    TemporaryDocuments documents;
    ::setenv("OVRIX_DOCUMENTS_DIR", documents.path().c_str(), 1);
    // Only the id is given, so the folder has to come from the variable, which stays set until
    // prepare() has run.
    OvrixRecording recording(recordingId);
    recording.prepare(sampleInfo());
    ::unsetenv("OVRIX_DOCUMENTS_DIR");
    EXPECT_TRUE(exists(documents / folderName + "/camera.json"));
}

TEST(OvrixRecording, FinalizePacksExactlyTheFolderThenRemovesIt) {
    TemporaryDocuments documents;
    const auto folder = documents / folderName;
    OvrixRecording recording(recordingId, documents.url());
    recording.prepare(sampleInfo());
    // Twelve calls save three frames, at calls 4, 8 and 12. With camera.json and the pose list
    // that makes the five entries asserted below.
    for (int i = 0; i < 12; ++i) recording.write(testing::cameraBuffer(), {});
    // What the archive must hold: the folder's files and the pose list, in sorted order, stored.
    std::vector<std::pair<std::string, std::uintmax_t>> entries{{"pose_metadata.json", encode(recording.poseInfo()).size()}};
    for (const auto& name : folderFiles(folder)) entries.emplace_back(name, std::filesystem::file_size(folder + "/" + name));
    std::sort(entries.begin(), entries.end());
    std::string expected;
    // Builds the lines listArchive() is expected to print, one for each entry: the name, a 0 for
    // an entry stored uncompressed, and the size in bytes.
    for (const auto& [name, size] : entries) expected += name + " 0 " + std::to_string(size) + "\n";
    ASSERT_EQ(entries.size(), 5u);

    const auto url = recording.finalize();
    EXPECT_EQ(url, platform::URL::fileURL(documents / (folderName + ".zip")));
    EXPECT_FALSE(exists(folder));
    EXPECT_EQ(folderFiles(documents.path()), std::vector<std::string>{folderName + ".zip"});
    EXPECT_EQ(modeOf(url.path()), 0600u);
    EXPECT_EQ(listArchive(url.path()), expected + "ok\n");
    // A second opinion from the unzip tool, which also checks the checksum of every entry.
    EXPECT_NE(testing::run("unzip -t '" + url.path() + "'").find("No errors detected"), std::string::npos);

    // Nothing more can be done with it; a clean-up leaves the archive alone.
    EXPECT_THROW(recording.finalize(), platform::Error);
    EXPECT_EQ(folderFiles(documents.path()), std::vector<std::string>{folderName + ".zip"});
    recording.cleanUp();
    EXPECT_TRUE(exists(url.path()));
}

// The archive is complete before the folder goes: a removal that fails, for want of memory too, is
// only said, and the archive is handed over all the same; a later clean-up removes the rest.
TEST(OvrixRecording, AnArchiveIsHandedOverWhenTheFolderCannotBeRemoved) {
    // failure takes the place of the system call that deletes a file: one case reports an error as
    // the system would, the other throws, so both ways out of a removal are covered.
    struct Case {
        const char* what;
        std::function<int()> failure;
    };
    const std::vector<Case> cases = {
        {"refused", [] { return testing::failing(EACCES); }},
        {"out of memory", []() -> int { throw std::bad_alloc(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDocuments documents;
        OvrixRecording recording(recordingId, documents.url());
        recording.prepare(sampleInfo());
        for (int i = 0; i < 4; ++i) recording.write(testing::cameraBuffer(), {});
        // Kept outside the block so the result can be checked after the real system calls are
        // back.
        std::optional<platform::URL> url;
        {
            platform::DirectoryHandle::SystemCalls calls;
            // Only names beginning with "frame_" fail. Everything else goes to the real unlinkat
            // with its flags, so the removal stops on a folder that may be partly emptied already.
            calls.unlink = [&](int folder, const char* name, int flags) {
                return std::string_view(name).starts_with("frame_") ? c.failure() : ::unlinkat(folder, name, flags);
            };
            const testing::FileSystemCalls framesStay(calls);
            EXPECT_NO_THROW(url = recording.finalize());
        }
        ASSERT_TRUE(url);
        // Those 12 characters are the first entry's name and the space after it, enough to show
        // that the archive opens and begins with the description.
        EXPECT_EQ(listArchive(url->path()).substr(0, 12), "camera.json ");
        recording.cleanUp();
        EXPECT_EQ(folderFiles(documents.path()), std::vector<std::string>{folderName + ".zip"});
    }
}

TEST(OvrixRecording, FramesArrivingAfterFinalizeAreDropped) {
    TemporaryDocuments documents;
    OvrixRecording recording(recordingId, documents.url());
    recording.prepare(sampleInfo());
    for (int i = 0; i < 4; ++i) recording.write(testing::cameraBuffer(), {});
    const auto url = recording.finalize();
    const std::string archived = listArchive(url.path());
    // The camera can still deliver a few frames before the session stops recording.
    for (int i = 0; i < 8; ++i) EXPECT_NO_THROW(recording.write(testing::cameraBuffer(), {}));
    // The four calls before finalize() left rawCount at 5, and the eight late ones do not move it.
    // Had they been counted, it would be 13 and two of them would have tried to save into a folder
    // that no longer exists.
    EXPECT_EQ(recording.rawCount(), 5);
    EXPECT_EQ(recording.poseInfo().size(), 1u);
    EXPECT_EQ(folderFiles(documents.path()), std::vector<std::string>{folderName + ".zip"});
    EXPECT_EQ(listArchive(url.path()), archived);
}

// An empty recording is packed as long as no frame was lost. That sets it apart from one whose
// every save failed, which finalize() refuses although its folder looks the same.
TEST(OvrixRecording, FinalizeWithoutFramesPacksTheDescriptionAndAnEmptyList) {
    TemporaryDocuments documents;
    OvrixRecording recording(recordingId, documents.url());
    recording.prepare(sampleInfo());
    const auto url = recording.finalize();
    const auto cameraSize = sampleInfo().encoded().size();
    const auto emptyList = encode({});
    EXPECT_EQ(listArchive(url.path()), "camera.json 0 " + std::to_string(cameraSize) + "\npose_metadata.json 0 " +
                                           std::to_string(emptyList.size()) + "\nok\n");
    EXPECT_EQ(testing::run("unzip -p '" + url.path() + "' pose_metadata.json"), emptyList);
}

TEST(OvrixRecording, AnArchiveAlreadyAtTheDestinationIsLeftAndTheFolderKept) {
    TemporaryDocuments documents;
    const auto folder = documents / folderName;
    OvrixRecording recording(recordingId, documents.url());
    recording.prepare(sampleInfo());
    { std::ofstream(documents / (folderName + ".zip")) << "earlier"; }
    try {
        recording.finalize();
        ADD_FAILURE() << "no error";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.code(), platform::FileErrorCode::fileWriteFileExists);
    }
    // The old contents show that the existing file was neither replaced nor cut short before the
    // error was raised.
    EXPECT_EQ(readText(documents / (folderName + ".zip")), "earlier");
    // pose_metadata.json is there because the list is written into the folder before packing, and
    // a packing that fails does not take it back.
    EXPECT_EQ(folderFiles(folder), (std::vector<std::string>{"camera.json", "pose_metadata.json"}));
    EXPECT_EQ(folderFiles(documents.path()), (std::vector<std::string>{folderName, folderName + ".zip"}));
}

TEST(OvrixRecording, AFailedPackingLeavesTheFolderWholeAndNoArchive) {
    TemporaryDocuments documents;
    const auto folder = documents / folderName;
    OvrixRecording recording(recordingId, documents.url());
    recording.prepare(sampleInfo());
    for (int i = 0; i < 8; ++i) recording.write(testing::cameraBuffer(), {});
    // An item the archive cannot hold makes packing fail half-way.
    ASSERT_EQ(::mkfifo((folder + "/zz_pipe").c_str(), 0600), 0);
    EXPECT_THROW(recording.finalize(), platform::Error);
    // The half-made archive must be gone, since a zip in the documents folder would pass for a
    // finished recording. The source folder stays complete, so no frame is lost with it.
    EXPECT_EQ(folderFiles(documents.path()), std::vector<std::string>{folderName});
    EXPECT_EQ(folderFiles(folder), (std::vector<std::string>{"camera.json", "frame_000001.jpeg", "frame_000002.jpeg",
                                                             "pose_metadata.json", "zz_pipe"}));
    // A later clean-up removes it, as a cancel does.
    recording.cleanUp();
    EXPECT_TRUE(folderFiles(documents.path()).empty());
}

// Each allocation finalize() makes on its thread fails in turn (the pose list, the wait for the
// packing, the folder's removal): it either fails with no archive made, or gives the archive, whole,
// even when the folder's removal is what ran out. A clean-up then leaves only that archive.
TEST(OvrixRecording, RunningOutWhilePackingEitherFailsOrDeliversTheWholeArchive) {
    if (!testing::MallocFails::works()) GTEST_SKIP() << "the allocator belongs to the sanitizer";
    const auto archiveName = folderName + ".zip";
    std::vector<std::uintmax_t> deliveredSizes;
    std::size_t failed = 0;
    // The loop has no upper bound because the number of allocations is not known beforehand. It
    // ends at the first k for which no request failed, meaning finalize() made fewer than k of
    // them.
    for (std::size_t k = 1;; ++k) {
        SCOPED_TRACE(k);
        TemporaryDocuments documents;
        OvrixRecording recording(recordingId, documents.url());
        recording.prepare(sampleInfo());
        for (int i = 0; i < 4; ++i) recording.write(testing::cameraBuffer(), {});
        std::optional<platform::URL> archive;
        // Starts at 1 so that a finalize() that throws, and so skips the assignment below, is not
        // mistaken for the run without failures that ends the loop.
        std::size_t failures = 1;
        try {
            const auto outOfMemory = testing::MallocFails::atRequest(k);
            archive = recording.finalize();
            // Read while the guard still lives. The guard ends with the try block, so the checks
            // and the clean-up that follow can allocate freely.
            failures = outOfMemory.failures();
        } catch (const std::bad_alloc&) {
            ++failed;
            EXPECT_FALSE(exists(documents / archiveName));
        }
        if (archive) {
            EXPECT_EQ(archive->path(), documents / archiveName);
            // A missing archive is noted as size 0, so the comparison at the end reports it for
            // what it is, where file_size() would throw.
            deliveredSizes.push_back(exists(archive->path()) ? std::filesystem::file_size(archive->path()) : 0);
        }
        recording.cleanUp();
        EXPECT_EQ(folderFiles(documents.path()), archive ? std::vector<std::string>{archiveName} : std::vector<std::string>{});
        if (failures == 0) {
            // The last one, nothing failing: every archive delivered is this one's size.
            EXPECT_NE(listArchive(archive->path()).find("frame_000001.jpeg 0"), std::string::npos);
            break;
        }
    }
    EXPECT_GT(failed, 0u);
    // The last run delivers an archive without any failure, so a count above one means at least
    // one run delivered although an allocation failed.
    EXPECT_GT(deliveredSizes.size(), 1u);  // the folder's removal ran out, and the archive came all the same
    // The last size comes from the run in which nothing failed, so a shorter archive from an
    // earlier run would show up here as cut off.
    for (const std::uintmax_t size : deliveredSizes) EXPECT_EQ(size, deliveredSizes.back());
}

TEST(OvrixRecording, CleanUpWithoutAFolderSucceeds) {
    TemporaryDocuments documents;
    OvrixRecording recording(recordingId, documents.url());
    // With nothing prepared there is no folder to remove, and that is a success: callers can clean
    // up without knowing how far the recording got.
    EXPECT_NO_THROW(recording.cleanUp());
    recording.prepare(sampleInfo());
    recording.cleanUp();
    EXPECT_TRUE(folderFiles(documents.path()).empty());
}

TEST(OvrixRecording, CleanUpNeverRemovesAFolderBeingPacked) {
    TemporaryDocuments documents;
    OvrixRecording recording(recordingId, documents.url());
    recording.prepare(sampleInfo());
    testing::FrameParts large;
    // Larger pictures give the packing more to do, which makes it likelier that the clean-up
    // arrives while it is under way. Forty calls save ten of them, the last as frame_000010.
    large.picture = testing::halvesPicture(720, 1280);
    for (int i = 0; i < 40; ++i) recording.write(testing::cameraBuffer(large), {});

    std::optional<platform::URL> archive;
    // The error has to be caught inside the thread, because an exception leaving a thread's
    // function ends the whole program. It is an accepted outcome here: the clean-up may have taken
    // the folder first.
    std::thread finalizing([&] {
        try {
            archive = recording.finalize();
        } catch (const platform::Error&) {
        }
    });
    recording.cleanUp();
    // archive is written by the other thread, so it may be read only after the join.
    finalizing.join();
    // Either the clean-up came first and nothing was packed, or the archive came out whole.
    if (archive) {
        EXPECT_EQ(folderFiles(documents.path()), std::vector<std::string>{folderName + ".zip"});
        const auto listing = listArchive(archive->path());
        EXPECT_NE(listing.find("frame_000010.jpeg 0"), std::string::npos) << listing;
        EXPECT_NE(listing.find("\nok\n"), std::string::npos) << listing;
    } else {
        EXPECT_TRUE(folderFiles(documents.path()).empty());
    }
}

// A capture that runs out of descriptors, wherever it does, leaves nothing in the documents folder:
// a folder it made but could not open is taken back, and the clean-up removes the recording through
// the descriptor its claim holds, with none left to open it again.
TEST(OvrixRecording, RunningOutOfDescriptorsLeavesNothingInTheDocumentsFolder) {
    if (!ovrix::testing::descriptorsMayRunOut()) GTEST_SKIP() << ovrix::testing::kSanitizerNeedsDescriptors;
    // Moves the point of failure along: with few spare descriptors the capture stops early, with
    // more it gets further before it runs out, if it does at all. That is why finishing without an
    // error is accepted too.
    for (const int spare : {0, 1, 2, 3, 8}) {
        SCOPED_TRACE(spare);
        TemporaryDocuments documents;
        OvrixRecording recording(recordingId, documents.url());
        {
            // Starts only after the documents folder and the recording exist, so the shortage
            // falls on prepare() and write().
            ovrix::testing::DescriptorsRunOut runOut(spare);
            try {
                recording.prepare(sampleInfo());
                for (int i = 0; i < 8; ++i) recording.write(testing::cameraBuffer(), {});
            } catch (const std::exception& error) {
                EXPECT_TRUE(platform::isExhaustion(error)) << error.what();
            }
        }
        {
            ovrix::testing::DescriptorsRunOut none;
            // The shortage is made anew for the clean-up alone, which must succeed under it. The
            // listing comes after the block, because reading a directory needs a descriptor
            // itself.
            EXPECT_NO_THROW(recording.cleanUp());
        }
        EXPECT_TRUE(folderFiles(documents.path()).empty()) << ::testing::PrintToString(folderFiles(documents.path()));
    }
}

// A file system that cannot lock a directory (NFS) or keep a user attribute: the capture is written
// and packed all the same. Its folder is not marked, so no cleaning ever takes it for a leftover,
// whatever the file system can do by then; a folder marked before locks went missing is passed over.
TEST(OvrixRecording, ACaptureGoesOnWhereTheFileSystemCannotLockOrMark) {
    using testing::failing;
    // Each set starts from the default calls and replaces a single one, so a case lacks either
    // locks or attributes, not both.
    platform::DirectoryHandle::SystemCalls withoutLocks, withoutAttributes;
    withoutLocks.lock = [](int, int) { return failing(EBADF); };
    withoutAttributes.setAttribute = [](int, const char*, const void*, std::size_t) { return failing(ENOTSUP); };
    const std::pair<const char*, platform::DirectoryHandle::SystemCalls> cases[] = {
        {"no directory locks", withoutLocks},
        {"no user attributes", withoutAttributes},
    };
    for (const auto& [name, calls] : cases) {
        SCOPED_TRACE(name);
        TemporaryDocuments documents;
        {
            testing::FileSystemCalls fileSystem(calls);
            OvrixRecording finished(recordingId, documents.url());
            ASSERT_NO_THROW(finished.prepare(sampleInfo()));
            for (int i = 0; i < 4; ++i) finished.write(testing::cameraBuffer(), {});
            EXPECT_TRUE(exists(finished.finalize().path()));

            // One whose process died: the cleaning, now or once the file system can, leaves it.
            OvrixRecording(otherId, documents.url()).prepare(sampleInfo());
            EXPECT_TRUE(RecordingLeftovers::remove(documents.url()).empty());
        }
        // The replaced calls ended with the block, so this second cleaning works with the real
        // ones. It must still leave the other recording's folder, because a folder that was not
        // marked when it was made gives no proof that it is a leftover.
        EXPECT_TRUE(RecordingLeftovers::remove(documents.url()).empty());
        EXPECT_EQ(folderFiles(documents.path()), (std::vector<std::string>{folderName + ".zip", "recording_" + otherId}));
    }

    TemporaryDocuments documents;
    // The last part needs a folder that really carries the mark. Where marks do not hold, there is
    // nothing to check and the test ends here.
    if (!testing::marksHold(documents)) return;
    // Prepared with the real calls, so the folder is marked this time. The temporary ends with
    // this statement, with neither finalize() nor cleanUp(), and leaves its folder behind as a
    // dead process would.
    OvrixRecording(otherId, documents.url()).prepare(sampleInfo());
    testing::FileSystemCalls lockless(withoutLocks);
    EXPECT_TRUE(RecordingLeftovers::remove(documents.url()).empty()) << "its death cannot be proved";
    EXPECT_EQ(folderFiles(documents.path()), std::vector<std::string>{"recording_" + otherId});
}

// A documents folder that cannot take a capture is named with what is wrong with it.
TEST(OvrixRecording, ADocumentsFolderThatCannotTakeACaptureIsNamedWithWhatIsWrong) {
    TemporaryDocuments scratch;
    // A regular file whose path is then offered as the documents folder, once directly and once as
    // the parent of one.
    const std::string file = scratch / "a-file";
    std::ofstream(file) << "x";
    struct Case {
        const char* name;
        std::optional<std::string> documents;  // none: nothing names a documents folder
        std::string message;                   // a part of the error's text
    };
    // Messages are matched as parts of the error's text. The two paths under /proc and /sys lie in
    // file systems served by the kernel, so those cases depend on running on Linux.
    const Case cases[] = {
        {"a file", file, "Not a directory: " + file},
        {"below a file", file + "/Documents", "Not a directory: " + file},
        {"a folder that takes no folder", "/proc/self", "Operation not supported: /proc/self"},
        {"a folder where none may be made", "/sys", "Operation not permitted: /sys"},
        {"none named", std::nullopt, "none of OVRIX_DOCUMENTS_DIR, XDG_DOCUMENTS_DIR or HOME is set"},
    };
    // Copied into a string before the loop, because the pointer getenv() returns may no longer be
    // valid once the environment changes. HOME is put back at the end for the tests that run after
    // this one.
    const std::optional<std::string> home = std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
    for (const Case& c : cases) {
        // All three are cleared on every turn, so a case sees just the folder it names and cannot
        // fall back on a value from the surroundings or from the turn before.
        for (const char* name : {"OVRIX_DOCUMENTS_DIR", "XDG_DOCUMENTS_DIR", "HOME"}) ::unsetenv(name);
        if (c.documents) ::setenv("OVRIX_DOCUMENTS_DIR", c.documents->c_str(), 1);
        try {
            OvrixRecording(recordingId).prepare(sampleInfo());
            ADD_FAILURE() << c.name << ": no error";
        } catch (const platform::Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.name << ": " << error.what();
        }
    }
    ::unsetenv("OVRIX_DOCUMENTS_DIR");
    if (home) ::setenv("HOME", home->c_str(), 1);
}

}  // namespace
}  // namespace ovrix
