#pragma once

#include <functional>
#include <stdexcept>
#include <string>

// The message of the runtime error `serve` throws, or "nothing".
inline std::string messageThrownBy(const std::function<void()>& serve) {
    try {
        serve();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "nothing";
}
