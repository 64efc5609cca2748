#pragma once
#include <memory>

#include "platform/foundation/URL.hpp"
#include "platform/functional/Closure.hpp"

namespace platform {

// The environment's way to open a URL. Nothing in the framework puts one of its own into the
// environment, so views get the default, which hands the URL to the system handler that a host
// installs. Without one (the Linux hosts install none) the request is logged as not handled on
// standard error and nothing is launched.
class OpenURLAction {
public:
    explicit OpenURLAction(Closure<void(const URL&)> handler) : handler_(std::move(handler)) {}
    void operator()(const URL& url) const {
        if (handler_) handler_(url);
    }
    // The default action: calls the system handler in force at the time of the call.
    static OpenURLAction systemDefault();
    // Installs the system handler (null restores logging); tests install a recorder.
    static void setSystemHandler(Closure<void(const URL&)> handler);

private:
    Closure<void(const URL&)> handler_;
};

struct OpenURLKey {
    using Value = OpenURLAction;
    static OpenURLAction defaultValue() { return OpenURLAction::systemDefault(); }
};

}  // namespace platform
