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
#include "platform/foundation/Exhaustion.hpp"
#include "tests/core/CameraKit/FileManagement/RecordingTestSupport.hpp"
#include "tests/support/OpenDescriptors.hpp"

namespace ovrix {
namespace {

using platform::DirectoryHandle;
using testing::exists;
using testing::FileSystemCalls;
using testing::marksHold;
using testing::TemporaryDocuments;

const std::string kDead = "recording_0D1E2A3D-0000-4000-8000-000000000001";
const std::string kLive = "recording_0D1E2A3D-0000-4000-8000-000000000002";
const std::string kForeign = "recording_0D1E2A3D-0000-4000-8000-000000000003";
const std::string kPacking = "5EC0DA27-0000-4000-8000-00000000000A";
const std::string kOther = "5EC0DA27-0000-4000-8000-00000000000B";
const std::string kThird = "5EC0DA27-0000-4000-8000-00000000000C";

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

// A capture folder made as a capture makes it, with a frame in it; the claim is given back, so the
// folder is what a capture whose process died leaves.
RecordingClaim makeClaimedFolder(const TemporaryDocuments& documents, const std::string& name) {
    auto claim = RecordingClaim::make(DirectoryHandle::open(documents.path()), name);
    std::ofstream(documents / name + "/frame_000001.jpeg") << "frame";
    return claim;
}

void makeFile(const std::string& path) { std::ofstream(path) << "data"; }

}  // namespace

// A documents folder after a crash: what the dead capture made goes; a capture still running, a
// finished archive and whatever the framework did not make stay.
TEST(RecordingLeftovers, RemovesOnlyWhatACaptureWhoseProcessDiedLeft) {
    TemporaryDocuments documents;
    if (!marksHold(documents)) GTEST_SKIP() << "no user attributes on this file system: nothing is ever marked";
    // The dead capture: claimed while it wrote, then its claim was let go without removing anything.
    makeClaimedFolder(documents, kDead);
    makeFile(documents / ("." + kDead + ".zip." + kPacking + ".partial"));
    makeFile(documents / (kDead + ".zip"));  // a finished archive, not yet handed over
    // A capture that runs now, with its packing under way.
    const auto live = makeClaimedFolder(documents, kLive);
    makeFile(documents / ("." + kLive + ".zip." + kPacking + ".partial"));
    // Named like a capture, but never claimed: the framework did not make it (or cannot tell).
    makeFolder(documents, kForeign);
    makeFile(documents / ("." + kForeign + ".zip." + kPacking + ".partial"));
    // Claimed, but not named like a capture; a partial without its folder; a file with a folder's name.
    makeClaimedFolder(documents, "recording_holiday");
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
    const std::string folder = documents / kDead;
    makeClaimedFolder(documents, kDead);  // marked; the claim is let go at once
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

    EXPECT_FALSE(RecordingClaim::takeOver(DirectoryHandle::open(documents.path()), kDead))
        << "its process still runs";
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

// Wherever a process is killed while it makes its capture folder, what it leaves is removed by the
// next cleaning: the folder is made under a temporary name and gets its own name only once it is
// locked and marked, so it never stands unmarked under a name that a cleaning has to leave alone.
TEST(RecordingLeftovers, AProcessKilledAtAnyStepOfMakingItsFolderLeavesNothingThatStays) {
    enum class Killed { beforeTheLock, beforeTheMark, afterTheMark, withTheFolderMade };
    const std::pair<const char*, Killed> cases[] = {
        {"before the lock", Killed::beforeTheLock},
        {"before the mark", Killed::beforeTheMark},
        {"after the mark", Killed::afterTheMark},
        {"with the folder made", Killed::withTheFolderMade},
    };
    for (const auto& [name, killed] : cases) {
        SCOPED_TRACE(name);
        TemporaryDocuments documents;
        if (!marksHold(documents)) GTEST_SKIP() << "no user attributes on this file system: nothing is ever marked";
        const pid_t child = ::fork();
        if (child == 0) {
            // Killed there: nothing after it runs, no destructor, no clean-up.
            const Killed at = killed;
            DirectoryHandle::SystemCalls dying;
            dying.lock = [at](int descriptor, int operation) {
                if (at == Killed::beforeTheLock) ::_exit(0);
                return ::flock(descriptor, operation);
            };
            dying.setAttribute = [at](int descriptor, const char* attribute, const void* value, std::size_t size) {
                if (at == Killed::beforeTheMark) ::_exit(0);
                const int result = ::fsetxattr(descriptor, attribute, value, size, 0);
                if (at == Killed::afterTheMark) ::_exit(0);
                return result;
            };
            DirectoryHandle::install(dying);
            (void)RecordingClaim::make(DirectoryHandle::open(documents.path()), kDead);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(namesIn(documents.path()).size(), 1u) << "it left its folder";

        EXPECT_EQ(RecordingLeftovers::remove(documents.url()).size(), 1u);
        EXPECT_TRUE(namesIn(documents.path()).empty()) << ::testing::PrintToString(namesIn(documents.path()));
    }
}

// What is removed is what was opened and locked: a folder put at the dead capture's name while the
// cleaning looks at it, and the dead capture's folder moved away meanwhile, are both left whole.
TEST(RecordingLeftovers, RemovesWhatItLockedNotWhatIsPutAtTheNameMeanwhile) {
    TemporaryDocuments documents;
    if (!marksHold(documents)) GTEST_SKIP() << "no user attributes on this file system: nothing is ever marked";
    makeClaimedFolder(documents, kDead);
    bool swapped = false;
    DirectoryHandle::SystemCalls calls;
    calls.lock = [&](int descriptor, int operation) {
        if (!swapped) {
            swapped = true;
            std::filesystem::rename(documents / kDead, documents / "moved away");
            makeFolder(documents, kDead);
        }
        return ::flock(descriptor, operation);
    };
    FileSystemCalls swapping(calls);

    EXPECT_TRUE(RecordingLeftovers::remove(documents.url()).empty());
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(exists(documents / kDead + "/frame_000001.jpeg"));
    EXPECT_TRUE(exists(documents / "moved away/frame_000001.jpeg"));
}

// A partial archive is a file: a folder with that name is somebody else's. One that cannot be
// removed is passed over and its capture folder still goes.
TEST(RecordingLeftovers, APartialArchiveIsAFileAndOneThatStaysDoesNotKeepItsFolder) {
    TemporaryDocuments documents;
    if (!marksHold(documents)) GTEST_SKIP() << "no user attributes on this file system: nothing is ever marked";
    makeClaimedFolder(documents, kDead);
    const std::string removable = "." + kDead + ".zip." + kPacking + ".partial";
    const std::string stuck = "." + kDead + ".zip." + kOther + ".partial";
    const std::string aFolder = "." + kDead + ".zip." + kThird + ".partial";
    makeFile(documents / removable);
    makeFile(documents / stuck);
    makeFolder(documents, aFolder);
    DirectoryHandle::SystemCalls calls;
    calls.unlink = [&](int directory, const char* name, int flags) {
        return name == stuck ? testing::failing(EPERM) : ::unlinkat(directory, name, flags);
    };
    FileSystemCalls refusing(calls);

    EXPECT_EQ(RecordingLeftovers::remove(documents.url()), (std::vector<std::string>{removable, kDead}));
    EXPECT_EQ(namesIn(documents.path()), (std::vector<std::string>{stuck, aFolder}));
    EXPECT_TRUE(exists(documents / aFolder + "/frame_000001.jpeg"));
}

// A folder left under the name it was being made with goes when it is empty and nobody holds its
// lock; one with something in it, one whose maker still holds it, and anything named otherwise stay.
TEST(RecordingLeftovers, AFolderBeingMadeIsRemovedOnlyWhenEmptyAndNobodyHoldsIt) {
    TemporaryDocuments documents;
    const DirectoryHandle folder = DirectoryHandle::open(documents.path());
    const auto made = [&](const std::string& name) {
        std::filesystem::create_directory(documents / name);
        return name;
    };
    const std::string dead = made("." + kDead + "." + kPacking + ".new");
    const std::string holdsAFile = made("." + kForeign + "." + kPacking + ".new");
    makeFile(documents / holdsAFile + "/theirs");
    const std::string beingMade = made("." + kLive + "." + kPacking + ".new");
    const auto maker = folder.openDirectory(beingMade);
    ASSERT_EQ(maker->tryLock(), DirectoryHandle::Lock::taken);
    const std::vector<std::string> others = {
        made("." + kDead + ".new"),
        made("." + kDead + ".5ec0da27-0000-4000-8000-00000000000a.new"),
        made(".recording_holiday." + kPacking + ".new"),
        made("." + kDead + "." + kPacking + ".partial"),
    };
    makeFile(documents / ("." + kForeign + "." + kOther + ".new"));

    EXPECT_EQ(RecordingLeftovers::remove(documents.url()), std::vector<std::string>{dead});
    EXPECT_EQ(namesIn(documents.path()).size(), 3u + others.size());
}

// A documents folder that cannot be opened, or a leftover in it, for want of descriptors is running
// out, never a folder with nothing to clean: the cleaning throws it, and the next one, with
// descriptors again, removes the leftover.
TEST(RecordingLeftovers, NoDescriptorLeftIsRunningOutNotAFolderWithNothingToClean) {
    if (!ovrix::testing::descriptorsMayRunOut()) GTEST_SKIP() << ovrix::testing::kSanitizerNeedsDescriptors;
    TemporaryDocuments documents;
    makeClaimedFolder(documents, kDead);
    for (const int spare : {0, 1}) {
        SCOPED_TRACE(spare);
        ovrix::testing::DescriptorsRunOut runOut(spare);
        try {
            const auto removed = RecordingLeftovers::remove(documents.url());
            ADD_FAILURE() << "cleaned without descriptors: " << removed.size();
        } catch (const std::exception& error) {
            EXPECT_TRUE(platform::isExhaustion(error)) << error.what();
        }
    }
    EXPECT_EQ(RecordingLeftovers::remove(documents.url()), std::vector<std::string>{kDead});
    EXPECT_TRUE(namesIn(documents.path()).empty());
}

}  // namespace ovrix
