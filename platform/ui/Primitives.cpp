/*
 * Builds conditional views by wrapping the chosen one in a BranchView numbered by its case.
 */
#include "platform/ui/Primitives.hpp"

namespace platform {

AnyView If(bool condition, const AnyView& view) {
    // False still gives a BranchView: number 0 around a default AnyView.
    return condition ? AnyView(BranchView(1, view)) : AnyView(BranchView(0, AnyView()));
}

AnyView IfElse(bool condition, const AnyView& whenTrue, const AnyView& whenFalse) {
    return condition ? AnyView(BranchView(1, whenTrue)) : AnyView(BranchView(0, whenFalse));
}

AnyView Switch(std::size_t caseIndex, const AnyView& view) { return AnyView(BranchView(caseIndex, view)); }

}  // namespace platform
