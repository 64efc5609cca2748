// A host that includes nothing but the simulated phone's header, yet reads the framework's resources.
#include <iostream>

#include "platform/sim/SimulatedWorld.hpp"

int main() {
    const auto scene = platform::sim::SimulatedWorld::shippedScene("guided-capture");
    std::cout << "shipped scene read: " << scene.people.size() << " people" << std::endl;
    return 0;
}
