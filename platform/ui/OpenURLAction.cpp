#include "platform/ui/OpenURLAction.hpp"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::mutex handlerMutex;
Closure<void(const URL&)>& systemHandler() {
    static Closure<void(const URL&)> handler;
    return handler;
}
}  // namespace

OpenURLAction OpenURLAction::systemDefault() {
    return OpenURLAction([](const URL& url) {
        Closure<void(const URL&)> handler;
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

void OpenURLAction::setSystemHandler(Closure<void(const URL&)> handler) {
    std::lock_guard lock(handlerMutex);
    systemHandler() = std::move(handler);
}

}  // namespace platform
