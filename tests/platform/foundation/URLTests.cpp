/*
 * Checks URLs made from file paths or parsed from text: joining, splitting, extensions,
 * standardizing and percent-encoding. The path is the decoded form without a trailing slash, while
 * the absolute string is the encoded form, where a trailing slash marks a directory. Operations
 * give back a new URL, so they can be chained and one base can serve several calls.
 */
#include "platform/foundation/URL.hpp"

#include <gtest/gtest.h>

namespace {

using platform::URL;

TEST(URL, AppendingNeverReplacesTheBase) {
    URL base = URL::fileURL("/data/recordings/");
    // A component with a leading slash still lands below the base; std::filesystem::path's "/"
    // operator would drop the base instead.
    EXPECT_EQ(base.appendingPathComponent("/etc/passwd").path(), "/data/recordings/etc/passwd");
    EXPECT_EQ(base.appendingPathComponent("a/b.txt").path(), "/data/recordings/a/b.txt");
    EXPECT_EQ(base.appendingPathComponent("sub/").absoluteString(), "file:///data/recordings/sub/");
    EXPECT_EQ(URL::fileURL("/").appendingPathComponent("x").path(), "/x");
}

TEST(URL, Components) {
    struct Case {
        const char* path;
        const char* last;
        const char* parent;
        const char* extension;
    };
    // The root is its own last component and its own parent, and a leading dot does not start an
    // extension.
    const Case cases[] = {
        {"/a/b/recording_1.zip", "recording_1.zip", "/a/b", "zip"},
        {"/a/b/", "b", "/a", ""},
        {"/a", "a", "/", ""},
        {"/", "/", "/", ""},
        {"/a/.hidden", ".hidden", "/a", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        URL url = URL::fileURL(c.path);
        EXPECT_EQ(url.lastPathComponent(), c.last);
        EXPECT_EQ(url.deletingLastPathComponent().path(), c.parent);
        EXPECT_TRUE(url.deletingLastPathComponent().hasDirectoryPath());
        EXPECT_EQ(url.pathExtension(), c.extension);
    }
    URL zip = URL::fileURL("/d/recording_X").appendingPathExtension("zip");
    EXPECT_EQ(zip.path(), "/d/recording_X.zip");
    EXPECT_EQ(zip.deletingPathExtension().path(), "/d/recording_X");
}

TEST(URL, StandardizedTextDecidesContainment) {
    // The containment rule of unzipping: directory text ends with "/", prefix compared textually.
    auto contained = [](const char* item, const char* directory) {
        std::string dir = URL::fileURL(directory, true).standardized().absoluteString();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        return URL::fileURL(item).standardized().absoluteString().rfind(dir, 0) == 0;
    };
    EXPECT_TRUE(contained("/dest/a/../b", "/dest"));
    EXPECT_TRUE(contained("/dest/./a/./b", "/dest/"));
    // Standardizing comes before the comparison: this item becomes "/etc", although its raw text
    // starts with "/dest/".
    EXPECT_FALSE(contained("/dest/a/../../etc", "/dest"));
    EXPECT_FALSE(contained("/destination/x", "/dest"));
    EXPECT_FALSE(contained("/Dest/x", "/dest"));
    // The "." goes and "b/.." cancels out, but the leading ".." has no component before it to
    // remove, so it stays.
    EXPECT_EQ(URL::fileURL("/../a/./b/..").standardized().path(), "/../a");
    // The percent sign is encoded as well, since it would otherwise read as the start of an
    // escape.
    EXPECT_EQ(URL::fileURL("/a b/%").absoluteString(), "file:///a%20b/%25");
}

TEST(URL, ParsedFromText) {
    auto memory = URL::fromString("memory://");
    // An assert, not an expectation, because the lines below dereference the result.
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->scheme(), "memory");
    EXPECT_FALSE(memory->isFileURL());
    EXPECT_EQ(memory->absoluteString(), "memory://");

    auto file = URL::fromString("file:///tmp/a%20b/");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isFileURL());
    // The path is decoded and loses the trailing slash; that this is a directory is told
    // separately.
    EXPECT_EQ(file->path(), "/tmp/a b");
    EXPECT_TRUE(file->hasDirectoryPath());
    EXPECT_FALSE(URL::fromString("no scheme"));
}

}  // namespace
