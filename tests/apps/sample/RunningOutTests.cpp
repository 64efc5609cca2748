// A capture that runs out of threads, memory or file descriptors ends as a closed window does:
// status 1 with what ran out named, nothing left in the documents folder, no death by a signal; or,
// where the design absorbs the failure (a frame dropped, a pose not detected, a pool a thread short),
// it goes on to a whole archive. The sample runs a whole capture (--fast, headless) with a library
// preloaded that makes one thread start, or one allocation, fail (tests/support/faults), or under a
// limit of open files, as `ulimit -n` sets it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dispatch/GlobalThreadCount.hpp"
#include "tests/apps/sample/ArchiveChecks.hpp"
#include "tests/apps/sample/SampleProgram.hpp"
#include "tests/apps/sample/VirtualDisplay.hpp"
#include "tests/support/OpenDescriptors.hpp"

using namespace ovrix::testing;

namespace {

const std::string kNoThread = "cannot start a thread: Resource temporarily unavailable";
const std::string kNoMemory = "out of memory";

struct Ending {
    int status = -1;
    std::string printed;
    std::vector<std::string> left;  // in the documents folder
};

// The sample's whole capture, its documents in `documents`, with the faults library preloaded and
// `faults` in its environment; `arguments` go to the sample after the scene.
Ending runWith(const TemporaryFolder& documents, const std::vector<std::string>& faults,
               const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> environment = {std::string("LD_PRELOAD=") + OVRIX_RESOURCE_FAULTS};
    environment.insert(environment.end(), faults.begin(), faults.end());
    std::vector<std::string> command = {"--scene", "good-capture"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    SampleProcess sample(command, documents.path(), SampleProcess::Stage::headless, environment);
    Ending ending;
    ending.status = sample.finish();
    ending.printed = sample.printed();
    ending.left = documents.names();
    return ending;
}

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

// Ended, saying `cause`, and left nothing.
void expectEnded(const Ending& ending, const std::string& cause) {
    EXPECT_EQ(ending.status, 1) << ending.printed;
    EXPECT_NE(ending.printed.find(cause), std::string::npos) << ending.printed;
    EXPECT_EQ(ending.printed.find("Archive: "), std::string::npos) << ending.printed;
    EXPECT_TRUE(ending.left.empty()) << ::testing::PrintToString(ending.left);
}

// Went on to a whole archive, which is all that is left (in the folder, which still exists).
void expectWholeArchive(const Ending& ending) {
    EXPECT_EQ(ending.status, 0) << ending.printed;
    ASSERT_EQ(ending.left.size(), 1u) << ::testing::PrintToString(ending.left) << "\n" << ending.printed;
    const auto at = ending.printed.find("Archive: ");
    ASSERT_NE(at, std::string::npos) << ending.printed;
    const std::string archive = ending.printed.substr(at + 9, ending.printed.find('\n', at) - at - 9);
    EXPECT_TRUE(archive.ends_with(ending.left[0])) << archive;
    EXPECT_NE(shell("unzip -tq '" + archive + "' 2>&1").find("No errors"), std::string::npos) << archive;
}

// The numbers the faults library gave the events it counted ("thread 3", "allocation 12"), each with
// the last line the program had printed before it.
struct Counted {
    long number;
    std::string after;
};

std::vector<Counted> counted(const std::string& printed, const std::string& what) {
    std::vector<Counted> events;
    std::istringstream lines(printed);
    std::string line;
    std::string last;
    const std::string prefix = what + " ";
    while (std::getline(lines, line)) {
        if (line.starts_with(prefix)) {
            events.push_back({std::stol(line.substr(prefix.size())), last});
        } else if (!line.starts_with("thread ") && !line.starts_with("allocation ") && !line.starts_with("malloc ")) {
            last = line;
        }
    }
    return events;
}

}  // namespace

// Each thread the capture starts fails to start in turn. Only a thread of the background pool beyond
// its first may be absorbed: the pool serves short of it.
TEST(RunningOut, EveryThreadTheCaptureStartsCanFailToStart) {
    if (sanitized()) GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
    TemporaryFolder counting;
    const auto whole = runWith(counting, {"OVRIX_FAULT_LOG=/dev/stdout"});
    ASSERT_EQ(whole.status, 0) << whole.printed;
    const auto threads = counted(whole.printed, "thread");
    ASSERT_FALSE(threads.empty()) << whole.printed;
    unsigned absorbed = 0;
    for (const auto& thread : threads) {
        SCOPED_TRACE("thread " + std::to_string(thread.number) + ", started after: " + thread.after);
        TemporaryFolder documents;
        const auto ending = runWith(documents, {"OVRIX_FAIL_THREAD=" + std::to_string(thread.number)});
        if (ending.status == 0) {
            ++absorbed;
            expectWholeArchive(ending);
        } else {
            expectEnded(ending, kNoThread);
        }
    }
    EXPECT_LE(absorbed, platform::globalThreadCount() - 1);
}

namespace {

struct AllocationCase {
    const char* name;
    // The allocations counted: at least `bytes`, on threads whose name begins with `thread` (any
    // when empty); the first counted after the program printed `after` fails (the first of all
    // when empty), or the `number`-th.
    std::size_t bytes;
    std::string thread;
    std::string after;
    long number;
    // What the program then says; empty when the capture goes on to its archive.
    std::string said;
    // Only allocations made inside this function count (any when empty).
    std::string within = "";
    std::vector<std::string> arguments = {};
    // Whether the program names running out, in `said` or beside it; not when it struck an ending
    // that has its own cause (a time limit).
    bool namesRunningOut = true;
    // Records its pictures (--record) into a folder of the test's, which holds files of the person's.
    bool records = false;
    // malloc, as a C library meets running out, fails instead of `operator new`.
    bool malloc = false;
};

void PrintTo(const AllocationCase& c, std::ostream* out) { *out << c.name; }

const std::vector<AllocationCase> kAllocations = {
    // Before the flow is made: the program's own first allocations.
    {"at_the_start", 64 << 10, "", "", 1, "ovrix-sample: " + kNoMemory},
    // On the main thread, which makes and shows the flow and writes the frames.
    {"while_the_flow_is_made", 1 << 10, "ovrix-sample", "Scene \"good-capture\"", 5,
     "The scan could not go on (it had not started): " + kNoMemory + "."},
    {"while_recording", 1 << 10, "ovrix-sample", "countdown: 5", 10,
     "The scan could not go on (it was recording): " + kNoMemory + "."},
    // The capture's start, on its control queue, cannot finish: the flow cannot go on without it.
    {"while_starting", 1, "Capture Control", "pressed \"Continue\"", 2,
     "The scan could not go on (it had not started): " + kNoMemory + "."},
    // The packing fails, as on a full disk, and says why; also when its very first allocation fails,
    // before the recording is touched.
    {"while_packing", 1 << 10, "Capture Packing", "", 1, "could not be packed into"},
    {"as_the_packing_starts", 1, "Capture Packing", "", 1, "could not be packed into"},
    // Absorbed: the camera drops the frame, the pose of a frame is not detected.
    {"on_the_cameras_queue", 64 << 10, "Video Capture Q", "", 20, ""},
    {"on_the_vision_queue", 1 << 10, "Vision Queue", "", 20, ""},
    // Allocations of every size, where the standard library's folder walks could not throw and
    // ended the process: a resource looked up, the shipped scenes listed, the folder --record names
    // read for an earlier run's frames, a recording removed (through the folder its claim holds) after
    // packing (the archive is whole, and is handed over) or by the close of a scan cut short.
    {"during_a_resource_look_up", 1, "", "", 10, "The scan could not go on (it had not started): " + kNoMemory + ".",
     "platform::FileManager::subpathsOfDirectory"},
    {"while_the_shipped_scenes_are_listed", 1, "", "", 27, "ovrix-sample: " + kNoMemory,
     "(anonymous namespace)::shippedSceneNames"},
    {"while_the_record_folder_is_read", 1, "", "", 5, "ovrix-sample: " + kNoMemory,
     "(anonymous namespace)::holdsRecordedFrames", {}, true, true},
    {"while_the_packed_recording_is_removed", 1, "", "", 50, "", "ovrix::RecordingClaim::removeAt"},
    {"while_a_close_removes_the_recording", 1, "", "", 20,
     "The scan did not finish within the time limit of 25 s (it was recording).", "ovrix::RecordingClaim::removeAt",
     {"--timeout", "25"}, false},
    // libsndfile's own first allocation, as the flow loads a sound of its own: running out, never a
    // sound that is not readable audio (which aborts).
    {"while_libsndfile_opens_a_sound", 1, "", "", 1, "The scan could not go on (it had not started): " + kNoMemory + ".",
     "sf_open_fd", {}, true, false, true},
    // libturbojpeg's first allocation, and its second (libjpeg's memory manager; the 32 bytes glibc
    // takes first to register the thread's codec are left alone), as the first frame's encoder is
    // made: that frame is lost, the next one makes its encoder again.
    {"while_libturbojpeg_makes_its_compressor", 1, "", "", 1, "", "tjInitCompress", {}, true, false, true},
    {"while_libjpeg_sets_up_the_compressors_memory", 64, "", "", 2, "", "platform::JpegCodec::encode", {}, true, false,
     true},
    // espeak-ng's allocations as the flow's speech starts (its first phoneme table, the first of 32 KiB
    // or more; its output buffer, after nine larger ones of the sound server's client), as it lists
    // its voices and as it loads the first prompt's voice: running out, never data that is not there,
    // a list short of a voice, or a voice half loaded whose synthesis crashes.
    {"while_espeak_ng_reads_its_phonemes", 32 << 10, "", "", 1,
     "The scan could not go on (it had not started): " + kNoMemory + ".", "espeak_ng_Initialize", {}, true, false, true},
    {"while_espeak_ng_makes_its_output_buffer", 2000, "", "", 10,
     "The scan could not go on (it had not started): " + kNoMemory + ".", "espeak_ng_InitializeOutput", {}, true, false,
     true},
    {"while_espeak_ng_lists_its_voices", 1, "", "", 1, "The scan could not go on (it was positioning): " + kNoMemory + ".",
     "espeak_ListVoices", {}, true, false, true},
    {"while_espeak_ng_loads_a_voice", 1, "", "", 2, "The scan could not go on (it was positioning): " + kNoMemory + ".",
     "espeak_SetVoiceByName", {}, true, false, true},
};

class RunningOutOfMemory : public ::testing::TestWithParam<AllocationCase> {};

}  // namespace

TEST_P(RunningOutOfMemory, EndsTheCaptureOrIsAbsorbed) {
    if (sanitized()) GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
    const AllocationCase& c = GetParam();
    const std::string counting = std::to_string(c.bytes) + (c.thread.empty() ? "" : ":" + c.thread);
    long number = c.number;
    if (!c.after.empty()) {
        // Counted once without a fault, to find where the moment is.
        TemporaryFolder whileCounting;
        const auto whole = runWith(whileCounting, {"OVRIX_FAIL_ALLOCATION=0:" + counting, "OVRIX_FAULT_LOG=/dev/stdout"});
        ASSERT_EQ(whole.status, 0) << whole.printed;
        std::optional<long> first;
        for (const auto& allocation : counted(whole.printed, "allocation")) {
            if (allocation.after.find(c.after) != std::string::npos) {
                first = allocation.number;
                break;
            }
        }
        ASSERT_TRUE(first) << "no allocation after \"" << c.after << "\"";
        number = *first + c.number - 1;
    }
    TemporaryFolder documents;
    const std::string what = c.malloc ? "malloc" : "allocation";
    std::vector<std::string> faults = {(c.malloc ? "OVRIX_FAIL_MALLOC=" : "OVRIX_FAIL_ALLOCATION=") + std::to_string(number) + ":" + counting};
    if (!c.within.empty()) {
        // Few are counted there: the log tells that the one meant to fail came.
        faults.insert(faults.end(), {"OVRIX_FAIL_WITHIN=" + c.within, "OVRIX_FAULT_LOG=/dev/stdout"});
    }
    std::vector<std::string> arguments = c.arguments;
    std::optional<TemporaryFolder> pictures;
    if (c.records) {
        pictures.emplace();
        for (const char* name : {"notes-of-the-person-with-a-long-name.txt", "another-file-of-the-person.txt"}) {
            std::ofstream(pictures->path() / name) << "mine";
        }
        arguments.insert(arguments.end(), {"--record", pictures->path().string()});
    }
    const auto ending = runWith(documents, faults, arguments);
    if (!c.within.empty()) {
        const auto allocations = counted(ending.printed, what);
        EXPECT_TRUE(std::any_of(allocations.begin(), allocations.end(), [&](const Counted& a) { return a.number == number; }))
            << what << " " << number << " never came\n" << ending.printed;
    }
    if (c.said.empty()) {
        expectWholeArchive(ending);
        EXPECT_EQ(ending.printed.find("std::bad_alloc"), std::string::npos) << ending.printed;
    } else {
        expectEnded(ending, c.said);
        if (c.namesRunningOut && c.said.find(kNoMemory) == std::string::npos) {
            EXPECT_NE(ending.printed.find(kNoMemory), std::string::npos) << ending.printed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Capture, RunningOutOfMemory, ::testing::ValuesIn(kAllocations),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Memory gone for good from one moment of the capture on, as a process limit (`ulimit -v`) reached
// then leaves it: the first allocation counted after the program printed `after` fails (the first
// of all when empty), and every later one.
struct ForGoodCase {
    const char* name;
    std::string after;
};

const std::vector<ForGoodCase> kForGood = {
    {"from_the_start", ""},
    {"while_the_flow_is_made", "Scene \"good-capture\""},
    {"while_recording", "countdown: 3"},
    {"while_packing", "state: processing"},
    {"while_closing_after_the_archive", "state: finished"},
};

// Names in the documents folder that are not a whole archive.
std::vector<std::string> notWholeArchives(const TemporaryFolder& documents) {
    std::vector<std::string> others;
    for (const auto& name : documents.names()) {
        const std::string path = (documents.path() / name).string();
        if (name.starts_with(".") || !name.ends_with(".zip") ||
            shell("unzip -tq '" + path + "' 2>&1").find("No errors") == std::string::npos) {
            others.push_back(name);
        }
    }
    return others;
}

// Ended as running out ends: status 1 naming it, or 0 with the archive when that was made and handed
// over; never by a signal or std::terminate.
void expectEndedAsRunningOutEnds(const Ending& ending) {
    EXPECT_EQ(ending.printed.find("terminate called"), std::string::npos);
    if (ending.status == 0) {
        EXPECT_NE(ending.printed.find("Archive: "), std::string::npos);
    } else {
        EXPECT_EQ(ending.status, 1);
        EXPECT_NE(ending.printed.find(kNoMemory), std::string::npos);
    }
}

// What a run left in `documents`, the next start removes: only whole archives stay.
void expectNextStartLeavesOnlyWholeArchives(const TemporaryFolder& documents) {
    SampleProcess next({"--scene", "good-capture", "--quiet"}, documents.path());
    EXPECT_EQ(next.finish(), 0) << next.printed();
    EXPECT_TRUE(notWholeArchives(documents).empty()) << ::testing::PrintToString(documents.names());
}

}  // namespace

// Without memory for good, the close and every destructor on the way out run short of it: the
// program still ends as the sample ends (status 1 naming it, or 0 with the archive when that was
// made and handed over), never by a signal or std::terminate; and what the close could not remove,
// the next start does, so that only whole archives stay.
TEST(RunningOut, MemoryGoneForGoodEndsTheProgramAndTheNextStartRemovesWhatItLeft) {
    if (sanitized()) GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
    TemporaryFolder counting;
    const auto whole = runWith(counting, {"OVRIX_FAIL_ALLOCATION=0", "OVRIX_FAULT_LOG=/dev/stdout"});
    ASSERT_EQ(whole.status, 0) << whole.printed;
    const auto allocations = counted(whole.printed, "allocation");
    for (const ForGoodCase& c : kForGood) {
        SCOPED_TRACE(c.name);
        const auto first = std::find_if(allocations.begin(), allocations.end(), [&](const Counted& a) {
            return a.after.find(c.after) != std::string::npos;
        });
        ASSERT_NE(first, allocations.end()) << "no allocation after \"" << c.after << "\"";
        TemporaryFolder documents;
        const auto ending = runWith(documents, {"OVRIX_FAIL_ALLOCATION=" + std::to_string(first->number) + "+"});
        SCOPED_TRACE("from allocation " + std::to_string(first->number) + ":\n" + ending.printed);
        expectEndedAsRunningOutEnds(ending);
        expectNextStartLeavesOnlyWholeArchives(documents);
    }
}

// The same from points spread over the first thousand allocations, while the program reads its
// scene, its colours and the rest it starts from (a JSON document let go as it ran out could end
// it). These runs end early: they share one documents folder, and one start after them all removes
// what any of them left.
TEST(RunningOut, MemoryGoneForGoodEarlyEndsTheProgramFromEveryPoint) {
    if (sanitized()) GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
    TemporaryFolder documents;
    for (long first = 50; first <= 1000; first += 50) {
        const auto ending = runWith(documents, {"OVRIX_FAIL_ALLOCATION=" + std::to_string(first) + "+"});
        SCOPED_TRACE("from allocation " + std::to_string(first) + ":\n" + ending.printed);
        expectEndedAsRunningOutEnds(ending);
    }
    expectNextStartLeavesOnlyWholeArchives(documents);
}

namespace {

struct DescriptorCase {
    rlim_t openFiles;
    const char* where;  // what the program first cannot open under that limit, as it stands
    bool inAWindow = false;  // on an X display of the test's own, with the --scripted person
};

void PrintTo(const DescriptorCase& c, std::ostream* out) { *out << c.openFiles << (c.inAWindow ? " in a window" : ""); }

// Standard input, output and error and the signals' watch (a signal descriptor and a pipe) take six.
const std::vector<DescriptorCase> kDescriptorLimits = {
    {6, "the shipped scenes' folder, which the scene's name is checked against"},
    {7, "a folder of the bundle, where the flow looks up its sounds and pictures"},
    {8, "espeak-ng's voices, listed for the first prompt"},
    {7, "SDL's second connection to the X display (a display that cannot be opened would be a usage error)", true},
};

class RunningOutOfDescriptors : public ::testing::TestWithParam<DescriptorCase> {};

}  // namespace

// Under `ulimit -n`: a folder or file that cannot be opened for want of descriptors is running out,
// the outcome naming it ("Too many open files"), never a missing resource (which would abort) or a scene that is
// not shipped (a usage error, status 2).
TEST_P(RunningOutOfDescriptors, EndsTheProgramNamingIt) {
    if (!ovrix::testing::descriptorsMayRunOut()) GTEST_SKIP() << ovrix::testing::kSanitizerNeedsDescriptors;
    const DescriptorCase& c = GetParam();
    std::optional<VirtualDisplay> display;
    std::vector<std::string> environment = {"PULSE_LOG_SYSLOG=1"};
    if (c.inAWindow) {
        if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
        display.emplace();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        environment.insert(environment.end(), {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display->name()});
    }
    TemporaryFolder documents;
    // Not --quiet, which keeps the program's own outputs aside in two descriptors more. The sound
    // server's client that espeak-ng starts whatever its output (platform/av/EspeakSpeechEngine.cpp)
    // says its own failures, running out included, on standard error: they go to the system log here.
    std::vector<std::string> arguments = {"--scene", "guided-capture"};
    if (c.inAWindow) arguments.push_back("--scripted");
    SampleProcess sample(arguments, documents.path(), c.inAWindow ? SampleProcess::Stage::window : SampleProcess::Stage::headless,
                         environment, false, c.openFiles);
    const int status = sample.finish();
    const std::string& printed = sample.printed();
    EXPECT_EQ(status, 1) << printed;
    // The outcome names it, last; the flow may have said it before (a start that failed).
    const auto lastLine = printed.substr(printed.rfind('\n', printed.size() - 2) + 1);
    EXPECT_NE(lastLine.find("Too many open files"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Missing sound resource"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("no shipped scene"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("cannot be opened"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Archive: "), std::string::npos) << printed;
    EXPECT_TRUE(documents.names().empty()) << ::testing::PrintToString(documents.names());
}

INSTANTIATE_TEST_SUITE_P(Sample, RunningOutOfDescriptors, ::testing::ValuesIn(kDescriptorLimits),
                         [](const auto& info) {
                             return "ulimit_n_" + std::to_string(info.param.openFiles) + (info.param.inAWindow ? "_in_a_window" : "");
                         });
