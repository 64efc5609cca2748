#pragma once
#include <string>

namespace platform {

class Node;

// The laid-out tree as text, one node per line, indented by two spaces per level:
//   VStack (0,0 390x844)
//     Text "Hello" (171,412 48x20)
// Frames are in points (root coordinates), rounded to 0.01. Environment writers and event handlers
// are left out (their content stands in their place); so is EmptyView.
std::string dumpTree(Node& root);

}  // namespace platform
