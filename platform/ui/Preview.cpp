#include "platform/ui/Preview.hpp"

namespace platform {

PreviewRegistry& PreviewRegistry::shared() {
    static PreviewRegistry registry;
    return registry;
}

void PreviewRegistry::add(Preview preview) { previews_.push_back(std::move(preview)); }

}  // namespace platform
