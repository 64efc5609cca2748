#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RecordingTestSupport.hpp"
#include "core/CameraKit/FileManagement/Archiver.hpp"
#include "platform/foundation/FileError.hpp"
#include "tests/support/FileSizeLimit.hpp"

namespace ovrix {
namespace {

using testing::FileSizeLimit;
using testing::TemporaryDocuments;

void makeFolder(const std::string& path) {
    std::filesystem::create_directories(path + "/sub");
    std::ofstream(path + "/b.txt") << "bravo";
    std::ofstream(path + "/a.txt") << "alpha";
    std::ofstream(path + "/sub/c.txt") << "charlie";
}

platform::FileErrorCode failureOf(const ArchiveTask& task) {
    try {
        task.get();
    } catch (const platform::FileError& error) {
        return error.code();
    }
    ADD_FAILURE() << "no file error";
    return platform::FileErrorCode::fileReadTooLarge;
}

TEST(Archiver, PacksTheFolderBesideItself) {
    TemporaryDocuments documents;
    makeFolder(documents / "capture");
    const auto folder = platform::URL::fileURL(documents / "capture", true);
    const auto url = Archiver().archive(folder, "capture").get();
    EXPECT_EQ(url, platform::URL::fileURL(documents / "capture.zip"));
    EXPECT_EQ(testing::listArchive(url.path()), "a.txt 0 5\nb.txt 0 5\nsub/ 0 0\nsub/c.txt 0 7\nok\n");
    EXPECT_TRUE(std::filesystem::is_directory(documents / "capture")) << "the folder is left as it was";
    // A name that ends in ".zip" gets another.
    const auto again = Archiver().archive(folder, "named.zip").get();
    EXPECT_EQ(again.lastPathComponent(), "named.zip.zip");
}

TEST(Archiver, RefusesAnOccupiedDestinationAndAMissingFolder) {
    TemporaryDocuments documents;
    makeFolder(documents / "capture");
    const auto folder = platform::URL::fileURL(documents / "capture", true);
    Archiver().archive(folder, "capture").get();
    const auto before = std::filesystem::file_size(documents / "capture.zip");
    EXPECT_EQ(failureOf(Archiver().archive(folder, "capture")), platform::FileErrorCode::fileWriteFileExists);
    EXPECT_EQ(std::filesystem::file_size(documents / "capture.zip"), before);
    // The missing folder is reported before the occupied destination.
    std::filesystem::remove_all(documents / "capture");
    EXPECT_EQ(failureOf(Archiver().archive(folder, "capture")), platform::FileErrorCode::fileReadNoSuchFile);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(documents.path()), {}), 1);
}

// An archive that cannot be written says why and which: the system's reason (a file-size limit here,
// a full disk alike) and the archive's path, whether it could not be made at all or an entry did not
// fit. No part of it is left.
TEST(Archiver, AnArchiveThatCannotBeWrittenNamesTheSystemsReasonAndItsPath) {
    for (const rlim_t limit : {rlim_t{16}, rlim_t{16 << 10}}) {
        TemporaryDocuments documents;
        makeFolder(documents / "capture");
        std::ofstream(documents / "capture/big.bin") << std::string(64 << 10, 'x');
        const auto folder = platform::URL::fileURL(documents / "capture", true);
        std::string message;
        {
            FileSizeLimit full(limit);
            try {
                Archiver().archive(folder, "capture").get();
                ADD_FAILURE() << "no error";
            } catch (const platform::Error& error) {
                message = error.what();
            }
        }
        EXPECT_NE(message.find("File too large: " + (documents / "capture.zip")), std::string::npos) << message;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(documents.path()), {}), 1) << message;
    }
}

}  // namespace
}  // namespace ovrix
