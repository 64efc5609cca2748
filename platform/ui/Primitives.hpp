#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/ui/Primitive.hpp"

namespace platform {

// Nothing: no size, no spacing in a stack, no drawing.
class OVRIX_API EmptyView : public PrimitiveValue<EmptyView> {
public:
    bool operator==(const EmptyView&) const { return true; }
};

// A colour as a view: fills the space it is offered.
class OVRIX_API ColorView : public PrimitiveValue<ColorView> {
public:
    explicit ColorView(Color c) : color(c) {}
    Color color;
};

// A gradient as a view: fills the space it is offered.
class OVRIX_API GradientView : public PrimitiveValue<GradientView> {
public:
    explicit GradientView(LinearGradient g) : linear(std::move(g)) {}
    explicit GradientView(AngularGradient g) : angular(std::move(g)) {}
    bool operator==(const GradientView& o) const {
        return linear.has_value() == o.linear.has_value() && angular.has_value() == o.angular.has_value() &&
               (!linear || (linear->gradient == o.linear->gradient && linear->startPoint == o.linear->startPoint &&
                            linear->endPoint == o.linear->endPoint)) &&
               (!angular || (angular->gradient == o.angular->gradient && angular->center == o.angular->center &&
                             angular->startAngle == o.angular->startAngle && angular->endAngle == o.angular->endAngle));
    }
    std::optional<LinearGradient> linear;
    std::optional<AngularGradient> angular;
};

// Several views without a container of their own: a stack lays them out as its own children.
class OVRIX_API Group : public PrimitiveValue<Group> {
public:
    Group(std::vector<AnyView> views) : content(std::move(views)) {}
    std::vector<AnyView> content;
};

// One branch of a conditional: each branch number is its own identity, even for views of one type.
class OVRIX_API BranchView : public PrimitiveValue<BranchView> {
public:
    BranchView(std::size_t index, AnyView view) : branch(index), content(std::move(view)) {}
    std::size_t branchIndex() const { return branch; }
    std::size_t branch;
    AnyView content;
};

// `view` while `condition` holds, else nothing.
OVRIX_API AnyView If(bool condition, const AnyView& view);
OVRIX_API AnyView IfElse(bool condition, const AnyView& whenTrue, const AnyView& whenFalse);
// The case with index `caseIndex` of a switch: each case its own identity.
OVRIX_API AnyView Switch(std::size_t caseIndex, const AnyView& view);

// A view with an explicit identity (`.id(x)`, `ForEach` elements): a new value is a new view.
class OVRIX_API IdentifiedView : public PrimitiveValue<IdentifiedView> {
public:
    IdentifiedView(std::size_t hash, std::string text, AnyView view)
        : identity(hash), label(std::move(text)), content(std::move(view)) {}
    std::size_t identityHash() const { return identity; }
    std::size_t identity;
    std::string label;
    AnyView content;
};

namespace ui_detail {
template <class Id>
std::string idLabel(const Id& id) {
    if constexpr (requires { std::to_string(id); }) {
        return std::to_string(id);
    } else if constexpr (std::is_convertible_v<Id, std::string>) {
        return std::string(id);
    } else {
        return "#";
    }
}
}  // namespace ui_detail

// One view per element of `data`, identified by `id(element)`.
template <class Collection, class IdOf, class Make>
AnyView ForEach(const Collection& data, IdOf id, Make make) {
    std::vector<AnyView> views;
    for (const auto& element : data) {
        auto identity = id(element);
        views.push_back(AnyView(IdentifiedView(std::hash<std::decay_t<decltype(identity)>>{}(identity),
                                               ui_detail::idLabel(identity), AnyView(make(element)))));
    }
    return AnyView(Group(std::move(views)));
}

// Elements with an `id` member.
template <class Collection, class Make>
AnyView ForEach(const Collection& data, Make make) {
    return ForEach(data, [](const auto& e) { return e.id; }, std::move(make));
}

// Takes the free length along its stack's axis, at least `minLength`; draws nothing.
class OVRIX_API Spacer : public PrimitiveValue<Spacer> {
public:
    explicit Spacer(std::optional<double> atLeast = std::nullopt) : minLength(atLeast) {}
    double length() const { return minLength.value_or(kDefaultSpacerMinLength); }
    std::optional<double> minLength;
};

// A thin line across its stack's axis.
class OVRIX_API Divider : public PrimitiveValue<Divider> {
public:
    bool operator==(const Divider&) const { return true; }
};

PLATFORM_UI_VALUE_ELSEWHERE(EmptyView);
PLATFORM_UI_VALUE_ELSEWHERE(ColorView);
PLATFORM_UI_VALUE_ELSEWHERE(GradientView);
PLATFORM_UI_VALUE_ELSEWHERE(Group);
PLATFORM_UI_VALUE_ELSEWHERE(BranchView);
PLATFORM_UI_VALUE_ELSEWHERE(IdentifiedView);
PLATFORM_UI_VALUE_ELSEWHERE(Spacer);
PLATFORM_UI_VALUE_ELSEWHERE(Divider);

}  // namespace platform
