#include "platform/ui/OpenURLAction.hpp"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::mutex handlerMutex;
std::function<void(const URL&)>& systemHandler() {
    static std::function<void(const URL&)> handler;
    return handler;
}
}  // namespace

OpenURLAction OpenURLAction::systemDefault() {
    return OpenURLAction([](const URL& url) {
        std::function<void(const URL&)> handler;
        {
            std::lock_guard lock(handlerMutex);
            handler = systemHandler();
        }
        if (handler) {
            handler(url);
        } else {
            // No desktop helper is ever started with a text from here: without a handler the request
            // is only reported.
            std::fprintf(stderr, "open URL: %s: not handled\n", url.absoluteString().c_str());
        }
    });
}

void OpenURLAction::setSystemHandler(std::function<void(const URL&)> handler) {
    std::lock_guard lock(handlerMutex);
    systemHandler() = std::move(handler);
}

}  // namespace platform
