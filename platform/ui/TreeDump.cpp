/*
 * Walks the node tree depth first, parents before children, and appends one line of text for each
 * node that is shown.
 */
#include "platform/ui/TreeDump.hpp"

#include <cmath>
#include <cstdio>

#include "platform/ui/Node.hpp"
#include "platform/ui/Primitives.hpp"

namespace platform {

namespace {
std::string number(double v) {
    double r = std::round(v * 100) / 100;
    // For -0.001 the rounding gives -0, which compares equal to 0 and is replaced by the positive
    // zero.
    if (r == 0) r = 0;  // no "-0"
    char text[32];
    std::snprintf(text, sizeof text, "%g", r);
    return text;
}

void dump(Node& node, int level, std::string& out) {
    const auto* p = node.primitive();
    bool shown = !(p && (!p->showsInDump() || node.view().type() == typeid(EmptyView)));
    if (shown) {
        out.append(static_cast<std::size_t>(level) * 2, ' ');
        out += node.name();
        if (p) p->describe(node, out);
        const Rect& f = node.frame();
        out += " (" + number(f.origin.x) + "," + number(f.origin.y) + " " + number(f.size.width) + "x" +
               number(f.size.height) + ")\n";
    }
    // Children of a node left out take its own level, so the indentation has no gap.
    for (auto& child : node.children()) dump(*child, shown ? level + 1 : level, out);
}
}  // namespace

std::string dumpTree(Node& root) {
    std::string out;
    dump(root, 0, out);
    return out;
}

}  // namespace platform
