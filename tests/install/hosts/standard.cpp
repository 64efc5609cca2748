// A host that says which standard of C++ it was compiled in: its own flags choose it, and the
// package's headers need C++20 or newer.
#include <iostream>

#include "platform/foundation/Bundle.hpp"

int main() {
    std::cout << "__cplusplus " << __cplusplus << std::endl;
    return 0;
}
