// A host that catches each error docs/host.md says the framework throws at it, by its type, and reads
// what the error carries.
#include <iostream>

#include "platform/foundation/FileError.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/GraphicsError.hpp"
#include "platform/sim/Scene.hpp"
#include "platform/sim/SceneFileError.hpp"
#include "platform/sim/SimulatedWorld.hpp"

int main() {
    int caught = 0;
    try {
        (void)platform::sim::SimulatedWorld::shippedScene("no such scene");
    } catch (const platform::sim::SceneFileError& error) {
        std::cout << "SceneFileError: " << describe(error.code()) << ", file named: " << !error.file().empty()
                  << std::endl;
        ++caught;
    }
    try {
        (void)platform::sim::Scene::parse(R"({"camera": 3})", "bad.json");
    } catch (const platform::sim::SceneFileError& error) {
        std::cout << "SceneFileError: " << describe(error.code()) << " " << error.field() << " in " << error.file()
                  << std::endl;
        ++caught;
    }
    try {
        (void)platform::Canvas::ofSize({-1, 10});
    } catch (const platform::TypedError<platform::GraphicsError>& error) {
        std::cout << "GraphicsError: " << describe(error.code()) << std::endl;
        ++caught;
    }
    try {
        platform::Canvas::ofSize({1, 1}).makeBitmap().writePNG("no such folder/picture.png");
    } catch (const platform::FileError& error) {
        std::cout << "FileError: " << describe(error.code()) << " " << error.path() << std::endl;
        ++caught;
    }
    return caught == 4 ? 0 : 1;
}
