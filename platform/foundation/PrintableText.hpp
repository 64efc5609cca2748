#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text from outside (a scene's name, a file's member) as it may be printed to a terminal: control
// characters become escapes ("\n", "\t", "\r", "\x1b", DEL "\x7f", C1 "\u009b"), a byte that is not
// part of valid UTF-8 becomes "\xff", and a backslash is doubled, so the printed text reads back
// unambiguously. It can then neither start a line of its own nor send the terminal a command.
std::string printableText(std::string_view text);

}  // namespace platform
