// A host that catches each error docs/host.md says the framework throws at it, and those the calls of
// other installed headers throw, by its type, and reads what the error carries.
#include <iostream>
#include <utility>

#include "core/CaptureSession/CaptureError.hpp"
#include "core/CaptureSession/CaptureSession.hpp"
#include "Zip/ArchiveError.hpp"
#include "Zip/CompressionError.hpp"
#include "Zip/DataError.hpp"
#include "Zip/EntryError.hpp"
#include "platform/av/CameraError.hpp"
#include "platform/av/CaptureDevice.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/JSONError.hpp"
#include "platform/foundation/JSONReader.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/GraphicsError.hpp"
#include "platform/sim/Scene.hpp"
#include "platform/sim/SceneFileError.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "platform/vision/KeypointsMultiArray.hpp"
#include "platform/vision/VisionError.hpp"

// Each try block provokes one failure and adds to the count only in the handler for the expected
// type. A call that throws nothing leaves the count short, and an exception of another type
// escapes main and ends the program, so either way the run does not exit with 0.
int main() {
    int caught = 0;
    try {
        (void)platform::sim::SimulatedWorld::shippedScene("no such scene");
    } catch (const platform::sim::SceneFileError& error) {
        std::cout << "SceneFileError: " << describe(error.code()) << ", file named: " << !error.file().empty()
                  << std::endl;
        ++caught;
    }
    // The text is well-formed JSON, so it is the number where the scene's camera belongs that has
    // to be refused. The second argument only names the source for the error to report, since the
    // text itself is passed in.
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
    // A canvas of 1 by 1 is valid, unlike the one above, which leaves the path as the reason to
    // fail: its folder does not exist.
    try {
        platform::Canvas::ofSize({1, 1}).makeBitmap().writePNG("no such folder/picture.png");
    } catch (const platform::FileError& error) {
        std::cout << "FileError: " << describe(error.code()) << " " << error.path() << std::endl;
        ++caught;
    }
    try {
        (void)platform::JSONReader::parse(R"({"cameras": []})")["size"];
    } catch (const platform::TypedError<platform::JSONError>& error) {
        std::cout << "JSONError: " << describe(error.code()) << ": " << error.detail() << std::endl;
        // The comparison adds 1 or 0, so a JSONError with another code is still printed but leaves
        // the total below eight.
        caught += error.code() == platform::JSONError::keyNotFound;
    }
    try {
        platform::av::CaptureDeviceDescription description;
        // The failure text is set before the description is moved into the device, and the handler
        // prints it back through detail().
        description.lockFailure = "in use elsewhere";
        platform::av::CaptureDevice(std::move(description)).lockForConfiguration();
    } catch (const platform::TypedError<platform::av::CameraError>& error) {
        std::cout << "CameraError: " << describe(error.code()) << ": " << error.detail() << std::endl;
        caught += error.code() == platform::av::CameraError::lockFailed;
    }
    try {
        // A shape of 2 by 3 needs 6 values and only 2 are given.
        platform::vision::KeypointsMultiArray keypoints({2, 3}, {1.0f, 2.0f});
    } catch (const platform::TypedError<platform::vision::VisionError>& error) {
        std::cout << "VisionError: " << describe(error.code()) << std::endl;
        caught += error.code() == platform::vision::VisionError::invalidKeypointsShape;
    }
    try {
        // No camera at all: the capture cannot start.
        platform::av::CaptureDevice::setAvailableDevices({});
        // Calling get() on what start() returns brings a failure of the start to this thread,
        // inside the try block, where the handler can catch it by type.
        ovrix::CaptureSession::make(ovrix::CaptureSessionConfiguration())->start().get();
    } catch (const platform::TypedError<ovrix::CaptureError>& error) {
        std::cout << "CaptureError: " << describe(error.code()) << std::endl;
        caught += error.code() == ovrix::CaptureError::unsupportedDevice;
    }
    // What a capture's stop() throws when its packing fails, named as a host's catch names it.
    std::cout << "packing errors: " << describe(ovrix::ArchiveError::unwritableArchive) << ", "
              << describe(ovrix::DataError::unwritableFile) << ", " << describe(ovrix::CompressionError::invalidStream)
              << ", " << describe(ovrix::EntryError::missingPermissionsAttributeError) << std::endl;
    // Eight try blocks can each add one. The packing errors above are only described, not thrown,
    // so they do not count.
    return caught == 8 ? 0 : 1;
}
