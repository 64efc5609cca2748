/*
 * Turns the text of a strings table into a sorted map and answers lookups from it. A private
 * parser walks the text once from front to back, and every syntax error goes through its fail
 * method, which raises an error carrying the source name and line. The table is filled only after
 * the whole text has parsed, so a malformed text yields no partial table. Loading from a file only
 * adds the reading step in front of the same parse.
 */
#include "platform/foundation/StringsTable.hpp"

#include "platform/foundation/FileManager.hpp"

namespace platform {

std::string_view describe(StringsTableError error) {
    switch (error) {
        case StringsTableError::malformed: return "malformed strings table";
    }
    // Reached only for a value outside the enumerators.
    return "strings table error";
}

namespace {

// Recursive-descent reader over one position that only moves forward. It keeps views of the text
// and the source name, so both must outlive the parser; the strings it returns are copies.
class Parser {
public:
    Parser(std::string_view text, std::string_view source) : text_(text), source_(source) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    }

    // Each round reads one entry, with space and comments allowed between its parts. The end of
    // the text is accepted only here, before a key; anywhere later it is an error.
    std::map<std::string, std::string, std::less<>> parse() {
        std::map<std::string, std::string, std::less<>> entries;
        for (;;) {
            skipSpaceAndComments();
            if (atEnd()) return entries;
            std::string key = readText("a key");
            skipSpaceAndComments();
            // The short form: `"OK";` stores OK under OK.
            if (peek() == ';') {
                ++pos_;
                entries[key] = key;
                continue;
            }
            expect('=', "\"=\" after the key");
            skipSpaceAndComments();
            std::string value = readText("a value");
            skipSpaceAndComments();
            expect(';', "\";\" after the value");
            // Indexing overwrites an existing entry, which is what lets a later duplicate win; an
            // insert would keep the earlier one.
            entries[std::move(key)] = std::move(value);
        }
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    // Gives NUL at the end so callers can compare without a bounds check. A NUL in the text looks
    // the same, so loops test atEnd instead.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    [[noreturn]] void fail(const std::string& what) const {
        size_t line = 1;
        for (size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n';
        raise(StringsTableError::malformed,
              std::string(source_) + ":" + std::to_string(line) + ": " + what);
    }

    void expect(char c, const char* what) {
        if (peek() != c) fail(std::string("expected ") + what);
        ++pos_;
    }

    void skipSpaceAndComments() {
        while (!atEnd()) {
            char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (text_.substr(pos_, 2) == "//") {
                size_t end = text_.find('\n', pos_);
                // A line comment may end the text without a newline.
                pos_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (text_.substr(pos_, 2) == "/*") {
                size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) fail("unterminated comment");
                pos_ = end + 2;
            } else {
                return;
            }
        }
    }

    static bool bareCharacter(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("_$+/:.-").find(c) != std::string_view::npos;
    }

    std::string readText(const char* what) {
        if (peek() == '"') return readQuoted();
        size_t start = pos_;
        while (!atEnd() && bareCharacter(text_[pos_])) {
            // A slash is a legal bare character, so comment openings must be checked first:
            // `a/b//c` reads as a/b followed by a comment.
            if (text_.substr(pos_, 2) == "//" || text_.substr(pos_, 2) == "/*") break;
            ++pos_;
        }
        // Bare text needs at least one character; an empty key or value has to be written as "".
        if (pos_ == start) fail(std::string("expected ") + what);
        return std::string(text_.substr(start, pos_ - start));
    }

    // Encodes one code point in one to four bytes: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82
    // AC. It does not check for surrogates, so the caller must have joined or rejected them.
    static void appendUTF8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // Reads exactly four digits, the highest first: 00e9 gives 14 * 16 + 9 = 233. The length test
    // up front lets the loop index without further checks.
    uint32_t readHexUnit() {
        if (pos_ + 4 > text_.size()) fail("incomplete \\u escape");
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[pos_++];
            int digit = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
            if (digit < 0) fail("bad hexadecimal digit in \\u escape");
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        return value;
    }

    // Copies bytes up to the closing quote, so raw newlines and multi-byte UTF-8 characters pass
    // through unchanged. The end is tested before each read, also between a backslash and its
    // character.
    std::string readQuoted() {
        ++pos_;  // opening quote
        std::string out;
        for (;;) {
            if (atEnd()) fail("unterminated quoted text");
            char c = text_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (atEnd()) fail("unterminated quoted text");
            char e = text_[pos_++];
            switch (e) {
                case 'n': out.push_back('\n'); break;
                case 't': out.push_back('\t'); break;
                case 'r': out.push_back('\r'); break;
                case '0': out.push_back('\0'); break;
                case 'u':
                case 'U': {
                    uint32_t unit = readHexUnit();
                    // A high surrogate is only half a character and must be followed directly by a
                    // second escape holding the low half.
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        if (text_.substr(pos_, 2) != "\\u" && text_.substr(pos_, 2) != "\\U") {
                            fail("lone surrogate in \\u escape");
                        }
                        pos_ += 2;
                        uint32_t low = readHexUnit();
                        if (low < 0xDC00 || low > 0xDFFF) fail("lone surrogate in \\u escape");
                        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200
                        // = 0x1F600.
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        fail("lone surrogate in \\u escape");
                    }
                    appendUTF8(out, unit);
                    break;
                }
                default: out.push_back(e); break;  // \" \\ \' and any other character as itself
            }
        }
    }

    std::string_view text_;
    std::string_view source_;
    size_t pos_ = 0;
};

}  // namespace

StringsTable StringsTable::parse(std::string_view text, std::string_view sourceName) {
    StringsTable table;
    table.entries_ = Parser(text, sourceName).parse();
    return table;
}

StringsTable StringsTable::load(const std::string& path) {
    return parse(FileManager::defaultManager().readText(path), path);
}

// The map's transparent comparison accepts the view directly, with no temporary string. An absent
// key gives nullopt, which stays distinct from an entry whose value is empty.
std::optional<std::string> StringsTable::find(std::string_view key) const {
    auto found = entries_.find(key);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

std::string StringsTable::lookup(std::string_view key) const {
    // Answered before the map is consulted, so even an entry stored under the empty key is visible
    // only through find.
    if (key.empty()) return {};
    auto found = entries_.find(key);
    return found == entries_.end() ? std::string(key) : found->second;
}

}  // namespace platform
