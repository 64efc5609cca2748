#pragma once

#include <string>
#include <string_view>

namespace platform {

// A key of a strings table as views and speech take it, made from a literal or a string. It carries
// the key text only: nothing is ever interpolated into it.
class LocalizedStringKey {
public:
    LocalizedStringKey() = default;
    LocalizedStringKey(const char* key) : key_(key) {}
    LocalizedStringKey(std::string key) : key_(std::move(key)) {}
    LocalizedStringKey(std::string_view key) : key_(key) {}

    const std::string& key() const noexcept { return key_; }
    bool operator==(const LocalizedStringKey&) const = default;

private:
    std::string key_;
};

}  // namespace platform
