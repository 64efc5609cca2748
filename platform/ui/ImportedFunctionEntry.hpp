#pragma once

#include "platform/ui/LoadedObject.hpp"

namespace platform {

// A loaded object's entry for one imported function in its table of them (its GOT): where every
// call of that object's own code to the function goes, filled by the loader. Changing it changes
// where that object's calls go, and no one else's.
class ImportedFunctionEntry {
public:
    // The entry for the function named `function` in `object`; none when the object does not import
    // it through such an entry (or the machine is not one this reads).
    static ImportedFunctionEntry in(const LoadedObject& object, const char* function) noexcept;

    bool found() const noexcept { return address_ != nullptr; }
    void* const* address() const noexcept { return address_; }

    // Points it at `target`. The page it is on keeps the protection it had: the loader makes
    // read-only only the whole pages of what it filled, and the last page of that part is often
    // shared with data the object writes. False when the page's protection could not be read or
    // changed, the entry then unchanged.
    bool pointAt(void* target) const noexcept;

private:
    void** address_ = nullptr;
};

}  // namespace platform
