#pragma once

#include <optional>
#include <utility>

#include "platform/functional/Closure.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/View.hpp"

// What the item-driven forms of the presenters derive from an optional item.
namespace ovrix::item_presentation {

// True while `item` holds a value; writing false sets it to nil, writing true changes nothing.
template <class Item>
platform::Binding<bool> isPresented(platform::Binding<std::optional<Item>> item) {
    return platform::Binding<bool>([item] { return item.get().has_value(); },
                                   [item](bool presented) {
                                       if (!presented) item.set(std::nullopt);
                                   });
}

// The content for the item it holds when called, or nothing. The content takes input as usual.
template <class Item>
platform::Closure<platform::AnyView()> content(platform::Binding<std::optional<Item>> item,
                                           platform::Closure<platform::AnyView(const Item&)> make) {
    return [item = std::move(item), make = std::move(make)]() -> platform::AnyView {
        if (auto value = item.get()) return make(*value);
        return platform::AnyView();
    };
}

}  // namespace ovrix::item_presentation
