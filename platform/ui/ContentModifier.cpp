/*
 * Gives a modifier its child node at an index, by reference.
 */
#include "platform/ui/ContentModifier.hpp"

#include "platform/ui/Node.hpp"

namespace platform {

Node& contentNode(Node& node, std::size_t index) { return *node.children().at(index); }

}  // namespace platform
