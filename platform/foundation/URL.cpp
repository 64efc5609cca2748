/*
 * Builds, parses, prints and edits URLs as plain text, keeping a scheme, a path and a directory
 * flag. File paths are made absolute and stripped of trailing slashes on the way in, and the flag
 * remembers the slash so that printing can restore it. File paths are held decoded and are encoded
 * only when printed; other schemes keep everything after "://" verbatim, host included. Editing
 * methods return a new URL and leave the original unchanged.
 */
#include "platform/foundation/URL.hpp"

#include <filesystem>
#include <vector>

namespace platform {

namespace {

// Stops at one character so that the root "/" survives; "/a//" becomes "/a".
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The current directory is read at the time of the call, so later changes to it do not affect the
// result. The root is handled apart because joining would give "//name".
std::string absolutePath(std::string_view path) {
    if (!path.empty() && path.front() == '/') return std::string(path);
    std::string base = std::filesystem::current_path().string();
    if (path.empty()) return base;
    return base == "/" ? "/" + std::string(path) : base + "/" + std::string(path);
}

// A percent sign is not in the kept set, so it is written as %25 and a literal "%20" in a file
// name survives printing and parsing. Bytes from 0x80 up are encoded too, one by one.
bool keptUnencoded(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a percent sign with two hexadecimal digits after it is decoded; "%zz" or a cut-off
        // "%4" stays as literal text.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

URL URL::fileURL(std::string_view path) {
    // The empty path stands for the current directory, hence a directory.
    bool isDirectory = path.empty() || path.back() == '/';
    return fileURL(path, isDirectory);
}

URL URL::fileURL(std::string_view path, bool isDirectory) {
    return URL("file", withoutTrailingSlashes(absolutePath(path)), isDirectory);
}

std::optional<URL> URL::fromString(std::string_view text) {
    auto colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string scheme(text.substr(0, colon));
    for (char c : scheme) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '+' || c == '-' || c == '.';
        if (!ok) return std::nullopt;
    }
    std::string_view rest = text.substr(colon + 3);
    if (scheme == "file") {
        // "file:///path": the authority is empty (or "localhost").
        if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
        // Any other host leaves text that does not start with a slash, so it is refused rather
        // than read as a relative path.
        if (rest.empty() || rest.front() != '/') return std::nullopt;
        return fileURL(percentDecoded(rest));
    }
    return URL(std::move(scheme), std::string(rest), !rest.empty() && rest.back() == '/');
}

std::string URL::path() const {
    if (isFileURL()) return path_;
    auto slash = path_.find('/');
    return slash == std::string::npos ? std::string() : withoutTrailingSlashes(path_.substr(slash));
}

std::string URL::absoluteString() const {
    if (!isFileURL()) return scheme_ + "://" + path_;
    std::string text = "file://";
    static const char* hex = "0123456789ABCDEF";
    // Iterating as unsigned keeps the shift below within 0 to 15 for bytes above 0x7F. A space,
    // 0x20, comes out as %20.
    for (unsigned char c : path_) {
        if (keptUnencoded(c)) {
            text.push_back(static_cast<char>(c));
        } else {
            text.push_back('%');
            text.push_back(hex[c >> 4]);
            text.push_back(hex[c & 15]);
        }
    }
    // The root already ends in its slash.
    if (isDirectory_ && path_ != "/") text.push_back('/');
    return text;
}

std::string URL::lastPathComponent() const {
    std::string p = path();
    if (p.empty() || p == "/") return p;
    return p.substr(p.rfind('/') + 1);
}

std::string URL::pathExtension() const {
    std::string last = lastPathComponent();
    auto dot = last.rfind('.');
    // A leading dot marks a hidden name, not an extension, and a trailing dot has nothing after
    // it. So ".profile" and "name." give nothing, while "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) return {};
    return last.substr(dot + 1);
}

URL URL::appendingPathComponent(std::string_view component) const {
    return appendingPathComponent(component, !component.empty() && component.back() == '/');
}

URL URL::appendingPathComponent(std::string_view component, bool isDirectory) const {
    while (!component.empty() && component.front() == '/') component.remove_prefix(1);
    std::string joined = path_;
    // An empty component, or one made only of slashes, adds nothing to the path; the result still
    // takes the given directory flag.
    if (!component.empty()) {
        if (joined.empty() || joined.back() != '/') joined.push_back('/');
        joined += component;
    }
    if (isFileURL()) joined = withoutTrailingSlashes(std::move(joined));
    return URL(scheme_, std::move(joined), isDirectory);
}

URL URL::appendingPathExtension(std::string_view extension) const {
    std::string p = path_;
    // Without a last component there is no name to extend, so the root stays as it is.
    if (!extension.empty() && lastPathComponent() != "/" && !lastPathComponent().empty()) {
        p += "." + std::string(extension);
    }
    return URL(scheme_, std::move(p), isDirectory_);
}

URL URL::deletingLastPathComponent() const {
    if (!isFileURL()) {
        std::string p = withoutTrailingSlashes(path_);
        auto slash = p.rfind('/');
        // The slash is kept, so "host/a/b" becomes "host/a/"; text with no slash is a bare host
        // and is not removed.
        return URL(scheme_, slash == std::string::npos ? p : p.substr(0, slash + 1), true);
    }
    if (path_ == "/") return *this;
    auto slash = path_.rfind('/');
    // For "/a" the only slash is the root itself, and cutting before it would leave an empty path.
    return URL(scheme_, slash == 0 ? "/" : path_.substr(0, slash), true);
}

URL URL::deletingPathExtension() const {
    std::string extension = pathExtension();
    if (extension.empty()) return *this;
    return URL(scheme_, path_.substr(0, path_.size() - extension.size() - 1), isDirectory_);
}

// Uses the segments as a stack: "/a/./b/../c" pushes a and b, pops b, pushes c and gives "/a/c".
URL URL::standardized() const {
    if (!isFileURL()) return *this;
    std::vector<std::string> segments;
    size_t start = 1;
    while (start <= path_.size()) {
        size_t end = path_.find('/', start);
        if (end == std::string::npos) end = path_.size();
        std::string segment = path_.substr(start, end - start);
        if (segment.empty() || segment == ".") {
        } else if (segment == ".." && !segments.empty() && segments.back() != "..") {
            segments.pop_back();
        } else {
            segments.push_back(std::move(segment));
        }
        start = end + 1;
    }
    std::string p;
    for (const auto& s : segments) p += "/" + s;
    // When every segment cancels out, the root is what remains, since a file path is never empty.
    if (p.empty()) p = "/";
    return URL(scheme_, std::move(p), isDirectory_);
}

}  // namespace platform
