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
            std::fprintf(stderr, "open URL: %s\n", url.absoluteString().c_str());
        }
    });
}

void OpenURLAction::setSystemHandler(std::function<void(const URL&)> handler) {
    std::lock_guard lock(handlerMutex);
    systemHandler() = std::move(handler);
}

}  // namespace platform
