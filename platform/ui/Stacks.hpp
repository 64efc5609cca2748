#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.hpp"

namespace platform {

// Children side by side, leading to trailing; the length is shared among them by flexibility, the least
// flexible first, and spacers get what nobody took.
class HStack : public PrimitiveValue<HStack> {
public:
    HStack(std::vector<AnyView> content) : content(std::move(content)) {}
    HStack(VerticalAlignment alignment, std::vector<AnyView> content)
        : alignment(alignment), content(std::move(content)) {}
    HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<AnyView> content)
        : alignment(alignment), spacing(spacing), content(std::move(content)) {}
    HStack(std::optional<double> spacing, std::vector<AnyView> content) : spacing(spacing), content(std::move(content)) {}

    VerticalAlignment alignment = VerticalAlignment::center;
    std::optional<double> spacing;
    std::vector<AnyView> content;
};

// Children one above the other, shared out as in HStack.
class VStack : public PrimitiveValue<VStack> {
public:
    VStack(std::vector<AnyView> content) : content(std::move(content)) {}
    VStack(HorizontalAlignment alignment, std::vector<AnyView> content)
        : alignment(alignment), content(std::move(content)) {}
    VStack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<AnyView> content)
        : alignment(alignment), spacing(spacing), content(std::move(content)) {}
    VStack(std::optional<double> spacing, std::vector<AnyView> content) : spacing(spacing), content(std::move(content)) {}

    HorizontalAlignment alignment = HorizontalAlignment::center;
    std::optional<double> spacing;
    std::vector<AnyView> content;
};

// Children on top of each other, back to front, aligned; as large as the largest.
class ZStack : public PrimitiveValue<ZStack> {
public:
    ZStack(std::vector<AnyView> content) : content(std::move(content)) {}
    ZStack(Alignment alignment, std::vector<AnyView> content) : alignment(alignment), content(std::move(content)) {}

    Alignment alignment = Alignment::center();
    std::vector<AnyView> content;
};

PLATFORM_UI_VALUE_ELSEWHERE(HStack);
PLATFORM_UI_VALUE_ELSEWHERE(VStack);
PLATFORM_UI_VALUE_ELSEWHERE(ZStack);

}  // namespace platform
