#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Export.hpp"

namespace platform {

// A URL as the framework uses them: mostly file URLs (an absolute path plus whether it names a
// directory), and a few others such as "memory://". Path operations are textual and never touch the
// file system; unlike std::filesystem, appending a component that starts with "/" does not replace
// the base.
class OVRIX_API URL {
public:
    // A file URL. A relative path is taken relative to the current directory; a trailing "/" (or
    // `isDirectory`) makes it a directory URL, whose text ends with "/".
    static URL fileURL(std::string_view path);
    static URL fileURL(std::string_view path, bool isDirectory);
    // Parses "scheme://rest". File URLs are percent-decoded; other schemes keep their text as it is.
    // Nothing when the text has no scheme.
    static std::optional<URL> fromString(std::string_view text);

    const std::string& scheme() const noexcept { return scheme_; }
    bool isFileURL() const noexcept { return scheme_ == "file"; }
    // The path without a trailing "/" (except the root "/"); for other schemes, the part after "//".
    std::string path() const;
    bool hasDirectoryPath() const noexcept { return isDirectory_; }
    // "file:///a/b%20c/" for file URLs (percent-encoded, "/" at the end of a directory).
    std::string absoluteString() const;

    std::string lastPathComponent() const;
    std::string pathExtension() const;
    // Joins with exactly one "/". `component` may hold several segments; a trailing "/" makes the
    // result a directory URL.
    URL appendingPathComponent(std::string_view component) const;
    URL appendingPathComponent(std::string_view component, bool isDirectory) const;
    URL appendingPathExtension(std::string_view extension) const;
    URL deletingLastPathComponent() const;
    URL deletingPathExtension() const;
    // Drops "." segments and resolves each ".." against the segment before it (a ".." with nothing
    // before it stays). Symbolic links are not resolved.
    URL standardized() const;

    bool operator==(const URL& other) const = default;

private:
    URL(std::string scheme, std::string path, bool isDirectory)
        : scheme_(std::move(scheme)), path_(std::move(path)), isDirectory_(isDirectory) {}

    std::string scheme_;
    std::string path_;  // file URLs: absolute, no trailing "/" except the root
    bool isDirectory_ = false;
};

}  // namespace platform
