#pragma once
#include <string>
#include <typeinfo>

#include "platform/ui/AnyView.hpp"

namespace platform {

namespace ui_detail {
// A key's name in tree dumps: its type's, without "Key".
template <class K>
std::string keyName() {
    std::string name = typeName(typeid(K));
    if (name.size() > 3 && name.ends_with("Key")) name.resize(name.size() - 3);
    return name;
}
}  // namespace ui_detail

}  // namespace platform
