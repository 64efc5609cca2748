#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/CameraKit/FileManagement/RecordingClaim.hpp"
#include "core/CameraKit/FileManagement/RecordingLeftovers.hpp"
#include "tests/core/CameraKit/FileManagement/RecordingTestSupport.hpp"

namespace ovrix {
namespace {

using testing::exists;
using testing::TemporaryDocuments;

const std::string kDead = "recording_0D1E2A3D-0000-4000-8000-000000000001";
const std::string kLive = "recording_0D1E2A3D-0000-4000-8000-000000000002";
const std::string kForeign = "recording_0D1E2A3D-0000-4000-8000-000000000003";
const std::string kPacking = "5EC0DA27-0000-4000-8000-00000000000A";

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A capture folder with a frame in it.
std::string makeFolder(const TemporaryDocuments& documents, const std::string& name) {
    const std::string folder = documents / name;
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "/frame_000001.jpeg") << "frame";
    return folder;
}

void makeFile(const std::string& path) { std::ofstream(path) << "data"; }

// Whether user attributes can be set where the tests make their folders (not on every file system).
bool marksHold(const TemporaryDocuments& documents) {
    return ::setxattr(documents.path().c_str(), "user.ovrix.probe", "1", 1, 0) == 0;
}

}  // namespace

// A documents folder after a crash: what the dead capture made goes; a capture still running, a
// finished archive and whatever the framework did not make stay.
TEST(RecordingLeftovers, RemovesOnlyWhatACaptureWhoseProcessDiedLeft) {
    TemporaryDocuments documents;
    if (!marksHold(documents)) GTEST_SKIP() << "no user attributes on this file system: nothing is ever marked";
    // The dead capture: claimed while it wrote, then its claim was let go without removing anything.
    RecordingClaim::claim(makeFolder(documents, kDead));
    makeFile(documents / ("." + kDead + ".zip." + kPacking + ".partial"));
    makeFile(documents / (kDead + ".zip"));  // a finished archive, not yet handed over
    // A capture that runs now, with its packing under way.
    const auto live = RecordingClaim::claim(makeFolder(documents, kLive));
    makeFile(documents / ("." + kLive + ".zip." + kPacking + ".partial"));
    // Named like a capture, but never claimed: the framework did not make it (or cannot tell).
    makeFolder(documents, kForeign);
    makeFile(documents / ("." + kForeign + ".zip." + kPacking + ".partial"));
    // Claimed, but not named like a capture; a partial without its folder; a file with a folder's name.
    RecordingClaim::claim(makeFolder(documents, "recording_holiday"));
    makeFile(documents / ".recording_0D1E2A3D-0000-4000-8000-000000000004.zip.5EC0DA27-0000-4000-8000-00000000000A.partial");
    makeFile(documents / "recording_0D1E2A3D-0000-4000-8000-000000000005");
    const std::vector<std::string> before = namesIn(documents.path());

    const auto removed = RecordingLeftovers::remove(documents.url());

    EXPECT_EQ(removed, (std::vector<std::string>{"." + kDead + ".zip." + kPacking + ".partial", kDead}));
    std::vector<std::string> expected = before;
    for (const auto& name : removed) std::erase(expected, name);
    EXPECT_EQ(namesIn(documents.path()), expected);
    EXPECT_TRUE(RecordingLeftovers::remove(documents.url()).empty()) << "nothing is left to remove twice";
}

// The claim is a lock the system drops when its process ends, however it ends: while the process
// runs, nobody takes its folder over; once it has been killed, the next one does.
TEST(RecordingLeftovers, AFolderIsALeftoverOnlyOnceItsProcessIsGone) {
    TemporaryDocuments documents;
    if (!marksHold(documents)) GTEST_SKIP() << "no user attributes on this file system: nothing is ever marked";
    const std::string folder = makeFolder(documents, kDead);
    RecordingClaim::claim(folder);  // marked; the claim is let go at once
    // Another process claims it as a capture does (system calls only after the fork) and stays.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool locked = descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
        const char byte = locked ? 'y' : 'n';
        (void)::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    EXPECT_FALSE(RecordingClaim::takeOver(folder)) << "its process still runs";
    EXPECT_TRUE(RecordingLeftovers::remove(documents.url()).empty());
    EXPECT_TRUE(exists(folder));

    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(RecordingLeftovers::remove(documents.url()), std::vector<std::string>{kDead});
    EXPECT_FALSE(exists(folder));
}

}  // namespace ovrix
